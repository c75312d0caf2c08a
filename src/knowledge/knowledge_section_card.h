#pragma once

#include "ui/dynamic_color.h"

#include <QList>
#include <QWidget>

// A section of the knowledge base: a header with the section's symbol, title, subtitle and item
// count, the table's column titles and the rows, each but the last followed by a divider, on a
// rounded card with an outline.
class KnowledgeSectionCard : public QWidget
{
    Q_OBJECT

public:
    // Takes the rows, which must not be empty.
    KnowledgeSectionCard(const QString &symbol, const DynamicColor &symbolColor, const QString &title,
                         const QString &subtitle, const QList<QWidget *> &rows, QWidget *parent = nullptr);

    // "1 item", "2 items".
    static QString itemCountText(qsizetype count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_header;
};
