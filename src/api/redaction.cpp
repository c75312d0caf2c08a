/*
 * Removes secret values from text through four passes inside redact. The first is a hand-written
 * scan that replaces the value of each JSON member whose key is secret, and the other three are
 * regular expressions for key=value pairs, Authorization header lines and URL user information.
 * The JSON pass never parses the whole text. It only finds string boundaries and balanced
 * brackets, so partial or broken bodies are still handled. Each regular expression skips a value
 * that already starts with <redacted>.
 */
#include "api/redaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

namespace Redaction {
namespace {

const QString &redactedText()
{
    // Built once, on first use.
    static const QString text = QString::fromUtf16(kRedacted);
    return text;
}

// Only the four JSON whitespace characters count; other blanks end a bare value only where the
// scalar loop says so.
bool isJsonSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The index just after the JSON string that starts at `start` (a double quote), or the end.
qsizetype endOfString(const QString &text, qsizetype start)
{
    // A backslash skips itself and the next character, so an escaped quote never ends the string;
    // an unterminated string runs to the end of the text.
    qsizetype i = start + 1;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        ++i;
        if (c == QLatin1Char('"'))
            return i;
    }
    return text.size();
}

// The index just after the JSON value that starts at `start`.
qsizetype endOfValue(const QString &text, qsizetype start)
{
    // At the end of the text the value is empty, so the caller replaces nothing.
    if (start >= text.size())
        return start;
    const QChar first = text.at(start);
    if (first == QLatin1Char('"'))
        return endOfString(text, start);
    // Both bracket kinds share one depth counter, and strings inside are skipped whole. For
    // example, {"a":[1,"}"]} ends after its last brace, with the depth going 1, 2, 1, 0.
    if (first == QLatin1Char('{') || first == QLatin1Char('[')) {
        int depth = 0;
        qsizetype i = start;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('"')) {
                i = endOfString(text, i);
                continue;
            }
            if (c == QLatin1Char('{') || c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
                if (--depth == 0)
                    return i + 1;
            }
            ++i;
        }
        return text.size();
    }
    // A bare value such as a number, true, false or null ends at a comma, a closing bracket or
    // whitespace.
    qsizetype i = start;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']') || isJsonSpace(c))
            break;
        ++i;
    }
    return i;
}

QString unescapedKey(const QString &quoted)
{
    // A complete JSON string decodes with every escape, \u ones included.
    QJsonParseError error{};
    // QJsonDocument reads only an array or an object at top level, so the quoted key is wrapped as
    // a one-element array.
    const QJsonDocument decoded = QJsonDocument::fromJson(QByteArray("[") + quoted.toUtf8() + ']', &error);
    if (error.error == QJsonParseError::NoError && decoded.array().size() == 1 && decoded.array().at(0).isString())
        return decoded.array().at(0).toString();
    // Used when the token is not a valid JSON string (for example, unterminated); it strips the
    // quotes and undoes only \" and \\.
    QString inner = quoted.mid(1);
    if (inner.endsWith(QLatin1Char('"')))
        inner.chop(1);
    inner.replace(QLatin1String("\\\""), QLatin1String("\""));
    inner.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return inner;
}

QString redactJsonMembers(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('"')) {
            out.append(text.at(i));
            ++i;
            continue;
        }
        // Strings are copied whole, so quotes or colons inside a value are never taken for a key.
        const qsizetype afterString = endOfString(text, i);
        const QString token = text.mid(i, afterString - i);
        out.append(token);
        qsizetype k = afterString;
        while (k < text.size() && isJsonSpace(text.at(k)))
            ++k;
        if (k < text.size() && text.at(k) == QLatin1Char(':') && isSecretKey(unescapedKey(token))) {
            qsizetype valueStart = k + 1;
            while (valueStart < text.size() && isJsonSpace(text.at(valueStart)))
                ++valueStart;
            const qsizetype valueEnd = endOfValue(text, valueStart);
            if (valueEnd > valueStart) {
                // Copies the colon and the spacing around it unchanged, so only the value itself
                // is swapped.
                out.append(text.mid(afterString, valueStart - afterString));
                // Any value type becomes a quoted string; for example, "token": {"a":1} gives
                // "token": "<redacted>".
                out.append(QLatin1Char('"') + redactedText() + QLatin1Char('"'));
                i = valueEnd;
                continue;
            }
        }
        // Scanning resumes right after the string, so the values of non-secret members are scanned
        // too, and nested secret members are found at any depth.
        i = afterString;
    }
    return out;
}

const QStringList &secretKeys()
{
    // The same list drives isSecretKey and the pair pattern in redact, so a key added here is
    // covered by both.
    static const QStringList keys = {
        QStringLiteral("access_token"), QStringLiteral("refresh_token"), QStringLiteral("api_key"),
        QStringLiteral("token"),        QStringLiteral("code"),          QStringLiteral("code_verifier"),
        QStringLiteral("state"),        QStringLiteral("password"),      QStringLiteral("login"),
        QStringLiteral("authorization"),
    };
    return keys;
}

} // namespace

bool isSecretKey(const QString &key)
{
    // The whole key must match, ignoring case: "Code" matches, "code_x" does not.
    return secretKeys().contains(key, Qt::CaseInsensitive);
}

QString redact(const QString &text)
{
    QString result = redactJsonMembers(text);

    // The lookbehind keeps longer names out: "auth_code=1" and "mycode=1" are left alone. A value
    // stops at &, #, ;, whitespace, quotes or angle brackets.
    static const QRegularExpression pairs(
        QStringLiteral("(?<![A-Za-z0-9_.\\-])(") + secretKeys().join(QLatin1Char('|'))
            + QStringLiteral(")=(?!<redacted>)[^&#;\\s\"'<>]*"),
        QRegularExpression::CaseInsensitiveOption);
    // \1 keeps the key as it was written, letter case included.
    result.replace(pairs, QStringLiteral("\\1=") + redactedText());

    // A header as written in a request dump: "Authorization: Bearer abc".
    static const QRegularExpression header(QStringLiteral("(?<![A-Za-z0-9_\\-])(authorization[ \t]*+:[ \t]*+)(?!<redacted>)[^\r\n\"]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The header value runs to the end of the line or a double quote, so inside a JSON string it
    // stops at the closing quote.
    result.replace(header, QStringLiteral("\\1") + redactedText());

    static const QRegularExpression userInfo(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.\\-]*://)(?!<redacted>@)[^/?#@\\s\"'<>]*@"));
    // Only the text between :// and an @ that comes before any /, ?, # or whitespace is replaced,
    // so an @ later in the path or query is kept.
    result.replace(userInfo, QStringLiteral("\\1") + redactedText() + QStringLiteral("@"));
    return result;
}

QString redactedURL(const QUrl &url)
{
    // In the fully encoded form, a percent-escaped & inside a query value stays part of that value
    // for the pair pattern.
    return redact(url.toString(QUrl::FullyEncoded));
}

} // namespace Redaction
