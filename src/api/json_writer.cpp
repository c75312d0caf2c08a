#include "api/json_writer.h"

#include "api/json_date_coding.h"

namespace JsonWriting {

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace JsonWriting

QJsonValue JsonEncoding<QDateTime>::encode(const QDateTime &value)
{
    return JsonDateCoding::encodeRequestDate(value);
}
