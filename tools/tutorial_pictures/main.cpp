// Draws one picture for each tutorial slide, in the app's own colours and fonts, at the size the
// tutorial shows it (736 by 320), so every word reads at 1:1:
//   tutorial_pictures <output directory>      writes <directory>/light/*.png and <directory>/dark/*.png
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "ui/color.h"
#include "ui/font.h"
#include "ui/symbol_icon.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Renders every tutorial picture once for each colour scheme and saves it as a PNG under the light
// and dark folders of the directory given on the command line. main resolves a Tones for the
// scheme. For each Picture entry it creates a fresh image, wraps it in a Canvas that paints the
// background, and calls the entry's draw function. Each draw function lays out cards, tiles, text
// and arrows through Canvas at fixed pixel positions that assume this size. Scene helpers such as
// answerCard, notesCard and joinNotification are shared between pictures, so a card looks the same
// on every slide that shows it.
constexpr QSize kSize(736, 320);

// The colours of one scheme.
struct Tones
{
    // Resolves each named app colour for one scheme once, so the drawing code only handles plain
    // QColors. Box is the picture background, and raised fills secondary buttons and list rows.
    explicit Tones(ColorScheme scheme)
        : box(Color::secondaryBackground().resolve(scheme))
        , card(Color::cardBackground().resolve(scheme))
        , raised(Color::appBackground().resolve(scheme))
        , text(Color::textPrimary().resolve(scheme))
        , secondary(Color::textSecondary().resolve(scheme))
        , tertiary(Color::textTertiary().resolve(scheme))
        , accent(Color::accentPrimary().resolve(scheme))
        , accentAlt(Color::accentSecondary().resolve(scheme))
        , border(Color::borderPrimary().resolve(scheme))
        , success(Color::success().resolve(scheme))
    {
    }

    QColor box, card, raised, text, secondary, tertiary, accent, accentAlt, border, success;
};

// A painter with the few shapes the pictures are made of.
class Canvas
{
public:
    // The painter begins on the image here and stays active until the Canvas is destroyed. Tones
    // is held by reference, so it must outlive the Canvas; main's per-scheme Tones does.
    Canvas(QImage &image, const Tones &tones)
        : m_painter(&image)
        , m_tones(tones)
    {
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        // A newly constructed QImage has undefined pixel data, so the whole kSize area is filled
        // before anything is drawn on it.
        m_painter.fillRect(QRect(QPoint(), kSize), tones.box);
    }

    const Tones &tones() const { return m_tones; }

