#include "wire_format.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

QString WireFormat::timestamp(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString WireFormat::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<QString> WireFormat::canonicalId(const QString &text)
{
    static const QRegularExpression kUuid(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!kUuid.match(text).hasMatch())
        return std::nullopt;
    return text.toLower();
}
