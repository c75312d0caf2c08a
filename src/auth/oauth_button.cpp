/*
 * Draws a fixed-height pill button with the provider's logo and title, centred between stretches.
 * A click is re-emitted as tapped and then activated, carrying the stored provider. setLoading
 * swaps the logo for the spinner, replaces the title with "Loading..." and disables the button.
 * Hover is tracked by the enter and leave events and only changes the fill on the next paint.
 */
#include "auth/oauth_button.h"

#include "ui/busy_indicator.h"
#include "ui/drop_shadow.h"
#include "ui/focus_ring.h"
#include "ui/styled_label.h"
#include "ui/svg_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>


namespace {
constexpr int kHeight = 50;
// This is half of kHeight, so the rounded ends are full semicircles; the focus ring uses the same
// radius.
constexpr qreal kRadius = 25;
const QColor kFill = QColor::fromRgbF(0.98f, 0.98f, 0.99f);
const QColor kHoveredFill = QColor::fromRgbF(0.95f, 0.95f, 0.97f);
const QColor kBorder = QColor::fromRgbF(0.8f, 0.8f, 0.85f);
const DropShadow kShadow(QColor::fromRgbF(0, 0, 0, 0.1f), 2, QPointF(0, 1));
const QColor kText = QColor::fromRgbF(0, 0, 0, 0.9f);

QString titleFor(OAuthButtonProvider provider)
{
    return provider == OAuthButtonProvider::google ? QStringLiteral("Continue with Google")
                                                   : QStringLiteral("Continue with Microsoft");
}

QString logoFor(OAuthButtonProvider provider)
{
    return provider == OAuthButtonProvider::google ? QStringLiteral(":/images/google-login-logo.svg")
                                                   : QStringLiteral(":/images/ms-login-logo.svg");
}
} // namespace

OAuthButton::OAuthButton(OAuthButtonProvider provider, QWidget *parent)
    : QAbstractButton(parent)
    , m_provider(provider)
    , m_logo(new SvgImage(logoFor(provider), QSize(20, 20), this))
    , m_spinner(new BusyIndicator(18, this))
    , m_text(new StyledLabel(titleFor(provider), 16, QFont::Medium, this))
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    FocusRing::attach(this, kRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The title serves as button text, object name and accessible name, so each button can be
    // found by what it says.
    setText(titleFor(provider));
    setObjectName(titleFor(provider));
    setAccessibleName(titleFor(provider));

    m_spinner->setColor(DynamicColor::fixed(kText));
    // The spinner starts hidden; only setLoading(true) shows it.
    m_spinner->hide();
    m_text->color(DynamicColor::fixed(kText));
    m_text->setForegroundRole(QPalette::WindowText);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    // Stretches on both sides keep logo and text centred as a group at any button width.
    row->addStretch();
    row->addWidget(m_logo);
    row->addWidget(m_spinner);
    row->addWidget(m_text);
    row->addStretch();

    connect(this, &QAbstractButton::clicked, this, [this] {
        Q_EMIT tapped();
        Q_EMIT activated(m_provider);
    });
}

void OAuthButton::setLoading(bool loading)
{
    m_isLoading = loading;
    // A disabled QAbstractButton emits no clicked, which is how loading blocks a second
    // activation.
    setEnabled(!loading);
    m_logo->setVisible(!loading);
    m_spinner->setVisible(loading);
    m_text->setText(loading ? QStringLiteral("Loading...") : titleFor(m_provider));
}

QColor OAuthButton::pillFill()
{
    return kFill;
}

QColor OAuthButton::pillText()
{
    return kText;
}

QSize OAuthButton::sizeHint() const
{
    // The width is only a preference; the Expanding policy lets layouts widen it.
    return {360, kHeight};
}

void OAuthButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pill leaves room inside the button for its shadow's reach; its 1-pixel border runs along
    // the middle of a row of pixels.
    const QMarginsF reach = kShadow.reach() + QMarginsF(0.5, 0.5, 0.5, 0.5);
    const QRectF shape = QRectF(rect()).marginsRemoved(reach);
    kShadow.paint(painter, shape, kRadius);
    QPainterPath pill;
    pill.addRoundedRect(shape, kRadius, kRadius);
    // Hover switches only the fill colour; the border and shadow stay the same.
    painter.fillPath(pill, m_isHovered ? kHoveredFill : kFill);
    painter.setPen(QPen(kBorder, 1));
    painter.drawPath(pill);
}

void OAuthButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void OAuthButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void OAuthButton::setHovered(bool hovered)
{
    m_isHovered = hovered;
    // update schedules a repaint so the new fill shows.
    update();
}

#include "moc_oauth_button.cpp"
