#include "ui/tab_strip.h"

#include "ui/animated_value.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/motion.h"
#include "ui/plain_button.h"
#include "ui/symbol_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kSymbolSize = 14;
constexpr int kGap = 8;
constexpr int kBarHeight = 2;
// Left free around the label for the focus ring; the strip's margins and spacing give it back, so
// the labels stand where they would without it.
constexpr int kRoom = FocusRing::kClearance;

// One tab: the symbol and the title in a row, the bar under them across the label's width. How
// far it is drawn as selected moves from 0 to 1 and back.
class TabButton : public PlainButton
{
public:
    explicit TabButton(const TabStrip::Tab &tab)
        : m_tab(tab)
        , m_selection(new AnimatedValue(
              0.0, std::chrono::milliseconds(Motion::standard().milliseconds), Motion::standard().curve,
              [this](qreal) { update(); }, this))
    {
        m_selection->setObjectName(QStringLiteral("tabSelection"));
        setObjectName(tab.title);
        setAccessibleName(tab.title);
        setFont(Font::bodyMedium());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const int rowHeight = qMax(kSymbolSize, metrics.height());
        return QSize(kSymbolSize + kGap + metrics.horizontalAdvance(m_tab.title), rowHeight + kGap + kBarHeight)
            + QSize(2 * kRoom, 2 * kRoom);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    void setSelected(bool selected, bool animated)
    {
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        if (animated)
            m_selection->animateTo(selected ? 1.0 : 0.0);
        else
            m_selection->jumpTo(selected ? 1.0 : 0.0);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Left and Right go along the strip; Up and Down are left to the page, which scrolls the
        // tab's content with them (a button would move the focus out of the strip instead).
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
            event->ignore();
        else
            PlainButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const qreal selection = m_selection->value();
        const QColor accent = Color::accentPrimary().current();
        const QColor color = Motion::blend(Color::textSecondary().current(), accent, selection);
        const QRect label = rect().marginsRemoved(QMargins(kRoom, kRoom, kRoom, kRoom));
        const int rowHeight = label.height() - kGap - kBarHeight;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter,
                          QRectF(label.left(), label.top() + (rowHeight - kSymbolSize) / 2.0, kSymbolSize, kSymbolSize),
                          m_tab.symbolName, kSymbolSize, color);
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(
            QRect(label.left() + kSymbolSize + kGap, label.top(), label.width() - kSymbolSize - kGap, rowHeight),
            Qt::AlignLeft | Qt::AlignVCenter, m_tab.title);
        if (selection > 0) {
            QColor bar = accent;
            bar.setAlphaF(accent.alphaF() * float(std::min(selection, 1.0)));
            painter.fillRect(QRect(label.left(), label.bottom() + 1 - kBarHeight, label.width(), kBarHeight), bar);
        }
    }

private:
    TabStrip::Tab m_tab;
    AnimatedValue *m_selection;
};

} // namespace

TabStrip::TabStrip(const QList<Tab> &tabs, QWidget *parent)
    : BarBand(parent)
{
    setObjectName(QStringLiteral("tabStrip"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(32 - kRoom, 24 - kRoom, 32 - kRoom, 16 - kRoom);
    row->setSpacing(32 - 2 * kRoom);
    for (int index = 0; index < tabs.size(); ++index) {
        auto *button = new TabButton(tabs.at(index));
        button->setSelected(index == m_selectedIndex, false);
        connect(button, &PlainButton::clicked, this, [this, index] { Q_EMIT tabPressed(index); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    row->addStretch();
}

void TabStrip::setSelectedIndex(int index)
{
    if (index != m_selectedIndex)
        select(index, false);
}

void TabStrip::moveSelectionTo(int index)
{
    select(index, true);
}

void TabStrip::select(int index, bool animated)
{
    m_selectedIndex = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        static_cast<TabButton *>(m_buttons.at(i))->setSelected(i == index, animated);
}

#include "moc_tab_strip.cpp"
