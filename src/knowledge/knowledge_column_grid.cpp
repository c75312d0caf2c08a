/*
 * Builds one row of a knowledge table on fixed column widths, so the header and every row built
 * here line up. The name cell gets stretch factor 1 and takes whatever width the fixed columns
 * leave.
 */
#include "knowledge/knowledge_column_grid.h"

#include <QWidget>

namespace KnowledgeColumnGrid {

QHBoxLayout *row(QWidget *name, QWidget *type, QWidget *created, QWidget *actions)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kLeadingSpace);
    layout->addWidget(name, 1);
    type->setFixedWidth(kTypeWidth);
    layout->addWidget(type);
    created->setFixedWidth(kCreatedWidth);
    layout->addWidget(created);
    actions->setFixedWidth(kActionsWidth);
    layout->addWidget(actions);
    layout->addSpacing(kTrailingSpace);
    return layout;
}

} // namespace KnowledgeColumnGrid
