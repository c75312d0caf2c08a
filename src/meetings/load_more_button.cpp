/*
 * Lays out the indicator and label inside margins that leave room for the shadow, then paints the
 * card itself, so the widget's rect includes the shadow's reach. setLoading() switches the
 * indicator, the text and the enabled state together. Hover only flips m_hovered and repaints.
 */
#include "meetings/load_more_button.h"

#include "ui/appearance.h"
#include "ui/busy_indicator.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

LoadMoreButton::LoadMoreButton(QWidget *parent)
    : PlainButton(parent)
    , m_progress(new BusyIndicator(13))
    , m_label(new StyledLabel(QStringLiteral("Load more"), Font::system(13, QFont::Medium)))
{
    setObjectName(QStringLiteral("loadMore"));
    setAccessibleName(QStringLiteral("Load more"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_label->color(Color::textPrimary());
    m_progress->setColor(Color::textPrimary());
    // Each margin is the padding (24 across, 12 up and down) plus the shadow's reach on that side,
    // rounded up: a left reach of 3.5 gives 28.
    const QMarginsF reach = CardStyle::shadowMedium().reach();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24 + int(std::ceil(reach.left())), 12 + int(std::ceil(reach.top())),
                            24 + int(std::ceil(reach.right())), 12 + int(std::ceil(reach.bottom())));
    row->setSpacing(8);
    row->addWidget(m_progress, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    // Starts in the idle state, so the indicator is hidden and the button takes clicks.
    setLoading(false);
}

void LoadMoreButton::setLoading(bool loading)
{
    m_progress->setVisible(loading);
    setText(loading ? QStringLiteral("Loading...") : QStringLiteral("Load more"));
    // The label shows the button's own text, so text() matches the visible words after each call.
    m_label->setText(text());
    setEnabled(!loading);
}

void LoadMoreButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    PlainButton::enterEvent(event);
}

void LoadMoreButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    PlainButton::leaveEvent(event);
}

void LoadMoreButton::paintEvent(QPaintEvent *)
{
    const CardStyle &style = CardStyle::shadowMedium();
    // The card is the rect less the shadow's reach, so the shadow falls in the margins the
    // constructor reserved.
    const QRectF card = QRectF(rect()).marginsRemoved(style.reach());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    style.paintCard(painter, card, m_hovered ? Color::elevatedBackground().current() : Color::secondaryBackground().current(),
                    Appearance::shared()->colorScheme());
}
