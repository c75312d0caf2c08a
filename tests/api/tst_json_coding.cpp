// JSON date coding, the strict reader and writer, redaction, APIError texts.
#include "api/api_error.h"
#include "api/api_error_response.h"
#include "api/json_date_coding.h"
#include "api/json_record.h"
#include "api/redaction.h"

#include <QtTest>

// The raw strings differ from the case names in case and punctuation (darkBlue is written
// dark_blue), so the tests below can tell a table lookup from a match on names.
enum class Colour { red, darkBlue };

// Pairs each case with its wire string; rawValue, fromRawValue, allCases and the JSON writer all
// read this table, and allCases gives the cases in the order listed here.
constexpr auto rawValues(Colour)
{
    return rawValueTable<Colour>({{Colour::red, "red"}, {Colour::darkBlue, "dark_blue"}});
}

namespace {

// One member of each coded kind: a UUID, an optional string, a list of table-backed enums and a
// date, so a single record exercises every reader path the error rows below need.
struct Sample
{
    QUuid id;
    std::optional<QString> note;
    QList<Colour> colours;
    QDateTime at;

    // The tuple order is the key order the writer emits (id, note, colours, at), as
    // writerKeepsTheTableOrder checks; the reader looks each key up by name, so input order does
    // not matter.
    static constexpr auto jsonFields()
    {
        return std::tuple{jsonField("id", &Sample::id), jsonField("note", &Sample::note),
                          jsonField("colours", &Sample::colours), jsonField("at", &Sample::at)};
    }
};

// Milliseconds and time default to zero, so a row for a whole second or a bare day compares to the
// exact instant the decoder must produce.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

} // namespace

// Each slot checks one coding rule by its observable text or value; the _data slots feed rows to
// the slot of the same name without the suffix.
class JsonCodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateDecoding_data();
    void dateDecoding();
    void dateEncoding();
    void readerErrors_data();
    void readerErrors();
    void unreadableDateError();
    void writerLeavesOutAbsentOptionals();
    void writerKeepsTheTableOrder();
    void rawValueTable();
    void errorResponse();
    void apiErrorDescriptions();
    void redaction_data();
    void redaction();
};

// Each row holds the text to decode and the instant it must mean; an offset is folded into UTC, so
// 09:30:15+02:00 is 07:30:15, and only milliseconds survive, so .123456 and .1234567 both compare
// as 123 ms.
void JsonCodingTest::dateDecoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date

    QTest::newRow("fraction and Z") << "2026-03-01T09:30:15.250Z" << utc(2026, 3, 1, 9, 30, 15, 250);
    QTest::newRow("no fraction, Z (pattern 1)") << "2026-03-01T09:30:15Z" << utc(2026, 3, 1, 9, 30, 15);
    QTest::newRow("no fraction, offset (pattern 1)") << "2026-03-01T09:30:15+02:00" << utc(2026, 3, 1, 7, 30, 15);
    // Three- and six-digit fractions are accepted without a zone, and the zone-less value is taken
    // as UTC; a two-digit fraction without a zone is rejected further down.
    QTest::newRow("six digits, no zone (pattern 3)") << "2026-03-01T09:30:15.123456" << utc(2026, 3, 1, 9, 30, 15, 123);
    QTest::newRow("three digits, no zone (pattern 4)") << "2026-03-01T09:30:15.123" << utc(2026, 3, 1, 9, 30, 15, 123);
    QTest::newRow("seven digits, Z") << "2026-03-01T09:30:15.1234567Z" << utc(2026, 3, 1, 9, 30, 15, 123);
    QTest::newRow("offset plus two, three digits") << "2026-03-01T09:30:15.500+02:00" << utc(2026, 3, 1, 7, 30, 15, 500);
    // A negative offset moves forward across midnight: 23:30 at -05:30 is 05:00 UTC on the
    // following day.
    QTest::newRow("negative offset") << "2026-03-01T23:30:00.000-05:30" << utc(2026, 3, 2, 5, 0, 0);
    QTest::newRow("no zone (pattern 8)") << "2026-03-01T09:30:15" << utc(2026, 3, 1, 9, 30, 15);
    QTest::newRow("day alone (pattern 9)") << "2026-03-01" << utc(2026, 3, 1);
    // A date with slashes, a word, empty text, an out-of-range month or hour, and a space in place
    // of T are all refused rather than guessed at.
    QTest::newRow("slashes") << "2026/03/01" << QDateTime();
    QTest::newRow("word") << "yesterday" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("two digits, no zone") << "2026-03-01T09:30:15.12" << QDateTime();
    QTest::newRow("bad month") << "2026-13-01" << QDateTime();
    QTest::newRow("bad hour") << "2026-03-01T25:00:00Z" << QDateTime();
    QTest::newRow("space separator") << "2026-03-01 09:30:15" << QDateTime();
}

