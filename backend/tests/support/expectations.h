#pragma once

#include "support/http_client.h"

#include <QString>

// The text under key of a JSON object (empty when absent or not text).
QString jsonText(const QJsonValue &object, const char *key);

// Checks that a reply is a 422 whose validation body names exactly one rejected field, of the
// given type, at a location whose parts joined by "," match locationPattern.
void expectValidationError(const HttpReply &reply, const QString &type, const QString &locationPattern);
