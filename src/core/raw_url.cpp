/*
 * Splits an address that QUrl accepts in strict mode into scheme, host, path and query, taken as
 * written rather than decoded; a regular expression cuts off the scheme and drops any fragment,
 * and hostOf pulls the host from the authority.
 */
#include "core/raw_url.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The host inside an authority ("user@host:port").
QString hostOf(QStringView authority)
{
    // The last '@' ends any user information; a bracketed host such as "[::1]:8080" keeps its
    // brackets, and one with no closing bracket gives an empty host.
    const qsizetype at = authority.lastIndexOf(u'@');
    const QStringView host = at < 0 ? authority : authority.mid(at + 1);
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        return close < 0 ? QString() : host.left(close + 1).toString();
    }
    const qsizetype colon = host.lastIndexOf(u':');
    return (colon < 0 ? host : host.left(colon)).toString();
}

} // namespace

std::optional<RawUrl> RawUrl::split(const QString &address)
{
    if (!QUrl(address, QUrl::StrictMode).isValid())
        return std::nullopt;
    static const QRegularExpression kSchemeAndRest(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):([^#]*)"));
    const QRegularExpressionMatch match = kSchemeAndRest.match(address);
    if (!match.hasMatch())
        return std::nullopt;

    RawUrl url;
    url.scheme = match.captured(1);
    const QString rest = match.captured(2);
    const qsizetype questionMark = rest.indexOf(u'?');
    QStringView hierarchy(rest);
    if (questionMark >= 0) {
        url.query = rest.mid(questionMark + 1);
        hierarchy = hierarchy.left(questionMark);
    }
    if (hierarchy.startsWith(u"//")) {
        const QStringView afterSlashes = hierarchy.mid(2);
        const qsizetype pathStart = afterSlashes.indexOf(u'/');
        url.host = hostOf(pathStart < 0 ? afterSlashes : afterSlashes.left(pathStart));
        url.path = pathStart < 0 ? QString() : afterSlashes.mid(pathStart).toString();
    } else {
        url.path = hierarchy.toString();
    }
    return url;
}