// Compares epoch milliseconds rather than QDateTime values, so only the instant counts and not the
// time spec the decoder attaches.
void JsonCodingTest::dateDecoding()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> date = JsonDateCoding::decodeFlexibleDate(text);
    // An invalid expected value marks a row that must yield no date at all.
    if (!expected.isValid()) {
        QVERIFY(!date);
        return;
    }
    QVERIFY(date);
    QCOMPARE(date->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
}

// Request dates are always written in UTC with exactly three fraction digits and a Z: 7 ms is
// padded to .007 and a bare day gets .000.
void JsonCodingTest::dateEncoding()
{
    QCOMPARE(JsonDateCoding::encodeRequestDate(utc(2026, 3, 1, 9, 30, 15, 7)), QStringLiteral("2026-03-01T09:30:15.007Z"));
    QCOMPARE(JsonDateCoding::encodeRequestDate(utc(2026, 3, 1)), QStringLiteral("2026-03-01T00:00:00.000Z"));
    // A fixed offset of 7200 seconds is two hours, so 12:00 there is written as 10:00Z;
    // toJsonValue of a QDateTime must give the same text as encodeRequestDate.
    const QDateTime berlin(QDate(2026, 7, 1), QTime(12, 0), QTimeZone(7200));
    QCOMPARE(JsonDateCoding::encodeRequestDate(berlin), QStringLiteral("2026-07-01T10:00:00.000Z"));
    QCOMPARE(toJsonValue(berlin), QJsonValue(QStringLiteral("2026-07-01T10:00:00.000Z")));
}

// Each row pairs a body with the DecodingError kind (stored as int for the data column) and the
// user-facing description, whose path names the member, an array index in brackets, or "the top
// level" for the root.
void JsonCodingTest::readerErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");

    const QByteArray good = R"({"id": "6f9619ff-8b86-d011-b42d-00cf4fc964ff", "colours": ["red"], "at": "2026-01-01"})";
    Q_UNUSED(good);
    // Unparsable text and an empty body both count as corrupted data, while valid JSON of the
    // wrong shape, such as an array, is a type mismatch.
    QTest::newRow("not JSON") << QByteArray("{") << int(DecodingError::Kind::dataCorrupted)
                              << "Data corrupted at the top level: not valid JSON";
    QTest::newRow("empty body") << QByteArray("") << int(DecodingError::Kind::dataCorrupted)
                                << "Data corrupted at the top level: not valid JSON";
    QTest::newRow("top level array") << QByteArray("[]") << int(DecodingError::Kind::typeMismatch)
                                     << "Type mismatch at the top level: expected an object";
    // A key that is absent and a key that is present with null are told apart: keyNotFound for the
    // first, valueNotFound for the second.
    QTest::newRow("missing id") << QByteArray(R"({"colours": [], "at": "2026-01-01"})")
                                << int(DecodingError::Kind::keyNotFound) << "Key not found at id";
    QTest::newRow("null id") << QByteArray(R"({"id": null, "colours": [], "at": "2026-01-01"})")
                             << int(DecodingError::Kind::valueNotFound) << "Value not found at id: expected a value";
    // The description states only what was wrong, not the offending text; a braced UUID is refused
    // too, while uppercase hex is accepted in the rows below.
    QTest::newRow("bad uuid") << QByteArray(R"({"id": "secret-value", "colours": [], "at": "2026-01-01"})")
                              << int(DecodingError::Kind::dataCorrupted) << "Data corrupted at id: not a UUID";
    QTest::newRow("braced uuid") << QByteArray(R"({"id": "{6f9619ff-8b86-d011-b42d-00cf4fc964ff}", "colours": [], "at": "2026-01-01"})")
                                 << int(DecodingError::Kind::dataCorrupted) << "Data corrupted at id: not a UUID";
    QTest::newRow("note wrong type") << QByteArray(R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "note": 3, "colours": [], "at": "2026-01-01"})")
                                     << int(DecodingError::Kind::typeMismatch) << "Type mismatch at note: expected a string";
    // Enum strings match the table case-sensitively, so "Red" fails, and the path points at its
    // index: colours[1].
    QTest::newRow("unknown enum") << QByteArray(R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "colours": ["red", "Red"], "at": "2026-01-01"})")
                                  << int(DecodingError::Kind::dataCorrupted)
                                  << "Data corrupted at colours[1]: not one of the accepted values";
    QTest::newRow("date as number") << QByteArray(R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "colours": [], "at": 1700000000})")
                                    << int(DecodingError::Kind::typeMismatch) << "Type mismatch at at: expected a date string";
    QTest::newRow("date unreadable") << QByteArray(R"({"id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "colours": [], "at": "01/02/2026"})")
                                     << int(DecodingError::Kind::dataCorrupted)
                                     << "Data corrupted at at: not a date in a supported format";
}

