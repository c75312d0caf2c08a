/*
 * Maps symbol names to code points in the icon font through a constant table. codePoint searches
 * the table in order, and names lists it in order. Several names share one code point, so the
 * mapping cannot be reversed by looking up a code point, and SymbolIcon draws those names with the
 * same glyph.
 */
#include "ui/symbol_table.h"

#include <QLatin1String>

namespace {

// One table entry: a name kept as a Latin-1 C string, and the code point of its glyph.
struct Symbol
{
    // Compared through QLatin1String, so it must hold Latin-1 text; the comparison is exact and
    // case-sensitive.
    const char *name;
    // Held as char32_t so that SymbolIcon::glyph can pass its address straight to
    // QString::fromUcs4 as a one-character string.
    char32_t codePoint;
};

// Sorted by symbol name; the comment names the Material Design Icons glyph.
constexpr Symbol kSymbols[] = {
    {"arrow.clockwise", 0xF450},                // refresh
    {"arrow.down", 0xF045},                     // arrow-down
    {"arrow.left", 0xF04D},                     // arrow-left
    {"arrow.right", 0xF054},                    // arrow-right
    {"arrow.right.circle.fill", 0xF056},        // arrow-right-bold-circle
    {"arrow.right.square", 0xF206},             // exit-to-app
    {"arrow.up.circle", 0xF060},                // arrow-up-bold-circle-outline
    {"arrow.up.forward", 0xF05C},               // arrow-top-right
    {"book.fill", 0xF0BA},                      // book
    {"bubble.left.and.bubble.right", 0xF28C},   // forum
    {"building.2", 0xF1D7},                     // domain
    {"building.2.crop.circle", 0xF1D7},         // domain
    {"building.2.fill", 0xF1D7},                // domain
    {"calendar", 0xF0ED},                       // calendar
    {"calendar.badge.exclamationmark", 0xF0F4}, // calendar-remove
    {"calendar.badge.plus", 0xF0F3},            // calendar-plus
    {"calendar.circle.fill", 0xF0F6},           // calendar-today
    {"chart.bar.doc.horizontal", 0xF215},       // file-chart
    {"chart.line.uptrend.xyaxis", 0xF12A},      // chart-line
    {"checkmark", 0xF12C},                      // check
    {"checkmark.circle.fill", 0xF5E0},          // check-circle
    {"chevron.down", 0xF140},                   // chevron-down
    {"chevron.left", 0xF141},                   // chevron-left
    {"chevron.right", 0xF142},                  // chevron-right
    {"chevron.up", 0xF143},                     // chevron-up
    {"circle.fill", 0xF12F},                    // checkbox-blank-circle
    {"clock", 0xF150},                          // clock
    {"clock.arrow.circlepath", 0xF2DA},         // history
    {"doc.text", 0xF219},                       // file-document
    {"doc.text.fill", 0xF21A},                  // file-document-box
    {"doc.text.magnifyingglass", 0xF21E},       // file-find
    {"dot.radiowaves.left.and.right", 0xF002},  // access-point
    {"envelope", 0xF1F0},                       // email-outline
    {"envelope.fill", 0xF1EE},                  // email
    {"exclamationmark.circle", 0xF5D6},         // alert-circle-outline
    {"exclamationmark.circle.fill", 0xF028},    // alert-circle
    {"exclamationmark.triangle", 0xF02A},       // alert-outline
    {"exclamationmark.triangle.fill", 0xF026},  // alert
    {"folder.fill", 0xF24B},                    // folder
    {"gear", 0xF493},                           // settings
    {"house", 0xF2DC},                          // home
    {"info.circle", 0xF2FD},                    // information-outline
    {"lightbulb.fill", 0xF335},                 // lightbulb
    {"line.3.horizontal", 0xF35C},              // menu
    {"line.3.horizontal.decrease", 0xF236},     // filter-variant
    {"link", 0xF337},                           // link
    {"note.text", 0xF39E},                      // note-text
    {"pencil", 0xF3EB},                         // pencil
    {"person.2", 0xF00F},                       // account-multiple-outline
    {"person.2.fill", 0xF00E},                  // account-multiple
    {"person.crop.circle.badge.xmark", 0xF015}, // account-remove
    {"person.fill", 0xF004},                    // account
    {"phone.down.circle.fill", 0xF3F5},         // phone-hangup
    {"photo", 0xF2E9},                          // image
    {"plus", 0xF415},                           // plus
    {"plus.circle", 0xF419},                    // plus-circle-outline
    {"questionmark.circle", 0xF625},            // help-circle-outline
    {"questionmark.circle.fill", 0xF2D7},       // help-circle
    {"shield", 0xF499},                         // shield-outline
    {"shield.lefthalf.fill", 0xF498},           // shield
    {"sparkles", 0xF068},                       // auto-fix
    {"text.bubble", 0xF36A},                    // message-text-outline
    {"text.bubble.fill", 0xF369},               // message-text
    {"timer", 0xF51B},                          // timer
    {"trash", 0xF1C0},                          // delete
    {"video.circle.fill", 0xF567},              // video
    {"video.fill", 0xF567},                     // video
    {"xmark", 0xF156},                          // close
    {"xmark.circle.fill", 0xF159},              // close-circle
};

} // namespace

// Scans every entry in order and compares the name with each one; no two entries share a name, so
// at most one can match. For "checkmark" the scan stops at that entry; "Checkmark" or an empty
// name matches nothing.
std::optional<char32_t> SymbolTable::codePoint(const QString &symbolName)
{
    for (const Symbol &symbol : kSymbols) {
        // QLatin1String compares without building a QString for each entry; the scan does not rely
        // on the table's order, so its cost grows with the number of entries.
        if (symbolName == QLatin1String(symbol.name))
            return symbol.codePoint;
    }
    // Reached for any name not in the table, including "sidebar.left", which SymbolIcon::paint
    // handles before it asks here. SymbolIcon turns this result into an empty glyph, which draws
    // nothing.
    return std::nullopt;
}

// Every name, in table order, including the names that share a code point; each call builds a
// fresh list.
QStringList SymbolTable::names()
{
    QStringList names;
    // fromLatin1 matches the way codePoint compares names, so any listed name, when passed back to
    // codePoint, finds its own entry.
    for (const Symbol &symbol : kSymbols)
        names.append(QString::fromLatin1(symbol.name));
    return names;
}
