/*
 * Builds a fixed-width panel. Its frame layout holds a scroll area, and the scrolled content
 * carries a padded column that ends in a stretch. paintEvent fills the background and draws a
 * one-pixel trailing line in the column that the frame's right margin keeps clear of the scroll
 * area.
 */
#include "ui/side_panel.h"

#include "ui/color.h"
#include "ui/scroll_area.h"
#include "ui/system_colors.h"

#include <QPainter>
#include <QVBoxLayout>

SidePanel::SidePanel(int width, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_scrollArea(new ScrollArea)
    , m_column(new QVBoxLayout)
{
    setObjectName(QStringLiteral("sidePanel"));
    setFixedWidth(width);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 1, 0); // the trailing line
    frame->addWidget(m_scrollArea);
    auto *content = new QWidget;
    content->setLayout(m_column);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(spacing);
    m_column->addStretch();
    m_scrollArea->setContent(content);
}

void SidePanel::addWidget(QWidget *widget)
{
    // count() - 1 is the index of the closing stretch, so each new part goes just above it and the
    // parts gather at the top; after two calls the column reads part, part, stretch.
    m_column->insertWidget(m_column->count() - 1, widget);
}

void SidePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::secondaryBackground().current());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), SystemColors::gray().withOpacity(0.2).current());
}

#include "moc_side_panel.cpp"
