/*
 * Lays out a centred title and a trailing stretch. addWidget inserts each widget just before that
 * stretch, so added widgets stack below the title in call order and stay toward the top.
 */
#include "ui/placeholder_page.h"

#include "ui/font.h"
#include "ui/styled_label.h"

#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(title);
    auto *heading = new StyledLabel(title, Font::heading2(), this);
    heading->setObjectName(QStringLiteral("pageTitle"));
    m_column->setContentsMargins(32, 32, 32, 32);
    m_column->setSpacing(16);
    m_column->addWidget(heading, 0, Qt::AlignHCenter);
    m_column->addStretch();
}

void PlaceholderPage::addWidget(QWidget *widget)
{
    // count() - 1 is the stretch's index.
    m_column->insertWidget(m_column->count() - 1, widget, 0, Qt::AlignHCenter);
}

#include "moc_placeholder_page.cpp"
