#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// An address split into its parts exactly as written. QUrl lower-cases scheme and host; where
// they must be compared as sent, read them from here.
struct RawUrl
{
    QString scheme;
    std::optional<QString> host; // present only for an address with an authority ("//...")
    QString path;                // still percent-encoded
    std::optional<QString> query; // without "?", still percent-encoded

    // None when the text is not a valid address or has no scheme.
    static std::optional<RawUrl> split(const QString &address);
};
