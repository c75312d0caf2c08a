// Renders the shared visual pieces to PNG files, one set per colour scheme:
//   render_gallery [output directory]     (default: ./gallery)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "ui/appearance.h"
#include "ui/card_frame.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/liquid_glass_button.h"
#include "ui/liquid_glass_container.h"
#include "ui/liquid_glass_drag_handle.h"
#include "ui/markdown_view.h"
#include "ui/symbol_icon.h"
#include "ui/symbol_table.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Pairs a printed name with a function that returns a colour token, so each swatch resolves the
// token for the scheme of the page being drawn.
struct NamedColor
{
    const char *name;
    const DynamicColor &(*token)();
};

// Gives the order of the palette rows; together with the five glass colours they set how many grid
// rows there are, which in turn sets how far the icon grid stretches down.
const NamedColor kPairs[] = {
    {"appBackground", Color::appBackground},
    {"secondaryBackground", Color::secondaryBackground},
    {"cardBackground", Color::cardBackground},
    {"elevatedBackground", Color::elevatedBackground},
    {"accentPrimary", Color::accentPrimary},
    {"accentSecondary", Color::accentSecondary},
    {"accentSubtle", Color::accentSubtle},
    {"textPrimary", Color::textPrimary},
    {"textSecondary", Color::textSecondary},
    {"textTertiary", Color::textTertiary},
    {"borderPrimary", Color::borderPrimary},
    {"borderSecondary", Color::borderSecondary},
    {"borderTertiary", Color::borderTertiary},
    {"success", Color::success},
    {"warning", Color::warning},
    {"danger", Color::danger},
};

// Plain text keeps names from being read as rich text; the colour goes in the WindowText role,
// which QLabel draws its text with.
QLabel *label(const QString &text, const QFont &font, const QColor &color)
{
    auto *result = new QLabel(text);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

// A fixed 44x28 rounded sample of one colour with a faint grey outline, so light colours still
// show against a light page.
class Swatch : public QWidget
{
public:
    explicit Swatch(QColor color)
        : m_color(std::move(color))
    {
        setFixedSize(44, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(128, 128, 128, 120), 1));
        painter.setBrush(m_color);
        // The half-pixel inset puts the 1-pixel pen on pixel centres, so the outline is not
        // clipped at the widget's edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    QColor m_color;
};

// A colourful backdrop, so the translucency of glass shows.
class Backdrop : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient runs corner to corner with three stops, so glass over any part of it shows
        // a different colour behind it.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x3B, 0x82, 0xF6));
        gradient.setColorAt(0.5, QColor(0xF5, 0x9E, 0x0B));
        gradient.setColorAt(1, QColor(0x10, 0xB9, 0x81));
        painter.fillRect(rect(), gradient);
        painter.setPen(Qt::white);
        painter.setFont(Font::heading2());
        painter.drawText(rect().adjusted(16, 8, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Backdrop text"));
    }
};

// Paints its own background from the scheme it was built with rather than from the window palette,
// so each PNG shows that scheme's page colour.
class Page : public QWidget
{
public:
    explicit Page(ColorScheme scheme)
        : m_scheme(scheme)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Color::appBackground().resolve(m_scheme));
    }

private:
    ColorScheme m_scheme;
};