    // An invalid outline, the default, gives a 1 px border in the border colour, and any valid
    // colour gives a 2 px border in that colour. The shadow is filled first, 2 px lower, so the
    // card body then covers all of it except a 2 px strip along the bottom.
    void card(const QRectF &rect, const QColor &outline = QColor(), qreal radius = 12)
    {
        QPainterPath shape;
        shape.addRoundedRect(rect, radius, radius);
        // A soft shadow one step below.
        m_painter.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 28));
        m_painter.fillPath(shape, m_tones.card);
        m_painter.setPen(QPen(outline.isValid() ? outline : m_tones.border, outline.isValid() ? 2 : 1));
        m_painter.drawPath(shape);
    }

    // Fills only; fillPath ignores the current pen, so no outline is drawn whatever pen an earlier
    // call left set.
    void fill(const QRectF &rect, const QColor &color, qreal radius)
    {
        QPainterPath shape;
        shape.addRoundedRect(rect, radius, radius);
        m_painter.fillPath(shape, color);
    }

    // Text in the rectangle, wrapped at word boundaries; gives the height it took.
    qreal text(const QRectF &rect, const QString &content, int pixelSize, QFont::Weight weight, const QColor &color,
               int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap)
    {
        // The font and pen are set on every call because callers switch sizes, weights and colours
        // between calls.
        m_painter.setFont(Font::system(pixelSize, weight));
        m_painter.setPen(color);
        QRectF used;
        // The last argument receives the rectangle the laid-out text actually occupied. Its height
        // lets callers stack paragraphs whose line count depends on wrapping.
        m_painter.drawText(rect, flags, content, &used);
        return used.height();
    }

    void symbol(const QRectF &rect, const QString &name, int pixelSize, const QColor &color)
    {
        SymbolIcon::paint(m_painter, rect, name, pixelSize, color);
    }

    // A symbol on a tile tinted with its colour.
    void tile(const QRectF &rect, const QString &name, int pixelSize, const QColor &color)
    {
        // The same hue at 15% opacity makes the tile background, so the symbol drawn over it at
        // full strength stands out from it.
        QColor tint = color;
        tint.setAlphaF(0.15f);
        fill(rect, tint, 8);
        symbol(rect, name, pixelSize, color);
    }

    // A corner radius of half the height gives fully round ends; a 34 px tall button gets a radius
    // of 17. The label is centred in the same rectangle.
    void button(const QRectF &rect, const QString &label, const QColor &fillColor, const QColor &textColor, int pixelSize = 13)
    {
        fill(rect, fillColor, rect.height() / 2);
        text(rect, label, pixelSize, QFont::DemiBold, textColor, Qt::AlignCenter);
    }

    // The origin is taken by value and moved down as each line is drawn. Every line starts below
    // the real height of the previous wrapped line plus the spacing.
    void bullets(QPointF origin, qreal width, const QStringList &lines, int pixelSize, const QColor &dot, qreal spacing = 8)
    {
        for (const QString &line : lines) {
            // A 6 by 6 fill with radius 3 is a circle. For 14 px text it sits from origin.y + 5 to
            // + 11, level with the first text line.
            fill(QRectF(origin.x(), origin.y() + pixelSize / 2.0 - 2, 6, 6), dot, 3);
            // The text is indented 14 px past the dot and given a generous 200 px of height, so
            // only its width limits wrapping.
            origin.ry() += text(QRectF(origin.x() + 14, origin.y() - 1, width - 14, 200), line, pixelSize, QFont::Normal,
                                m_tones.text) + spacing;
        }
    }

    // An arrow from one point to another, in the accent colour.
    void arrow(const QPointF &from, const QPointF &to)
    {
        // Round caps keep the shaft and the two head strokes joined cleanly at the tip. The pen
        // stays set afterwards, but every other drawing call either sets its own pen or ignores
        // it.
        m_painter.setPen(QPen(m_tones.accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        m_painter.drawLine(from, to);
        // This line points from the tip back toward the tail, so turning its angle by 30 degrees
        // either way gives the two head strokes. QLineF::setAngle and setLength keep p1, which is
        // the tip, fixed.
        const QLineF line(to, from);
        QLineF wing(to, from);
        for (const qreal turn : {30.0, -30.0}) {
            wing.setAngle(line.angle() + turn);
            wing.setLength(10);
            m_painter.drawLine(wing);
        }
    }

    // A little level meter of bars.
    void waveform(const QRectF &rect, const QColor &color)
    {
        // Twelve fixed bar heights as fractions of the rectangle's height.
        const qreal heights[] = {0.3, 0.6, 0.9, 0.5, 0.8, 0.4, 1.0, 0.6, 0.3, 0.7, 0.5, 0.25};
        // The width is split into equal slots. For the 268 px meter in practice, each step is
        // about 22.3 px, each bar about 12.3 px wide (0.55 of a step), and the radius about 6 px.
        // That is roughly half the bar width, so the bar ends come out nearly round.
        const qreal step = rect.width() / std::size(heights);
        for (size_t i = 0; i < std::size(heights); ++i) {
            const qreal h = rect.height() * heights[i];
            // Each bar is centred vertically on the rectangle, so bars grow up and down from the
            // middle line.
            fill(QRectF(rect.left() + i * step, rect.center().y() - h / 2, step * 0.55, h), color, step * 0.27);
        }
    }

private:
    // Constructed on the image, so painting has begun as soon as the Canvas exists; its destructor
    // ends painting.
    QPainter m_painter;
    const Tones &m_tones;
};

// Each question is paired with one answer. A picture that quotes a question beside an answer card
// passes the same pair, so both sides match.
const QString kSalesforceQuestion = QStringLiteral("Do you integrate with Salesforce?");
const QString kSalesforceAnswer =
    QStringLiteral("Yes. Contacts, deals and meeting notes sync both ways every 15 minutes, set up in two clicks.");
const QString kRecordingsQuestion = QStringLiteral("How long do you keep our call recordings?");
const QString kRecordingsAnswer =
    QStringLiteral("90 days by default. Admins can shorten that, or switch recording off per meeting.");

// The card of an instant answer to a customer's question.
void answerCard(Canvas &c, const QRectF &r, const QString &question, const QString &answer)
{
    const Tones &t = c.tones();
    // An answer card always has the accent outline, which draws a 2 px border, setting it apart
    // from plain cards.
    c.card(r, t.accent);
    c.tile(QRectF(r.left() + 16, r.top() + 16, 32, 32), QStringLiteral("sparkles"), 18, t.accent);
    c.text(QRectF(r.left() + 58, r.top() + 14, r.width() - 74, 20), QStringLiteral("Instant answer"), 15, QFont::DemiBold, t.text);
    c.text(QRectF(r.left() + 58, r.top() + 34, r.width() - 74, 20), QStringLiteral("from your knowledge base"), 12, QFont::Normal,
           t.tertiary);
    // The quoted question starts 64 px down, below the header. The answer starts 8 px under
    // however many lines the question wrapped to, and may run down to 12 px above the card's
    // bottom.
    qreal y = r.top() + 64;
    y += c.text(QRectF(r.left() + 16, y, r.width() - 32, 60), QStringLiteral("\u201c%1\u201d").arg(question), 14, QFont::DemiBold,
                t.secondary) + 8;
    c.text(QRectF(r.left() + 16, y, r.width() - 32, r.bottom() - y - 12), answer, 16, QFont::Normal, t.text);
}

// The card of the notes a meeting left.
void notesCard(Canvas &c, const QRectF &r, bool withTranscript)
{
    const Tones &t = c.tones();
    c.card(r);
    c.tile(QRectF(r.left() + 16, r.top() + 16, 32, 32), QStringLiteral("note.text"), 18, t.accent);
    c.text(QRectF(r.left() + 58, r.top() + 14, r.width() - 74, 20), QStringLiteral("Meeting notes"), 15, QFont::DemiBold, t.text);
    c.text(QRectF(r.left() + 58, r.top() + 34, r.width() - 74, 20), QStringLiteral("Northwind \u00b7 Discovery call"), 12,
           QFont::Normal, t.tertiary);
    // With a transcript, the card is split into two columns with 16 px margins and a 16 px gap.
    // The 688 px card used by notesAndTranscript gives (688 - 48) / 2 = 320 px per column; without
    // a transcript, a 332 px card gives a single 300 px column.
    const qreal column = withTranscript ? (r.width() - 48) / 2 : r.width() - 32;
    c.text(QRectF(r.left() + 16, r.top() + 64, column, 20), QStringLiteral("Key points"), 13, QFont::DemiBold, t.secondary);
    c.bullets(QPointF(r.left() + 16, r.top() + 90), column,
              {QStringLiteral("Budget approved for Q3"), QStringLiteral("Security review next week"),
               QStringLiteral("Pilot can start in July")},
              14, t.accent);
    c.text(QRectF(r.left() + 16, r.top() + 186, column, 20), QStringLiteral("Next step"), 13, QFont::DemiBold, t.secondary);
    c.text(QRectF(r.left() + 16, r.top() + 210, column, 50), QStringLiteral("Send the pricing deck to Ana by Friday"), 14,
           QFont::Normal, t.text);
    if (!withTranscript)
        return;
    // The right column starts after the left margin, the left column and the 16 px gap.
    const qreal left = r.left() + 32 + column;
    c.text(QRectF(left, r.top() + 64, column, 20), QStringLiteral("Transcript"), 13, QFont::DemiBold, t.secondary);
    qreal y = r.top() + 90;
    for (const auto &[who, said] : {std::pair{QStringLiteral("Ana"), QStringLiteral("Can we start in July?")},
                                    std::pair{QStringLiteral("You"), QStringLiteral("Yes, the pilot takes two weeks.")},
                                    std::pair{QStringLiteral("Ana"), QStringLiteral("Great, send the pricing.")},
                                    std::pair{QStringLiteral("You"), QStringLiteral("I'll send it by Friday.")}}) {
        // Speaker names sit in a fixed 40 px gutter, and the user's own lines are marked in the
        // accent colour.
        c.text(QRectF(left, y, 40, 20), who, 13, QFont::DemiBold, who == QLatin1String("You") ? t.accent : t.secondary);
        // Each message wraps in the space left beside the gutter. The next speaker starts 10 px
        // below the message's real height.
        y += c.text(QRectF(left + 40, y, column - 40, 60), said, 14, QFont::Normal, t.text) + 10;
    }
}

// A notification that a scheduled meeting starts, asking whether the assistant should join.
void joinNotification(Canvas &c, const QRectF &r)
{
    const Tones &t = c.tones();
    c.card(r, t.accent);
    c.tile(QRectF(r.left() + 16, r.top() + 16, 36, 36), QStringLiteral("video.fill"), 20, t.accent);
    c.text(QRectF(r.left() + 64, r.top() + 14, r.width() - 80, 22), QStringLiteral("Starts in 1 minute"), 15,
           QFont::DemiBold, t.text);
    c.text(QRectF(r.left() + 64, r.top() + 36, r.width() - 80, 20), QStringLiteral("Northwind \u00b7 Google Meet"), 13,
           QFont::Normal, t.secondary);
    // The buttons sit 50 px above the card bottom; at 34 px tall, this leaves a 16 px margin under
    // them.
    const qreal y = r.bottom() - 50;
    c.button(QRectF(r.left() + 16, y, 150, 34), QStringLiteral("Join with Verbalo"), t.accent, Qt::white);
    c.button(QRectF(r.left() + 176, y, 90, 34), QStringLiteral("Not now"), t.raised, t.text);
}

void welcome(Canvas &c)
{
    // Two 332 px cards with 24 px margins and a 24 px gap fill the width exactly: 24 + 332 + 24 +
    // 332 + 24 = 736.
    answerCard(c, QRectF(24, 24, 332, 272), kSalesforceQuestion, kSalesforceAnswer);
    notesCard(c, QRectF(380, 24, 332, 272), false);
}

void upcomingAndPrep(Canvas &c)
{
    const Tones &t = c.tones();
    const QRectF list(24, 24, 332, 272);
    c.card(list);
    c.text(QRectF(40, 38, 300, 22), QStringLiteral("Upcoming meetings"), 15, QFont::DemiBold, t.text);
    qreal y = 72;
    const std::pair<const char *, const char *> meetings[] = {
        {"10:00", "Northwind \u00b7 Discovery"}, {"13:30", "Contoso \u00b7 Product demo"}, {"16:00", "Fabrikam \u00b7 Pricing"}};
    for (const auto &[time, title] : meetings) {
        // Only the first row is highlighted and gets a Prep button. It is recognised by y still
        // holding its starting value of 72.
        const bool first = y == 72;
        const QRectF row(36, y, 308, 62);
        if (first) {
            QColor tint = t.accent;
            tint.setAlphaF(0.12f);
            c.fill(row, tint, 10);
        }
        c.text(QRectF(row.left() + 12, row.top() + 10, 60, 20), QString::fromUtf8(time), 14, QFont::DemiBold, t.accent);
        c.text(QRectF(row.left() + 72, row.top() + 10, 230, 20), QString::fromUtf8(title), 14, QFont::Medium, t.text);
        c.text(QRectF(row.left() + 72, row.top() + 32, 160, 20), QStringLiteral("3 attendees"), 12, QFont::Normal, t.tertiary);
        if (first)
            c.button(QRectF(row.right() - 72, row.top() + 28, 60, 26), QStringLiteral("Prep"), t.accent, Qt::white, 12);
        // Rows are 62 px tall and 70 px apart, so the third row ends at 72 + 140 + 62 = 274,
        // inside the card's bottom edge at 296.
        y += 70;
    }
    // The arrow starts just inside the list card and stops 8 px short of the prep card, linking
    // the highlighted row to its prep.
    c.arrow(QPointF(344, 100), QPointF(392, 100));

    const QRectF prep(400, 24, 312, 272);
    c.card(prep, t.accent);
    c.tile(QRectF(416, 40, 32, 32), QStringLiteral("doc.text.magnifyingglass"), 18, t.accent);
    c.text(QRectF(458, 38, 240, 22), QStringLiteral("Meeting prep"), 15, QFont::DemiBold, t.text);
    c.text(QRectF(458, 58, 240, 20), QStringLiteral("Northwind \u00b7 10:00"), 12, QFont::Normal, t.tertiary);
    c.text(QRectF(416, 92, 280, 20), QStringLiteral("Ana Silva, VP Sales \u00b7 retail, 800 staff"), 13, QFont::Normal, t.secondary);
    c.text(QRectF(416, 122, 280, 20), QStringLiteral("Talking points"), 13, QFont::DemiBold, t.secondary);
    c.bullets(QPointF(416, 148), 280,
              {QStringLiteral("Ask about their Q3 rollout"), QStringLiteral("Show the CRM sync"), QStringLiteral("Offer a two-week pilot")},
              14, t.accent);
}

void joinAndStart(Canvas &c)
{
    const Tones &t = c.tones();
    joinNotification(c, QRectF(24, 40, 400, 140));
    c.text(QRectF(24, 196, 400, 60), QStringLiteral("Verbalo asks 1 minute before a calendar meeting, or when it sees a live Meet, "
                                                    "Teams or Zoom call."),
           14, QFont::Normal, t.secondary);
    // The desktop app's own button, for trying it out.
    const QRectF app(456, 40, 256, 240);
    c.card(app);
    c.text(QRectF(472, 56, 224, 22), QStringLiteral("Verbalo"), 15, QFont::DemiBold, t.text);
    c.button(QRectF(472, 92, 224, 40), QStringLiteral("Start Meeting"), t.accent, Qt::white, 14);
    c.text(QRectF(472, 148, 224, 80), QStringLiteral("Or start the assistant yourself, any time, to test it."), 14, QFont::Normal,
           t.secondary);
}

void tapForAnswer(Canvas &c, bool withNotification)
{
    const Tones &t = c.tones();
    if (withNotification) {
        // With the notification, the upper-left slot shows the join prompt instead of the heard
        // question; the tap card and answer card below and to the right are drawn the same either
        // way.
        joinNotification(c, QRectF(24, 24, 300, 140));
    } else {
        const QRectF heard(24, 24, 300, 140);
        c.card(heard);
        c.text(QRectF(40, 38, 268, 20), QStringLiteral("Customer asked"), 13, QFont::DemiBold, t.tertiary);
        c.text(QRectF(40, 62, 268, 90), QStringLiteral("\u201c%1\u201d").arg(kRecordingsQuestion), 16, QFont::Medium, t.text);
    }
    // The assistant button and what one tap on it gives.
    const QRectF tap(24, 188, 300, 108);
    c.card(tap);
    // A radius of half the 72 px side makes a circle, with the symbol centred on it in white.
    c.fill(QRectF(44, 206, 72, 72), t.accent, 36);
    c.symbol(QRectF(44, 206, 72, 72), QStringLiteral("sparkles"), 32, Qt::white);
    c.text(QRectF(132, 214, 180, 24), QStringLiteral("Tap once"), 16, QFont::DemiBold, t.text);
    c.text(QRectF(132, 240, 180, 40), QStringLiteral("answers the latest question"), 13, QFont::Normal, t.secondary);
    // The arrow runs diagonally up from the tap card's right edge toward the answer card.
    c.arrow(QPointF(324, 242), QPointF(372, 200));
    answerCard(c, QRectF(380, 24, 332, 272), kRecordingsQuestion, kRecordingsAnswer);
}

void notesAndTranscript(Canvas &c)
{
    notesCard(c, QRectF(24, 24, 688, 272), true);
}

void knowledgeBase(Canvas &c)
{
    const Tones &t = c.tones();
    const QRectF r(24, 24, 688, 272);
    c.card(r);
    c.tile(QRectF(40, 40, 32, 32), QStringLiteral("book.fill"), 18, t.accent);
    c.text(QRectF(82, 38, 300, 22), QStringLiteral("Company knowledge"), 15, QFont::DemiBold, t.text);
    c.text(QRectF(82, 58, 400, 20), QStringLiteral("Built from public information, plus what you add"), 12, QFont::Normal, t.tertiary);
    c.button(QRectF(576, 42, 120, 30), QStringLiteral("+ Add material"), t.accent, Qt::white, 12);
    struct Item
    {
        const char *symbol;
        const char *title;
        const char *kind;
        bool generated;
    };
    const Item items[] = {{"link", "northwind.example \u2014 company website", "Web page", true},
                          {"doc.text", "Product overview", "PDF", true},
                          {"questionmark.circle", "Security & privacy FAQ", "Document", false},
                          {"chart.bar.doc.horizontal", "Pricing deck 2026", "Slides", false}};
    // Rows are 44 px tall and 50 px apart, so the fourth row ends at 92 + 150 + 44 = 286, inside
    // the card's bottom edge at 296.
    qreal y = 92;
    for (const Item &item : items) {
        c.fill(QRectF(40, y, 656, 44), t.raised, 8);
        c.symbol(QRectF(52, y + 10, 24, 24), QString::fromUtf8(item.symbol), 18, t.accent);
        c.text(QRectF(88, y + 12, 400, 22), QString::fromUtf8(item.title), 14, QFont::Medium, t.text);
        c.text(QRectF(480, y + 13, 90, 20), QString::fromUtf8(item.kind), 12, QFont::Normal, t.tertiary);
        QColor badge = item.generated ? t.success : t.accent;
        // The opaque colour is copied for the badge text before the fill colour is made
        // translucent. Reversing these steps would make the text faint too.
        const QColor badgeText = badge;
        badge.setAlphaF(0.15f);
        c.fill(QRectF(576, y + 10, 108, 24), badge, 12);
        c.text(QRectF(576, y + 10, 108, 24), item.generated ? QStringLiteral("Auto-generated") : QStringLiteral("Added by you"), 11,
               QFont::DemiBold, badgeText, Qt::AlignCenter);
        y += 50;
    }
}

void practice(Canvas &c)
{
    const Tones &t = c.tones();
    const QRectF source(24, 24, 300, 272);
    c.card(source);
    // Uses the secondary accent for the audio tile and meter, keeping the primary accent for the
    // answer side.
    c.tile(QRectF(40, 40, 32, 32), QStringLiteral("dot.radiowaves.left.and.right"), 18, t.accentAlt);
    c.text(QRectF(82, 38, 230, 22), QStringLiteral("Testing on your own"), 15, QFont::DemiBold, t.text);
    c.text(QRectF(82, 58, 230, 20), QStringLiteral("No meeting needed"), 12, QFont::Normal, t.tertiary);
    c.text(QRectF(40, 96, 268, 20), QStringLiteral("Listening to desktop audio"), 13, QFont::DemiBold, t.secondary);
    c.waveform(QRectF(40, 124, 268, 40), t.accentAlt);
    c.text(QRectF(40, 184, 268, 20), QStringLiteral("You ask, like a customer would:"), 13, QFont::Normal, t.secondary);
    c.text(QRectF(40, 208, 268, 70), QStringLiteral("\u201c%1\u201d").arg(kSalesforceQuestion), 16, QFont::Medium, t.text);
    c.arrow(QPointF(324, 160), QPointF(372, 160));
    answerCard(c, QRectF(380, 24, 332, 272), kSalesforceQuestion, kSalesforceAnswer);
}

struct Picture
{
    const char *fileName;
    // Holds either a plain scene function or a lambda that fixes an argument, as the two
    // tapForAnswer entries do.
    std::function<void(Canvas &)> draw;
};

} // namespace

