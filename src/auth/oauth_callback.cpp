/*
 * Splits a callback address and scans its query for the code and state items, percent-decoding
 * names and values. It then builds the redirect address from the scheme, host and decoded path.
 */
#include "auth/oauth_callback.h"

#include "core/raw_url.h"

#include <QUrl>

namespace {

QString decoded(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

std::optional<OAuthCallback> OAuthCallback::parse(const QString &address)
{
    const std::optional<RawUrl> url = RawUrl::split(address);
    if (!url || !url->query || !url->host || url->host->isEmpty())
        return std::nullopt;

    std::optional<QString> code;
    std::optional<QString> state;
    // For example, "code=a&state=s&code" fails: the last "code" has no "=", which resets code to
    // absent.
    for (const QStringView item : QStringView(*url->query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = decoded(equals < 0 ? item : item.left(equals));
        std::optional<QString> value;
        if (equals >= 0)
            value = decoded(item.mid(equals + 1));
        if (name == QLatin1String("code"))
            code = std::move(value);
        else if (name == QLatin1String("state"))
            state = std::move(value);
    }
    if (!code || !state)
        return std::nullopt;
    // Only the path is decoded; scheme and host are kept as written.
    return OAuthCallback{*code, *state, url->scheme + QStringLiteral("://") + *url->host + decoded(url->path)};
}