// Decoding has to throw; reaching QFAIL means the body was accepted. The kind is compared as int
// to match the data column.
void JsonCodingTest::readerErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(int, kind);
    QFETCH(QString, description);
    try {
        JsonReader::parse(json).decode<Sample>();
        QFAIL("decoded");
    } catch (const DecodingError &error) {
        QCOMPARE(int(error.kind()), kind);
        QCOMPARE(error.description(), description);
    }
}

// A reader built on a bare value carries the coding path it was given into its error; the debug
// text quotes the raw string and lists the supported forms, while the user-facing description must
// not contain it.
void JsonCodingTest::unreadableDateError()
{
    try {
        JsonReader(QJsonValue(QStringLiteral("2026/03/01")), QStringLiteral("[0].start_timestamp_utc")).date();
        QFAIL("decoded");
    } catch (const DecodingError &error) {
        QCOMPARE(error.codingPath(), QStringLiteral("[0].start_timestamp_utc"));
        QCOMPARE(error.debugDescription(),
                 QStringLiteral("Unable to decode date from string: '2026/03/01'. Supported formats: ISO8601 variants "
                                "with/without timezone."));
        QVERIFY(!error.description().contains(QStringLiteral("2026/03/01")));
    }
}

// A null optional reads as absent and an unknown key is ignored; on writing, the absent note is
// left out rather than written as null, the UUID comes out uppercase without braces, and the
// zone-less six-digit time comes back as .123Z.
void JsonCodingTest::writerLeavesOutAbsentOptionals()
{
    const Sample sample = JsonReader::parse(R"({"id": "6f9619ff-8b86-d011-b42d-00cf4fc964ff", "note": null,
        "colours": ["dark_blue", "red"], "at": "2026-03-01T09:30:15.123456", "unknown": [1]})").decode<Sample>();
    QVERIFY(!sample.note);
    QCOMPARE(sample.colours, (QList<Colour>{Colour::darkBlue, Colour::red}));
    const QJsonObject written = toJsonValue(sample).toObject();
    QCOMPARE(written, (QJsonObject{{QStringLiteral("id"), QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF")},
                                   {QStringLiteral("colours"), QJsonArray{QStringLiteral("dark_blue"), QStringLiteral("red")}},
                                   {QStringLiteral("at"), QStringLiteral("2026-03-01T09:30:15.123Z")}}));
}

