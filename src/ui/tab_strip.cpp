#include "ui/tab_strip.h"

#include "ui/color.h"
#include "ui/font.h"
#include "ui/plain_button.h"
#include "ui/symbol_icon.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kSymbolSize = 14;
constexpr int kGap = 8;
constexpr int kBarHeight = 2;

// One tab: the symbol and the title in a row, the bar under them across the label's width.
class TabButton : public PlainButton
{
public:
    explicit TabButton(const TabStrip::Tab &tab)
        : m_tab(tab)
    {
        setObjectName(tab.title);
        setAccessibleName(tab.title);
        setFont(Font::bodyMedium());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const int rowHeight = qMax(kSymbolSize, metrics.height());
        return {kSymbolSize + kGap + metrics.horizontalAdvance(m_tab.title), rowHeight + kGap + kBarHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    void setSelected(bool selected)
    {
        m_selected = selected;
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = m_selected ? Color::accentPrimary().current() : Color::textSecondary().current();
        const int rowHeight = height() - kGap - kBarHeight;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, QRectF(0, (rowHeight - kSymbolSize) / 2.0, kSymbolSize, kSymbolSize), m_tab.symbolName,
                          kSymbolSize, color);
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(QRect(kSymbolSize + kGap, 0, width() - kSymbolSize - kGap, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         m_tab.title);
        if (m_selected)
            painter.fillRect(QRect(0, height() - kBarHeight, width(), kBarHeight), Color::accentPrimary().current());
    }

private:
    TabStrip::Tab m_tab;
    bool m_selected = false;
};

} // namespace

TabStrip::TabStrip(const QList<Tab> &tabs, QWidget *parent)
    : BarBand(parent)
{
    setObjectName(QStringLiteral("tabStrip"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(32, 24, 32, 16);
    row->setSpacing(32);
    for (int index = 0; index < tabs.size(); ++index) {
        auto *button = new TabButton(tabs.at(index));
        button->setSelected(index == m_selectedIndex);
        connect(button, &PlainButton::clicked, this, [this, index] { Q_EMIT tabPressed(index); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    row->addStretch();
}

void TabStrip::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        static_cast<TabButton *>(m_buttons.at(i))->setSelected(i == index);
}

#include "moc_tab_strip.cpp"