// Columns 0 and 1 hold the swatches and their names; column 2 stacks the font samples, two cards
// and then the icon grid.
QWidget *palettePage(ColorScheme scheme)
{
    auto *page = new Page(scheme);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(24, 24, 24, 24);
    const QColor text = Color::textPrimary().resolve(scheme);
    int row = 0;
    for (const NamedColor &pair : kPairs) {
        grid->addWidget(new Swatch(pair.token().resolve(scheme)), row, 0);
        grid->addWidget(label(QString::fromLatin1(pair.name), Font::bodyMedium(), text), row, 1);
        ++row;
    }
    // These colours are used as given, without resolving them for the scheme.
    const std::pair<const char *, QColor> glass[] = {
        {"glassAccent", Color::glassAccent()},       {"glassDestructive", Color::glassDestructive()},
        {"glassNeutral", Color::glassNeutral()},     {"glassHighlight", Color::glassHighlight()},
        {"glassEdgeShade", Color::glassEdgeShade()},
    };
    for (const auto &[name, color] : glass) {
        grid->addWidget(new Swatch(color), row, 0);
        grid->addWidget(label(QString::fromLatin1(name), Font::bodyMedium(), text), row, 1);
        ++row;
    }

    const std::pair<const char *, QFont> fonts[] = {
        {"heading1", Font::heading1()},     {"heading2", Font::heading2()},     {"heading3", Font::heading3()},
        {"heading4", Font::heading4()},     {"subheading", Font::subheading()}, {"bodyLarge", Font::bodyLarge()},
        {"bodyMedium", Font::bodyMedium()}, {"bodySmall", Font::bodySmall()},   {"labelMedium", Font::labelMedium()},
        {"labelSmall", Font::labelSmall()}, {"labelTiny", Font::labelTiny()},   {"caption", Font::caption()},
    };
    // Column 2 keeps its own row counter, because its entries do not line up with the swatch rows.
    int fontRow = 0;
    for (const auto &[name, font] : fonts)
        grid->addWidget(label(QStringLiteral("%1 — Meeting prep").arg(QString::fromLatin1(name)), font, text), fontRow++, 2);

    // Each card gets a fixed size, so the shadow styles compare at the same dimensions in both
    // schemes.
    auto *medium = new CardFrame(CardStyle::shadowMedium(), Color::cardBackground());
    auto *mediumLayout = new QVBoxLayout(medium);
    mediumLayout->addWidget(label(QStringLiteral("ShadowMedium card"), Font::subheading(), text));
    mediumLayout->addWidget(label(QStringLiteral("Weekly sync with Acme"), Font::bodySmall(), Color::textSecondary().resolve(scheme)));
    medium->setFixedSize(300, 90);
    grid->addWidget(medium, fontRow++, 2);
    auto *large = new CardFrame(CardStyle::shadowLarge(), Color::cardBackground());
    auto *largeLayout = new QVBoxLayout(large);
    largeLayout->addWidget(label(QStringLiteral("ShadowLarge panel"), Font::subheading(), text));
    large->setFixedSize(300, 110);
    grid->addWidget(large, fontRow++, 2);

    auto *icons = new QWidget;
    auto *iconGrid = new QGridLayout(icons);
    iconGrid->setSpacing(6);
    int index = 0;
    for (const QString &name : SymbolTable::names()) {
        auto *icon = new QLabel;
        icon->setPixmap(SymbolIcon::pixmap(name, 20, Color::accentPrimary().resolve(scheme)));
        icon->setToolTip(name);
        // Twelve icons to a row: index 13 lands in row 1, column 1.
        iconGrid->addWidget(icon, index / 12, index % 12);
        ++index;
    }
    // Fills the rows of column 2 that are left: 16 palette and 5 glass rows make 21, the 12 fonts
    // and 2 cards take 14, so the icons start at row 14 and span 7 rows.
    grid->addWidget(icons, fontRow, 2, row - fontRow, 1, Qt::AlignTop);
    return page;
}

// The scheme is not used; the glass pieces are placed at fixed positions over a 640x360 backdrop,
// with no layout on the backdrop itself.
QWidget *glassPage(ColorScheme)
{
    auto *backdrop = new Backdrop;
    backdrop->setFixedSize(640, 360);

    auto *pill = new LiquidGlassContainer(16, true, true, backdrop);
    // Adds the container's own top and bottom margins to 40, so 40 pixels of height remain inside
    // for content.
    pill->setGeometry(20, 60, 280, 40 + pill->contentsMargins().top() + pill->contentsMargins().bottom());

    auto *panel = new LiquidGlassContainer(12, true, false, backdrop);
    panel->setGeometry(330, 40, 290, 300);
    auto *panelLayout = new QVBoxLayout(panel);
    // The stretch pushes the buttons to the panel's bottom, below the centred drag handle.
    panelLayout->addWidget(new LiquidGlassDragHandle, 0, Qt::AlignHCenter);
    panelLayout->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(new LiquidGlassButton(LiquidGlassButton::Kind::primary, QStringLiteral("Refresh Answer"),
                                         QStringLiteral("arrow.clockwise")));
    row->addStretch();
    row->addWidget(new LiquidGlassButton(LiquidGlassButton::Kind::neutral, QStringLiteral("Close"), QStringLiteral("xmark")));
    panelLayout->addLayout(row);
    panelLayout->addWidget(new LiquidGlassButton(LiquidGlassButton::Kind::destructive, QStringLiteral("End Meeting")),
                           0, Qt::AlignLeft);

    auto *plain = new LiquidGlassContainer(12, false, true, backdrop);
    plain->setGeometry(20, 170, 280, 150);
    return backdrop;
}

