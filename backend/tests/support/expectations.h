#pragma once

#include "support/http_client.h"

#include <QString>

// The text under key of a JSON object (empty when absent or not text).
QString jsonText(const QJsonValue &object, const char *key);

// The text under key of each record, in order.
QStringList jsonTexts(const QJsonArray &records, const char *key);

// Whether text is a timestamp as the backend writes them: UTC with milliseconds, e.g.
// 2026-12-14T09:30:00.000Z.
bool isWireTimestamp(const QString &text);

// Checks that a reply is a 422 whose validation body names exactly one rejected field, of the
// given type, at a location whose parts joined by "," match locationPattern.
void expectValidationError(const HttpReply &reply, const QString &type, const QString &locationPattern);
