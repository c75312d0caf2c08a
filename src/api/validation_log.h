#pragma once

#include "api/api_request.h"

#include <QByteArray>

// The validation log of Part 2.103 (logValidationError): prints the details of a 422 reply,
// with secrets redacted (redaction.h). Never fails.
void logValidationError(const QByteArray &body, const APIRequest &request);

// "GET http://host/path" for the diagnostics, "?" for a missing method or address; redacted.
QString requestSummary(const APIRequest &request);

// The bytes as UTF-8 text, or none when they are not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray &bytes);
