/*
 * Helpers for tests that read JSON replies: they pull text out of records, match the backend's
 * timestamp text, and check a 422 validation body entry by entry.
 */
#include "support/expectations.h"

#include <QRegularExpression>
#include <QTest>

QString jsonText(const QJsonValue &object, const char *key)
{
    // A value that is not an object, or a key that is absent or not text, gives empty text.
    return object.toObject().value(QLatin1String(key)).toString();
}

QStringList jsonTexts(const QJsonArray &records, const char *key)
{
    QStringList texts;
    for (const QJsonValue &record : records)
        texts.append(jsonText(record, key));
    return texts;
}

bool isWireTimestamp(const QString &text)
{
    static const QRegularExpression kTimestamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    return kTimestamp.match(text).hasMatch();
}

void expectValidationError(const HttpReply &reply, const QString &type, const QString &locationPattern)
{
    QCOMPARE(reply.status, 422);
    const QJsonArray detail = reply.object().value(QLatin1String("detail")).toArray();
    QCOMPARE(detail.size(), 1);
    const QJsonObject entry = detail.first().toObject();
    QCOMPARE(jsonText(entry, "type"), type);
    QStringList parts;
    for (const QJsonValue &part : entry.value(QLatin1String("loc")).toArray())
        parts.append(part.isDouble() ? QString::number(part.toInt()) : part.toString());
    const QString location = parts.join(QLatin1Char(','));
    // Anchored, so locationPattern must match the whole joined location; the location is printed
    // when it does not.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(locationPattern)).match(location).hasMatch(),
             qPrintable(location));
    QVERIFY(!jsonText(entry, "msg").isEmpty());
}