void JsonCodingTest::writerKeepsTheTableOrder()
{
    Sample sample{QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff")),
                  QStringLiteral("say \"hi\"\n\u00e9\u0001"), {Colour::red, Colour::darkBlue}, utc(2026, 3, 1)};
    QCOMPARE(toJsonText(sample),
             QByteArray("{\"id\":\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\",\"note\":\"say \\\"hi\\\"\\n\xc3\xa9\\u0001\","
                        "\"colours\":[\"red\",\"dark_blue\"],\"at\":\"2026-03-01T00:00:00.000Z\"}"));
    // With the list emptied and the note reset, the list is still written as [] while the note key
    // disappears; an empty list of records is just [].
    sample.colours.clear();
    sample.note.reset();
    QCOMPARE(toJsonText(sample), QByteArray(R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","colours":[],"at":"2026-03-01T00:00:00.000Z"})"));
    QCOMPARE(toJsonText(QList<Sample>{}), QByteArray("[]"));

    // Objects under free keys: escaped keys, values in the map's order, nested in a record.
    const APIErrorResponse response{QStringLiteral("m"), std::nullopt,
                                    QMap<QString, QString>{{QStringLiteral("b\"c"), QStringLiteral("1")}, {QStringLiteral("a"), QString()}}};
    // QMap keeps its keys sorted, so "a" comes before the key with the quote; the absent code is
    // omitted, and an empty string is written as "" rather than dropped.
    const QByteArray text = toJsonText(response);
    QCOMPARE(text, QByteArray("{\"message\":\"m\",\"details\":{\"a\":\"\",\"b\\\"c\":\"1\"}}"));
    // Reading the written text back gives the same details map, the escaped quote in the key
    // included.
    QCOMPARE(JsonReader::parse(text).decode<APIErrorResponse>().details, response.details);
}

// fromRawValue gives nullopt for any string that is not in the table, a different-case spelling
// included, and a list of enums is written through the same table.
void JsonCodingTest::rawValueTable()
{
    QCOMPARE(rawValue(Colour::darkBlue), QStringLiteral("dark_blue"));
    QCOMPARE(allCases<Colour>(), (QList<Colour>{Colour::red, Colour::darkBlue}));
    QCOMPARE(fromRawValue<Colour>(QStringLiteral("dark_blue")), std::optional(Colour::darkBlue));
    QCOMPARE(fromRawValue<Colour>(QStringLiteral("Red")), std::nullopt);
    QCOMPARE(toJsonText(QList<Colour>{Colour::darkBlue}), QByteArray(R"(["dark_blue"])"));
}

// message is required and must be a string, while code and details are optional: null or missing
// leaves them absent, and an empty message is still accepted.
void JsonCodingTest::errorResponse()
{
    const APIErrorResponse full = JsonReader::parse(R"({"message": "m", "code": "c", "details": {"a": "b"}})").decode<APIErrorResponse>();
    QCOMPARE(full.message, QStringLiteral("m"));
    QCOMPARE(full.code, QStringLiteral("c"));
    QCOMPARE(full.details->value(QStringLiteral("a")), QStringLiteral("b"));
    const APIErrorResponse bare = JsonReader::parse(R"({"message": "", "code": null})").decode<APIErrorResponse>();
    QVERIFY(!bare.code && !bare.details);
    QVERIFY_THROWS_EXCEPTION(DecodingError, JsonReader::parse(R"({"message": 1})").decode<APIErrorResponse>());
    QVERIFY_THROWS_EXCEPTION(DecodingError, JsonReader::parse(R"({"code": "c"})").decode<APIErrorResponse>());
}

// Each factory's description is a fixed prefix followed by the underlying error's text or the
// backend's message; what() returns the same text as UTF-8.
void JsonCodingTest::apiErrorDescriptions()
{
    const auto cause = std::make_shared<UnderlyingError>(QStringLiteral("The request timed out."));
    QCOMPARE(APIError::invalidURL(QStringLiteral("/calendar/status")).description(), QStringLiteral("Invalid URL: /calendar/status"));
    QCOMPARE(APIError::encodingError(cause).description(), QStringLiteral("Request encoding failed: The request timed out."));
    QCOMPARE(APIError::networkError(cause).description(), QStringLiteral("Network error: The request timed out."));
    QCOMPARE(APIError::decodingError(cause).description(), QStringLiteral("Response decoding failed: The request timed out."));
    QCOMPARE(APIError::validationError(QStringLiteral("Request validation failed")).description(),
             QStringLiteral("Request validation failed"));
    QCOMPARE(APIError::validationError(QStringLiteral("Domain taken")).description(), QStringLiteral("Domain taken"));
    // An empty message still adds the ": " separator, whereas a missing message (nullopt) ends the
    // text after the status code.
    QCOMPARE(APIError::clientError(404, QString()).description(), QStringLiteral("Client error (404): "));
    QCOMPARE(APIError::serverError(502, QStringLiteral("Bad gateway")).description(), QStringLiteral("Server error (502): Bad gateway"));
    // Without a message of the backend's, the kind is named once.
    QCOMPARE(APIError::serverError(500, std::nullopt).description(), QStringLiteral("Server error (500)"));
    QCOMPARE(APIError::clientError(400, std::nullopt).description(), QStringLiteral("Client error (400)"));
    QCOMPARE(APIError::unexpectedStatusCode(304).description(), QStringLiteral("Unexpected status code: 304"));
    QCOMPARE(APIError::invalidResponse().description(), QStringLiteral("Invalid response format"));
    QCOMPARE(APIError::unauthorized().description(), QStringLiteral("Authentication required or token expired"));
    QCOMPARE(APIError::forbidden().description(), QStringLiteral("Access forbidden"));
    QCOMPARE(QString::fromUtf8(APIError::forbidden().what()), QStringLiteral("Access forbidden"));
}

