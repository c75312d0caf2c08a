/*
 * Turns hexadecimal colour text into QColor values and serves the app's named colour tokens.
 * fromHex trims the text to its alphanumeric core, reads that core as a hexadecimal number and
 * lets its number of graphemes pick the channel layout. Each token accessor holds a function-local
 * static, so its colour is built on the first call and the same object is returned afterwards. The
 * light and dark pairs pass both of their strings through fromHex.
 */
#include "ui/color.h"

#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <QTextBoundaryFinder>

namespace {

// Combining marks count too, so a letter and its accents are trimmed or kept together.
bool isAlphanumeric(char32_t codePoint)
{
    return QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
}

// The code point that ends just before position end, and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointBefore(QStringView text, qsizetype end)
{
    // Only a low surrogate right after a high one is read as a pair; a lone surrogate counts as
    // one unit. end must be at least 1.
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[end - 2], text[end - 1]), 2};
    return {text[end - 1].unicode(), 1};
}

// The code point that starts at position begin, and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype begin)
{
    if (begin + 1 < text.size() && text[begin].isHighSurrogate() && text[begin + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(text[begin], text[begin + 1]), 2};
    return {text[begin].unicode(), 1};
}

// Trims whole code points from the front, then from the back, never crossing; "#1a2b3c;" becomes
// "1a2b3c", and text with no letter, digit or mark becomes empty.
QStringView trimmedToAlphanumerics(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const auto [codePoint, length] = codePointAt(text, begin);
        if (isAlphanumeric(codePoint))
            break;
        begin += length;
    }
    while (end > begin) {
        const auto [codePoint, length] = codePointBefore(text, end);
        if (isAlphanumeric(codePoint))
            break;
        end -= length;
    }
    return text.mid(begin, end - begin);
}

int hexDigitValue(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads hexadecimal digits from the start, after an optional 0x or 0X; 0 when there are none.
quint64 scanHex(QStringView text)
{
    // The prefix is dropped only when a hex digit follows it, so "0x" alone reads as 0.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigitValue(text[2]) >= 0)
        text = text.mid(2);
    quint64 number = 0;
    for (const QChar character : text) {
        const int digit = hexDigitValue(character);
        if (digit < 0)
            break;
        // Each digit shifts in four bits; beyond sixteen digits the earliest ones fall out of the
        // 64-bit value.
        number = number << 4 | quint64(digit);
    }
    return number;
}

qsizetype graphemeCount(QStringView text)
{
    const QString owned = text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, owned);
    qsizetype count = 0;
    // toNextBoundary returns -1 past the end, which ends the loop; an empty view counts 0, and a
    // surrogate pair or a letter with combining marks counts once.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

int byteAt(quint64 number, int shift)
{
    return int((number >> shift) & 0xFF);
}

DynamicColor hexPair(const char *light, const char *dark)
{
    return DynamicColor(Color::fromHex(QString::fromLatin1(light)), Color::fromHex(QString::fromLatin1(dark)));
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

namespace Color {

QColor fromHex(QStringView text)
{
    const QStringView trimmed = trimmedToAlphanumerics(text);
    const quint64 number = scanHex(trimmed);
    // Example: "#ABC" trims to three graphemes and the number 0xABC, so red is 0xA × 17 = 170,
    // which repeats each digit. "1A2B3C" gives red 0x1A, green 0x2B and blue 0x3C, and eight
    // digits put alpha in the top byte.
    switch (graphemeCount(trimmed)) {
    case 8:
        return QColor(byteAt(number, 16), byteAt(number, 8), byteAt(number, 0), byteAt(number, 24));
    case 6:
        return QColor(byteAt(number, 16), byteAt(number, 8), byteAt(number, 0));
    case 3:
        return QColor(int((number >> 8) & 0xF) * 17, int((number >> 4) & 0xF) * 17, int(number & 0xF) * 17);
    default:
        return QColor(0, 0, 0);
    }
}

#define VERBALO_HEX_TOKEN(name, light, dark)                                                                 \
    const DynamicColor &name()                                                                             \
    {                                                                                                      \
        static const DynamicColor token = hexPair(light, dark);                                            \
        return token;                                                                                      \
    }

VERBALO_HEX_TOKEN(appBackground, "#E4E4E4", "#121212")
VERBALO_HEX_TOKEN(secondaryBackground, "#F2F2F2", "#1E1E1E")
VERBALO_HEX_TOKEN(cardBackground, "#FFFFFF", "#2C2C2E")
VERBALO_HEX_TOKEN(elevatedBackground, "#ECECEC", "#3A3A3C")
VERBALO_HEX_TOKEN(accentPrimary, "#7E14F0", "#A78BFA")
VERBALO_HEX_TOKEN(accentSecondary, "#DAC7FF", "#8B5CF6")
VERBALO_HEX_TOKEN(textPrimary, "#141112", "#F9F2ED")
VERBALO_HEX_TOKEN(textSecondary, "#868685", "#A1A1A1")
VERBALO_HEX_TOKEN(textTertiary, "#7B7B79", "#8B8B8B")
VERBALO_HEX_TOKEN(borderPrimary, "#717171", "#464645")
VERBALO_HEX_TOKEN(borderSecondary, "#717171", "#343434")
VERBALO_HEX_TOKEN(borderTertiary, "#717171", "#4C4C4C")
VERBALO_HEX_TOKEN(success, "#34C759", "#30D158")
VERBALO_HEX_TOKEN(warning, "#FF9500", "#FF9F0A")
VERBALO_HEX_TOKEN(danger, "#FF3B30", "#FF453A")

#undef VERBALO_HEX_TOKEN

const DynamicColor &accentSubtle()
{
    // The alpha is replaced, not multiplied: a tenth opaque in the light scheme, fifteen
    // hundredths in the dark one.
    static const DynamicColor token(withOpacity(fromHex(u"#7E14F0"), 0.1), withOpacity(fromHex(u"#A78BFA"), 0.15));
    return token;
}

QColor glassAccent()
{
    // Read from the application palette on the first call only; later palette changes do not reach
    // this value.
    static const QColor token = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return token;
}

QColor glassDestructive()
{
    static const QColor token(228, 84, 84);
    return token;
}

QColor glassWarning()
{
    return glassDestructive();
}

QColor glassNeutral()
{
    static const QColor token(167, 176, 188);
    return token;
}

QColor glassHighlight()
{
    static const QColor token = withOpacity(Qt::white, 0.3);
    return token;
}

QColor glassEdgeShade()
{
    static const QColor token = withOpacity(Qt::black, 0.08);
    return token;
}

} // namespace Color