// Covers every construct the view draws: four heading levels, emphasis, strikethrough, bare
// addresses, nested and task lists, a list numbered from seven, a quote, a code block, an aligned
// table, a rule, inline HTML and a script link.
const char kMarkdownSample[] = R"(# Acme Corp — meeting prep
Acme builds **industrial sensors** and is *expanding into Europe*. Their CFO said ~~no budget~~ budget is approved.
Contact them at sales@acme.example or visit www.acme.example.

## Talking points
1. Ask about the `pilot` timeline
2. Mention the *integration* with their ERP
   - SAP first
   - Oracle later

### Open questions
- [x] Confirm attendees
- [ ] Send the deck

7) Numbered from seven
8) Then eight

> "We need this live before Q3."
> — Dana, Head of Operations

```
curl https://api.acme.example/v1/status
echo done
```

| Metric | Value | Trend |
|:-------|------:|:-----:|
| ARR | $1.2M | up |
| Seats | 240 | flat |

#### A level-4 heading looks like body text

---
Inline <b>html</b> stays text. A [javascript link](javascript:alert(1)) does nothing.
)";

// The fixed width of 560 makes the text wrap, so the page's height follows from its content.
QWidget *markdownPage(ColorScheme scheme)
{
    auto *page = new Page(scheme);
    page->setFixedWidth(560);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *card = new CardFrame(CardStyle::shadowMedium(), Color::cardBackground());
    auto *cardLayout = new QVBoxLayout(card);
    // Adds 24 pixels on each side to the margins the card already has.
    cardLayout->setContentsMargins(card->contentsMargins() + QMargins(24, 24, 24, 24));
    cardLayout->addWidget(new MarkdownView(QString::fromUtf8(kMarkdownSample)));
    layout->addWidget(card);
    layout->addWidget(label(QStringLiteral("The same text with a maximum height of 300:"), Font::bodySmall(),
                            Color::textSecondary().resolve(scheme)));
    // The second view is given a maximum height of 300, so the image shows how a view limited in
    // height renders the same text.
    layout->addWidget(new MarkdownView(QString::fromUtf8(kMarkdownSample), 300));
    return page;
}

// WA_DontShowOnScreen lets show() lay out and polish the widget without a visible window;
// adjustSize() after that sizes it to its hint before grab() renders it. Deleting the widget also
// frees its children.
void render(QWidget *widget, const QString &path)
{
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    widget->adjustSize();
    widget->grab().save(path);
    delete widget;
}

} // namespace

int main(int argc, char *argv[])
{
    // Sets the offscreen platform only when the variable is unset or empty, so a display can still
    // be chosen from outside.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(directory);

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Forces the shared appearance to the scheme before the pages are built, so widgets that
        // read it agree with the colours resolved here.
        Appearance::shared()->setForcedScheme(scheme);
        const QString suffix = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Writes, for example, gallery/palette-dark.png when no directory is given.
        render(palettePage(scheme), QStringLiteral("%1/palette-%2.png").arg(directory, suffix));
        render(glassPage(scheme), QStringLiteral("%1/glass-%2.png").arg(directory, suffix));
        render(markdownPage(scheme), QStringLiteral("%1/markdown-%2.png").arg(directory, suffix));
    }
    return 0;
}