// Sensitive keys are redacted in JSON members, query and form pairs, URL user info and an
// Authorization header line; in JSON the whole value of any type (number, null, nested object)
// becomes the quoted "<redacted>", and the spacing around it is kept.
void JsonCodingTest::redaction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("json tokens") << R"({"access_token":"a.b.c","token_type":"Bearer","refresh_token":"r"})"
                                 << R"({"access_token":"<redacted>","token_type":"Bearer","refresh_token":"<redacted>"})";
    QTest::newRow("spacing kept, nested, any type")
        << R"({ "user": {"password" : 1234, "name": "Ann"}, "state": {"a": [1, "}"]}, "api_key": null })"
        << R"({ "user": {"password" : "<redacted>", "name": "Ann"}, "state": "<redacted>", "api_key": "<redacted>" })";
    // Only keys are matched, never string values that look like keys, and a key must match whole:
    // zipcode, statement and auth_code stay as they are.
    QTest::newRow("value that looks like a key") << R"({"note": "code", "x": "code: 1"})" << R"({"note": "code", "x": "code: 1"})";
    QTest::newRow("escaped quotes in value") << R"({"code_verifier": "a\"b", "k": 1})" << R"({"code_verifier": "<redacted>", "k": 1})";
    QTest::newRow("query") << "https://h/cb?code=abc&state=xyz&other=1" << "https://h/cb?code=<redacted>&state=<redacted>&other=1";
    QTest::newRow("form body") << "grant=refresh&refresh_token=abc" << "grant=refresh&refresh_token=<redacted>";
    QTest::newRow("similar keys untouched") << "zipcode=123&statement=a&auth_code=x" << "zipcode=123&statement=a&auth_code=x";
    QTest::newRow("user info") << "http://user:pw@127.0.0.1:8787/x" << "http://<redacted>@127.0.0.1:8787/x";
    QTest::newRow("plain") << "Conflict" << "Conflict";
    QTest::newRow("key written with escapes") << R"({"\u0063ode": "abc", "to\u006Ben": 1, "n": "\u0063ode"})"
                                              << R"({"\u0063ode": "<redacted>", "to\u006Ben": "<redacted>", "n": "\u0063ode"})";
    QTest::newRow("authorization header") << "GET /x\r\nAuthorization: Bearer abc.def\r\nAccept: */*"
                                          << "GET /x\r\nAuthorization: <redacted>\r\nAccept: */*";
    QTest::newRow("authorization member") << R"({"Authorization": "Bearer abc"})" << R"({"Authorization": "<redacted>"})";
    QTest::newRow("login pair") << "/sign-in?login=ann@example.com&next=1" << "/sign-in?login=<redacted>&next=1";
}

// Redaction must also be idempotent: the "<redacted>" marker is never redacted again, so a second
// pass over either the output or the expected text changes nothing.
void JsonCodingTest::redaction()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Redaction::redact(text), expected);
    QCOMPARE(Redaction::redact(expected), expected); // idempotent
    QCOMPARE(Redaction::redact(Redaction::redact(text)), expected);
}

// Runs with a QCoreApplication only, as none of these tests need widgets.
QTEST_GUILESS_MAIN(JsonCodingTest)
#include "tst_json_coding.moc"
