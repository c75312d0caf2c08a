#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The symbol names the screens ask for (the names of the macOS symbol set) and the glyph of
// the Material Design Icons font that stands in for each.
class SymbolTable
{
public:
    // The font's code point for the symbol, absent for a name not in the table.
    static std::optional<char32_t> codePoint(const QString &symbolName);
    static QStringList names();
};