int main(int argc, char *argv[])
{
    // Chooses the offscreen platform only when none is set. This must happen before QApplication
    // is constructed, because that is when the platform plugin is loaded.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Registers the app_images resource before any picture is drawn.
    Q_INIT_RESOURCE(app_images);
    // The arguments are read after QApplication is constructed, so Qt's own command-line options
    // have already been removed from the list.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        qWarning("usage: tutorial_pictures <output directory>");
        // Exit code 2 means bad usage, 1 means a file could not be written, and 0 means every
        // picture in both schemes was saved.
        return 2;
    }
    const Picture pictures[] = {
        {"answer_and_notes.png", welcome},
        {"upcoming_and_prep.png", upcomingAndPrep},
        {"notif_and_start.png", joinAndStart},
        {"button_and_answer.png", [](Canvas &c) { tapForAnswer(c, false); }},
        {"notif_and_answer.png", [](Canvas &c) { tapForAnswer(c, true); }},
        {"meeting_notes.png", notesAndTranscript},
        {"knowledge_base.png", knowledgeBase},
        {"assistant_answer.png", practice},
    };
    // Both schemes write the same file names, one set into each folder.
    for (const auto &[scheme, folder] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
        const Tones tones(scheme);
        QDir directory(arguments.at(1));
        // The result of mkpath is not checked; if the folder cannot be made, the failure shows up
        // when the first save fails.
        directory.mkpath(QString::fromLatin1(folder));
        for (const Picture &picture : pictures) {
            // A fresh image for each picture, so nothing from the previous drawing is carried
            // over.
            QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
            {
                // The inner scope destroys the Canvas, and with it ends the painter, before the
                // image is saved.
                Canvas canvas(image, tones);
                picture.draw(canvas);
            }
            const QString path = directory.filePath(QStringLiteral("%1/%2").arg(QLatin1String(folder), QLatin1String(picture.fileName)));
            // The format follows the .png suffix. The first failed write stops the run, and files
            // already written stay on disk.
            if (!image.save(path)) {
                qWarning("cannot write %s", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
