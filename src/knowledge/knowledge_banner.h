#pragma once

#include "ui/dynamic_color.h"

#include <QWidget>

class StyledLabel;

// A message banner at the bottom of the knowledge base: a coloured symbol and the text, on a
// rounded panel with a soft shadow.
class KnowledgeBanner : public QWidget
{
    Q_OBJECT

public:
    KnowledgeBanner(const QString &symbol, const DynamicColor &symbolColor, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF panelRect() const;

    StyledLabel *m_text;
};
