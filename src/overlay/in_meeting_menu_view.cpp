/*
 * Builds the "Quick Actions" panel: a glass container with a centred title and two custom-painted
 * rows. The rows call the caller-supplied callbacks. "Meeting Prep" is enabled only while
 * calendarEventId returns an event, and refresh rechecks this at construction and whenever
 * watchCalendarEvent reports a change. An event filter on both rows swallows a press that arrives
 * right after holdPressesNear records the press that opened the menu. This stops the second click
 * of a double click from landing on a row.
 */
#include "overlay/in_meeting_menu_view.h"

#include "ui/appearance.h"
#include "ui/font.h"
#include "ui/glass_material.h"
#include "ui/liquid_glass_container.h"
#include "ui/symbol_icon.h"
#include "ui/theme_binding.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QVBoxLayout>

namespace {

// One row of the menu: its symbol in a 20-point column, then its title, on a faint rounded plate.
class MenuRowButton : public QAbstractButton
{
public:
    MenuRowButton(const QString &symbolName, const QString &title)
        : m_symbolName(symbolName)
    {
        setText(title);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The width is 12 padding + 20 symbol column + 10 gap + text advance + 12 padding. The height
    // is 10 + the larger of 20 and the caption line height + 10, so with a 15-pixel line the row
    // is 40 high.
    QSize sizeHint() const override
    {
        const int textHeight = QFontMetrics(Font::caption()).height();
        return QSize(12 + 20 + 10 + QFontMetrics(Font::caption()).horizontalAdvance(text()) + 12,
                     10 + std::max(20, textHeight) + 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = Appearance::shared()->colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled row is drawn at half opacity overall, and its foreground is also lowered to
        // 0.3 alpha below.
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        painter.setPen(Qt::NoPen);
        // The plate is white at alpha int(255 × 0.05) = 12, whatever the colour scheme.
        painter.setBrush(QColor(255, 255, 255, int(255 * 0.05)));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);

        QColor foreground = GlassMaterial::primary(scheme);
        foreground.setAlphaF(isEnabled() ? 0.8f : 0.3f);
        const QRect content = rect().adjusted(12, 10, -12, -10);
        SymbolIcon::paint(painter, QRectF(content.left(), content.top(), 20, content.height()), m_symbolName, 16,
                          foreground);
        QFont font = Font::caption();
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(foreground);
        painter.drawText(content.adjusted(20 + 10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_symbolName;
};

} // namespace

InMeetingMenuView::InMeetingMenuView(InMeetingMenuActions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_helpCenter(new MenuRowButton(QStringLiteral("questionmark.circle.fill"), QStringLiteral("Help Center")))
    , m_meetingPrep(new MenuRowButton(QStringLiteral("doc.text.fill"), QStringLiteral("Meeting Prep")))
{
    setObjectName(QStringLiteral("InMeetingMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *glass = new LiquidGlassContainer(12, true, true);
    m_glass = glass;
    // The glass's contents margins hold its shadow, so its fixed width is kWidth plus the left and
    // right margins. This keeps the visible glass kWidth wide.
    const QMargins shadow = glass->contentsMargins();
    glass->setFixedWidth(kWidth + shadow.left() + shadow.right());
    outer->addWidget(glass, 0, Qt::AlignHCenter);

    auto *column = new QVBoxLayout(glass);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Quick Actions"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = Font::caption();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    ThemeBinding::bind(title, QStringLiteral("color"), [title](ColorScheme scheme) {
        QPalette palette = title->palette();
        QColor color = GlassMaterial::primary(scheme);
        color.setAlphaF(0.8f);
        palette.setColor(QPalette::WindowText, color);
        title->setPalette(palette);
    });
    column->addWidget(title);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    rows->addWidget(m_helpCenter);
    rows->addWidget(m_meetingPrep);
    column->addLayout(rows);

    connect(m_helpCenter, &QAbstractButton::clicked, this, [this] {
        if (m_actions.openHelpCenter)
            m_actions.openHelpCenter();
    });
    connect(m_meetingPrep, &QAbstractButton::clicked, this, [this] {
        // The event id is read again on every click, since it may have changed since the last
        // refresh. A missing callback counts as no event.
        const std::optional<QString> eventId = m_actions.calendarEventId ? m_actions.calendarEventId() : std::nullopt;
        if (eventId && m_actions.openMeetingPrep)
            m_actions.openMeetingPrep(*eventId);
    });
    // Both rows are filtered by this widget so that eventFilter can drop presses that belong to
    // the double click that opened the menu.
    m_helpCenter->installEventFilter(this);
    m_meetingPrep->installEventFilter(this);
    if (m_actions.watchCalendarEvent)
        m_actions.watchCalendarEvent(this, [this] { refresh(); });
    refresh();
}

QRect InMeetingMenuView::glassGeometry() const
{
    // Activating the layout first gives the glass its current position and size even before the
    // menu has been shown or laid out.
    if (QLayout *outer = layout())
        outer->activate();
    return m_glass->glassRect().toRect().translated(m_glass->pos());
}

void InMeetingMenuView::holdPressesNear(QPointF globalPosition, quint64 timestamp)
{
    // Only the latest opening press is kept. It is never cleared, so every later press is checked
    // against it.
    m_unfoldingPress = std::make_pair(globalPosition, timestamp);
}

bool InMeetingMenuView::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses and double-click presses on the two rows are considered, and only once an
    // opening press is recorded. Everything else passes through.
    if ((watched != m_helpCenter && watched != m_meetingPrep)
        || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        || !m_unfoldingPress)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    const QStyleHints *hints = QGuiApplication::styleHints();
    const auto [position, timestamp] = *m_unfoldingPress;
    // The first check keeps the unsigned subtraction from wrapping when the row's press is older
    // than the recorded one. For example, with a 400 ms interval, a recorded press at 1000 and a
    // row press at 1250, the difference of 250 is under 400, so the press counts as soon.
    const bool soon =
        mouse->timestamp() >= timestamp && mouse->timestamp() - timestamp < quint64(hints->mouseDoubleClickInterval());
    const bool near = (mouse->globalPosition() - position).manhattanLength() <= hints->mouseDoubleClickDistance();
    return soon && near; // the button is never down: its release clicks nothing
}

void InMeetingMenuView::refresh()
{
    // Calls calendarEventId only when it is set. A missing callback or an empty result disables
    // the row, which also makes its plate and text dim.
    m_meetingPrep->setEnabled(m_actions.calendarEventId && m_actions.calendarEventId().has_value());
}

#include "moc_in_meeting_menu_view.cpp"
