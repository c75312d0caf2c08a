#pragma once

#include <QString>
#include <QUrl>

// The one place that keeps secrets out of printed lines (architecture.md §4 and the mends of
// issue 3). Every line that echoes a body, a request body, an input value or a URL passes it
// through here first.
//
// Secret keys: access_token, refresh_token, api_key, token, code, code_verifier, state, password,
// login, authorization (compared without regard to letter case; JSON keys after decoding their
// escapes). Their values are replaced by <redacted>:
//   - as JSON object members, at any depth: "code": "abc" -> "code": "<redacted>" (a value of
//     any JSON type, objects and arrays included, becomes the string "<redacted>");
//   - as form or query pairs: ?code=abc&x=1 -> ?code=<redacted>&x=1;
//   - header lines: Authorization: Bearer abc -> Authorization: <redacted>;
//   - the user information of a URL: https://user:pw@host/ -> https://<redacted>@host/.
// Everything else in the text stays exactly as it was (spacing, key order, other values).
namespace Redaction {

inline constexpr char16_t kRedacted[] = u"<redacted>";

bool isSecretKey(const QString &key);

// A body, a body fragment or any text that may hold JSON, query pairs or URLs.
QString redact(const QString &text);

// A URL as the diagnostics print it: its fully encoded form, redacted.
QString redactedURL(const QUrl &url);

} // namespace Redaction
