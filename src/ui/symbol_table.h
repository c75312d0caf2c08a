#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The symbol names the screens ask for (dotted names such as "chevron.right") and the glyph of
// the Material Design Icons font drawn for each.
class SymbolTable
{
public:
    // The font's code point for the symbol, absent for a name not in the table.
    static std::optional<char32_t> codePoint(const QString &symbolName);
    static QStringList names();
};
