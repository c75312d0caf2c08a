/*
 * Prints a 422 reply for diagnostics. The body is first decoded as a FastAPIValidationError. On
 * success, the request line, the request body and each error's path, type, message and input are
 * printed. On a DecodingError, the raw reply and the decode message are printed instead. URLs,
 * bodies and inputs pass through Redaction before printing, and bytes that are not valid UTF-8 are
 * left out rather than shown.
 */
#include "api/validation_log.h"

#include "api/decoding_error.h"
#include "api/fast_api_validation_error.h"
#include "api/json_reader.h"
#include "api/redaction.h"
#include "core/diagnostics.h"

#include <QStringDecoder>

std::optional<QString> utf8Text(const QByteArray &bytes)
{
    // Stateless decodes these bytes on their own; any invalid sequence sets hasError, and then
    // nothing is printed instead of replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString requestSummary(const APIRequest &request)
{
    // The method is raw bytes; Latin-1 maps each byte to one character.
    const QString method = request.method.isEmpty() ? QStringLiteral("?") : QString::fromLatin1(request.method);
    const QUrl url = request.request.url();
    const QString address = url.isEmpty() ? QStringLiteral("?") : Redaction::redactedURL(url);
    return method + QLatin1Char(' ') + address;
}

namespace {

QString inputLine(const ValidationError &error)
{
    // Callers check that error.input holds a value first.
    const ValidationInput &input = *error.input;
    if (!input.string)
        return QStringLiteral("        Input: null");
    // The input is the value of the field that `loc` names: a secret field's value is never shown.
    bool secret = false;
    // Walks from the end and stops at the last text step, skipping numeric indexes. For example,
    // ["body","token",0] checks "token", so the input is hidden.
    for (auto it = error.loc.crbegin(); it != error.loc.crend(); ++it) {
        if (const QString *key = std::get_if<QString>(&it->value)) {
            secret = Redaction::isSecretKey(*key);
            break;
        }
    }
    // A non-secret input still goes through redact, because the text itself may hold JSON, pairs
    // or URLs.
    const QString shown = secret ? QStringLiteral("<redacted>") : Redaction::redact(*input.string);
    return QStringLiteral("        Input: \"") + shown + QLatin1Char('"');
}

} // namespace

void logValidationError(const QByteArray &body, const APIRequest &request)
{
    try {
        // Decoding comes before any print, so a body that fails prints only the fallback block,
        // never a partial list.
        const FastAPIValidationError details = JsonReader::parse(body).decode<FastAPIValidationError>();
        Diagnostics::print(QStringLiteral("🚨 422 Validation Error Details:"));
        Diagnostics::print(QStringLiteral("   📍 Request: ") + requestSummary(request));
        // Printed only when a request body exists and is valid UTF-8.
        if (request.body) {
            if (const std::optional<QString> text = utf8Text(*request.body))
                Diagnostics::print(QStringLiteral("   📤 Request Body: ") + Redaction::redact(*text));
        }
        Diagnostics::print(QStringLiteral("   ❌ Validation Errors:"));
        int number = 0;
        for (const ValidationError &error : details.detail) {
            ++number;
            QStringList steps;
            for (const ValidationLocation &step : error.loc)
                steps.append(step.text());
            // Numbering starts at 1, and steps join with arrows, for example "body → items → 0".
            Diagnostics::print(QStringLiteral("     ") + QString::number(number) + QStringLiteral(". Field: ")
                               + steps.join(QStringLiteral(" → ")));
            Diagnostics::print(QStringLiteral("        Type: ") + error.type);
            Diagnostics::print(QStringLiteral("        Message: ") + error.msg);
            if (error.input)
                Diagnostics::print(inputLine(error));
        }
        Diagnostics::print(QStringLiteral("   ---"));
    } catch (const DecodingError &error) {
        Diagnostics::print(QStringLiteral("🚨 422 Error (could not decode validation details):"));
        Diagnostics::print(QStringLiteral("   📍 Request: ") + requestSummary(request));
        // The response is printed only when it is valid UTF-8; the decode message is printed in
        // every case.
        if (const std::optional<QString> text = utf8Text(body))
            Diagnostics::print(QStringLiteral("   📥 Response: ") + Redaction::redact(*text));
        Diagnostics::print(QStringLiteral("   Decode Error: ") + error.description());
        Diagnostics::print(QStringLiteral("   ---"));
    }
}
