#pragma once

#include "knowledge/knowledge_item.h"

#include <QWidget>

#include <functional>

class FilledButton;

// One line of a knowledge section's table: the type's icon, the name with a shortened
// description (and, when the backend could not read the item's content, why), the type badge, the creation date (medium
// style) and the buttons open (web items with an address), edit and delete, each calling its action. It keeps no state
// of its own.
class KnowledgeItemRow : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    static constexpr int kDescriptionLength = 60;

    KnowledgeItemRow(KnowledgeItem item, Action onEdit, Action onDelete, Action onOpenUrl, QWidget *parent = nullptr);

    const KnowledgeItem &item() const { return m_item; }
    // The delete button does nothing while the item's deletion is under way.
    void setDeletionUnderWay(bool underWay);

    // The description as the row shows it: whole up to 60 user-perceived characters, else its
    // first 60 followed by "...".
    static QString shortenedDescription(const QString &description);

private:
    FilledButton *actionButton(const QString &objectName, const QString &symbol, const QString &toolTip, bool destructive,
                               const Action &action);

    KnowledgeItem m_item;
    FilledButton *m_deleteButton = nullptr;
};
