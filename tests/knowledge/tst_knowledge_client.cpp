// The knowledge-base client against the fake backend: the multipart bytes, the headers and the
// status of each operation.
#include "knowledge/knowledge_base_api_service.h"
#include "knowledge/multipart_form_body.h"
#include "platform/clock/delay.h"
#include "support/api_fixture.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QtTest>

namespace {

// The fixture's second item has this id, as createSendsItsPartsAsExactBytes checks against the
// decoded reply.
const QUuid kItemId(QStringLiteral("5f0c2d1e-8a4b-4c3d-9e2f-1a7b6c5d4e02"));
// The same id written in upper-case hex, the form the client is expected to use in update and
// delete paths.
const QString kItemPath = QStringLiteral("/knowledge-base/5F0C2D1E-8A4B-4C3D-9E2F-1A7B6C5D4E02");

// The second object of the fixture array, serialised on its own as a single-item reply body whose
// id is kItemId.
QByteArray oneItem()
{
    return QJsonDocument(QJsonDocument::fromJson(apiFixture(QStringLiteral("knowledge_items.json"))).array().at(1).toObject()).toJson();
}

// The boundary a request announced in its Content-Type.
QByteArray boundaryOf(const RecordedRequest &request)
{
    // Any other Content-Type, or none, gives an empty boundary, and the expected bodies built from
    // it then no longer match.
    const QByteArray contentType = request.header("Content-Type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    return contentType.startsWith(prefix) ? contentType.mid(prefix.size()) : QByteArray();
}

// One text part as the client must write it: the delimiter line, a Content-Disposition naming the
// field, an empty line, the raw value and CRLF. For example, field "type" with value "url" gives
// "--B", CRLF, the disposition line, CRLF, CRLF, "url", CRLF.
QByteArray textPart(const QByteArray &boundary, const QByteArray &name, const QByteArray &value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// The last delimiter ends in two hyphens; an update with no field present sends nothing but this
// line.
QByteArray closing(const QByteArray &boundary)
{
    return "--" + boundary + "--\r\n";
}

// A file in the folder holding the bytes; its path.
QString writtenFile(const QTemporaryDir &directory, const QByteArray &bytes)
{
    // Every call uses the same file name, so a second call on the same folder replaces the first
    // file.
    const QString path = directory.filePath(QStringLiteral("upload.bin"));
    QFile file(path);
    // A short write counts as a failure as well, so a half-written file is never uploaded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString(); // nothing to send: the test's comparison fails
    return path;
}

// What an operation ended with: nothing, or the kind of error and its description.
struct Result
{
    // resultOf can also give "unfinished" or "other"; an empty type means the operation succeeded.
    QString errorType; // "", "APIError", "NetworkFailure", "DecodingError"
    QString description;
};

// The error kinds are tried in a fixed order and the first match wins. A task that never finished
// gives "unfinished", and an exception of none of the three kinds gives "other" with no
// description.
template<typename T>
Result resultOf(const TestTasks::Outcome<T> &outcome)
{
    if (!outcome.finished)
        return {QStringLiteral("unfinished"), QString()};
    if (!outcome.exception)
        return {};
    if (const auto error = outcome.template error<APIError>())
        return {QStringLiteral("APIError"), error->description()};
    if (const auto error = outcome.template error<NetworkFailure>())
        return {QStringLiteral("NetworkFailure"), error->description()};
    if (const auto error = outcome.template error<DecodingError>())
        return {QStringLiteral("DecodingError"), error->description()};
    return {QStringLiteral("other"), QString()};
}

// A url item with sub-URL discovery turned on and no description, category or file, so only its
// text parts go out.
CreateKnowledgeItemRequest webItem()
{
    CreateKnowledgeItemRequest request;
    request.name = QStringLiteral("Product documentation");
    request.type = KnowledgeItemType::url;
    request.baseUrl = QStringLiteral("https://docs.northwind.example/pulse");
    request.discoverSubUrls = true;
    return request;
}

} // namespace

// Needed so that QTest::addColumn can hold Result and FakeReply values in the data tables.
Q_DECLARE_METATYPE(Result)
Q_DECLARE_METATYPE(FakeReply)

// A delay that ends at once and remembers how long it was asked to wait.
class RecordingDelay final : public Delay
{
public:
    // Returns at once, so the retry waits take no real time, and records each duration in the
    // order asked.
    QCoro::Task<void> wait(std::chrono::milliseconds duration) override
    {
        requested.append(duration);
        co_return;
    }

    // One entry per retry wait; it stays empty when the first attempt is the last.
    QList<std::chrono::milliseconds> requested;
};

// One network manager is shared by every test; each test builds its own backend, authorization
// source and service.
class KnowledgeClientTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

private Q_SLOTS:
    // A backend busy with other uploads answers 503: create and update send the same request
    // again after 1, 2 and 4 seconds, and after the third retry the 503 is the error the user sees.
    void uploadsAreRetriedWhileTheBackendIsBusy_data()
    {
        // The operation under test: "create" or "update".
        QTest::addColumn<QString>("operation");
        // How many 503 replies are queued before the 200.
        QTest::addColumn<int>("busyReplies");
        // Whether the service gets a delay; without one it does not retry.
        QTest::addColumn<bool>("withDelay");
        // The wait durations expected in milliseconds, one per retry, in order.
        QTest::addColumn<QList<int>>("waits");
        // The expected outcome; an empty Result means success.
        QTest::addColumn<Result>("expected");
        const Result busy{QStringLiteral("APIError"), QStringLiteral("Too many uploads at once")};
        // Two 503 replies, then the 200: the waits are 1000 and 2000 ms, three requests go out,
        // and the call succeeds.
        QTest::newRow("create: busy twice") << "create" << 2 << true << QList<int>{1000, 2000} << Result{};
        QTest::newRow("update: busy once") << "update" << 1 << true << QList<int>{1000} << Result{};
        // Four 503 replies: the three retries after 1000, 2000 and 4000 ms are also refused, so
        // four requests go out and the fourth 503's detail is the error.
        QTest::newRow("create: busy four times") << "create" << 4 << true << QList<int>{1000, 2000, 4000} << busy;
        QTest::newRow("update: busy four times") << "update" << 4 << true << QList<int>{1000, 2000, 4000} << busy;
        // With no delay given, the first 503 is returned at once and only one request goes out.
        QTest::newRow("no delay, no retry") << "create" << 1 << false << QList<int>{} << busy;
    }

    void uploadsAreRetriedWhileTheBackendIsBusy()
    {
        QFETCH(QString, operation);
        QFETCH(int, busyReplies);
        QFETCH(bool, withDelay);
        QFETCH(QList<int>, waits);
        QFETCH(Result, expected);
        FakeBackend backend;
        const bool isCreate = operation == QLatin1String("create");
        const QByteArray method = isCreate ? "POST" : "PUT";
        const QString path = isCreate ? QStringLiteral("/knowledge-base") : kItemPath;
        // The queued 503 replies are served first, in order; once they are used up, the standing
        // 200 answers.
        for (int reply = 0; reply < busyReplies; ++reply)
            backend.enqueue(method, path,
                            FakeReply::json(503, QByteArray(R"({"detail": "Too many uploads at once"})")));
        backend.setReply(method, path, FakeReply::json(200, oneItem()));
        RecordingDelay delay;
        // A null delay turns retrying off, as the last row of the table shows.
        KnowledgeBaseAPIService service(m_network, backend.baseURL(), withDelay ? &delay : nullptr);

        QTemporaryDir directory;
        CreateKnowledgeItemRequest create;
        create.name = QStringLiteral("Price list");
        create.type = KnowledgeItemType::file;
        // The update below reuses this file and its name, so both operations upload the same
        // bytes.
        create.filePath = writtenFile(directory, "%PDF-1.4 price list");
        create.fileName = QStringLiteral("prices.pdf");
        UpdateKnowledgeItemRequest update;
        update.itemId = kItemId;
        update.filePath = create.filePath;
        update.fileName = create.fileName;
        // Only the chosen operation runs; the other request is built but never sent.
        const Result result = isCreate ? resultOf(TestTasks::run(service.createKnowledgeItem(create)))
                                       : resultOf(TestTasks::run(service.updateKnowledgeItem(update)));
        QCOMPARE(result.errorType, expected.errorType);
        QCOMPARE(result.description, expected.description);
        QList<int> waited;
        // The durations are turned into plain milliseconds so they can be compared with the
        // table's integers.
        for (const std::chrono::milliseconds wait : delay.requested)
            waited.append(int(wait.count()));
        QCOMPARE(waited, waits);
        // Every attempt is the whole request again.
        const QList<RecordedRequest> sent = backend.requestsTo(method, path);
        // One request per wait plus the first attempt; with no delay that is exactly one request.
        QCOMPARE(sent.size(), waits.size() + 1);
        for (const RecordedRequest &request : sent)
            QVERIFY(request.body.contains("%PDF-1.4 price list"));
    }

    void createSendsItsPartsAsExactBytes()
    {
        FakeBackend backend;
        backend.setReply("POST", QStringLiteral("/knowledge-base"), FakeReply::json(200, oneItem()));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        KnowledgeBaseAPIService service(m_network, backend.baseURL());

        CreateKnowledgeItemRequest request = webItem();
        // An empty but present description is still sent, as a part with an empty value.
        request.description = QString(); // present and empty: sent as an empty value
        QTemporaryDir directory;
        // The file is written but has no file name, so no file part goes out.
        request.filePath = writtenFile(directory, "ignored"); // a file without a name is not sent
        const auto outcome = TestTasks::run(service.createKnowledgeItem(request));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->id, kItemId);

        const RecordedRequest &sent = backend.lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QStringLiteral("/knowledge-base"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer t1"));
        // Uploads do not carry the User-Agent that the request core gives the list call in
        // listGoesThroughTheRequestCore.
        QVERIFY(sent.header("User-Agent") != "Verbalo-macOS/1.0");
        const QByteArray boundary = boundaryOf(sent);
        // "Boundary-" followed by an upper-case UUID: 9 characters plus 36 makes the 45 that
        // everyUploadHasItsOwnBoundary expects.
        QVERIFY2(QRegularExpression(QStringLiteral("^Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                     .match(QString::fromLatin1(boundary))
                     .hasMatch(),
                 boundary.constData());
        // Fixed order: name, type, description, base_url, discover_sub_urls, then the closing
        // line. There is no category part, no file part, and the flag is written as "true".
        QCOMPARE(sent.body, textPart(boundary, "name", "Product documentation") + textPart(boundary, "type", "url")
                                + textPart(boundary, "description", "")
                                + textPart(boundary, "base_url", "https://docs.northwind.example/pulse")
                                + textPart(boundary, "discover_sub_urls", "true") + closing(boundary));
    }

    void fileIsSentWithItsNameAndBytesUnchanged()
    {
        FakeBackend backend;
        backend.setReply("POST", QStringLiteral("/knowledge-base"), FakeReply::json(200, oneItem()));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        KnowledgeBaseAPIService service(m_network, backend.baseURL());

        CreateKnowledgeItemRequest request;
        // The non-ASCII letters must reach the part body as UTF-8 bytes, as the expected body
        // spells out.
        request.name = QStringLiteral("Preisliste für Händler");
        request.type = KnowledgeItemType::file;
        request.categoryName = QStringLiteral("Pricing");
        // The bytes hold CRLF, "--", a NUL and 0xFF, which must pass unchanged. The explicit
        // length of 23 keeps the bytes after the NUL.
        const QByteArray bytes("%PDF-1.4\r\n--\x00\xff binary\r\n", 23);
        QTemporaryDir directory;
        request.filePath = writtenFile(directory, bytes);
        request.fileName = QStringLiteral("preisliste-ä.pdf");
        QVERIFY(TestTasks::run(service.createKnowledgeItem(request)).succeeded());

        const QByteArray boundary = boundaryOf(backend.lastRequest());
        // discover_sub_urls is sent as "false" though never set. The file part comes last, with
        // its quoted UTF-8 file name and the octet-stream type.
        QCOMPARE(backend.lastRequest().body,
                 textPart(boundary, "name", "Preisliste f\xc3\xbcr H\xc3\xa4ndler") + textPart(boundary, "type", "file")
                     + textPart(boundary, "category_name", "Pricing") + textPart(boundary, "discover_sub_urls", "false")
                     + "--" + boundary
                     + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"preisliste-\xc3\xa4.pdf\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n"
                     + bytes + "\r\n" + closing(boundary));

        // A name without a file is not sent either.
        request.filePath.reset();
        // The same request, now with a name but no path: the upload still succeeds, only without a
        // file part.
        QVERIFY(TestTasks::run(service.createKnowledgeItem(request)).succeeded());
        QVERIFY(!backend.lastRequest().body.contains("filename="));
    }

    // The file is read while the request goes out: one gone by then sends nothing and says why.
    void aFileGoneBeforeTheUploadSendsNothing()
    {
        FakeBackend backend;
        backend.setReply("POST", QStringLiteral("/knowledge-base"), FakeReply::json(200, oneItem()));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        KnowledgeBaseAPIService service(m_network, backend.baseURL());
        QTemporaryDir directory;
        CreateKnowledgeItemRequest request;
        request.name = QStringLiteral("Price list");
        // The folder exists but this file is never written, so reading it fails.
        request.filePath = directory.filePath(QStringLiteral("gone.pdf"));
        request.fileName = QStringLiteral("gone.pdf");
        const auto outcome = TestTasks::run(service.createKnowledgeItem(request));
        // The read failure arrives as an UnderlyingError, not as one of the kinds that resultOf
        // sorts.
        const auto error = outcome.template error<UnderlyingError>();
        QVERIFY(error);
        QVERIFY2(error->description().startsWith(QStringLiteral("Failed to read file: ")),
                 qPrintable(error->description()));
        // Reading fails before anything is sent, so the backend records no request at all.
        QVERIFY(backend.requests().isEmpty());
    }

    void hostileNamesStayInsideTheirHeader_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("header");
        // clang-format off
        QTest::newRow("double quote") << QStringLiteral("price \"list\".pdf") << QByteArray("filename=\"price \\\"list\\\".pdf\"");
        // Each CR and LF becomes a space and the quote is escaped, so the name cannot start a new
        // header line; CRLF CRLF turns into four spaces.
        QTest::newRow("header injection") << QStringLiteral("a.pdf\"\r\nContent-Type: text/html\r\n\r\n<script>") << QByteArray("filename=\"a.pdf\\\"  Content-Type: text/html    <script>\"");
        // A trailing backslash is doubled, so it does not escape the closing quote.
        QTest::newRow("backslash before the closing quote") << QStringLiteral("folder\\") << QByteArray("filename=\"folder\\\\\"");
        // A lone LF is replaced by a space as well, not only CRLF pairs.
        QTest::newRow("lone line feed") << QStringLiteral("a\nb.pdf") << QByteArray("filename=\"a b.pdf\"");
        // clang-format on
    }

    void hostileNamesStayInsideTheirHeader()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, header);
        FakeBackend backend;
        backend.setReply("PUT", kItemPath, FakeReply::json(200, oneItem()));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        KnowledgeBaseAPIService service(m_network, backend.baseURL());

        UpdateKnowledgeItemRequest request;
        request.itemId = kItemId;
        QTemporaryDir directory;
        request.filePath = writtenFile(directory, "x");
        request.fileName = fileName;
        QVERIFY(TestTasks::run(service.updateKnowledgeItem(request)).succeeded());
        const QByteArray boundary = boundaryOf(backend.lastRequest());
        // No other field is set, so the body is the file part alone followed by the closing line.
        QCOMPARE(backend.lastRequest().body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; " + header
                                                 + "\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n" + closing(boundary));
    }

    void valuesAreWrittenUnchanged()
    {
        // A value is the part's body: line breaks and quotes in it add no header and no part.
        MultipartFormBody body(QStringLiteral("Boundary-X"));
        // Built directly with a fixed boundary, so the expected bytes can be written out in full.
        body.addText(QStringLiteral("description"), QStringLiteral("Line one\r\nContent-Disposition: form-data; name=\"x\"\r\n\"quoted\""));
        QCOMPARE(body.finished(), QByteArray("--Boundary-X\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n"
                                             "Line one\r\nContent-Disposition: form-data; name=\"x\"\r\n\"quoted\"\r\n"
                                             "--Boundary-X--\r\n"));
        // The Content-Type names the same boundary the body uses; boundaryOf reads it back from
        // there.
        QCOMPARE(body.contentType(), QByteArray("multipart/form-data; boundary=Boundary-X"));
    }

    void updateSendsOnlyWhatIsPresent()
    {
        FakeBackend backend;
        backend.setReply("PUT", kItemPath, FakeReply::json(200, oneItem()));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        KnowledgeBaseAPIService service(m_network, backend.baseURL());

        UpdateKnowledgeItemRequest nothing;
        nothing.itemId = kItemId;
        // The list is present but empty; like an absent field, it adds no part, so the body is
        // only the closing line.
        nothing.subUrls = QList<QString>(); // an empty list sends no part
        QVERIFY(TestTasks::run(service.updateKnowledgeItem(nothing)).succeeded());
        QCOMPARE(backend.lastRequest().method, QByteArray("PUT"));
        QCOMPARE(backend.lastRequest().path, kItemPath);
        QCOMPARE(backend.lastRequest().body, closing(boundaryOf(backend.lastRequest())));

        UpdateKnowledgeItemRequest all;
        all.itemId = kItemId;
        all.name = QStringLiteral("Docs");
        // An empty description is present and goes out as an empty part.
        all.description = QString();
        all.categoryName = QStringLiteral("Product");
        all.baseUrl = QStringLiteral("https://docs.example");
        all.discoverSubUrls = false;
        // Each sub-URL becomes its own part under the repeated name sub_urls, in list order.
        all.subUrls = QList<QString>{QStringLiteral("https://docs.example/a"), QStringLiteral("https://docs.example/b")};
        QVERIFY(TestTasks::run(service.updateKnowledgeItem(all)).succeeded());
        const QByteArray boundary = boundaryOf(backend.lastRequest());
        // Fixed order: name, description, category_name, base_url, discover_sub_urls, then the
        // sub_urls parts.
        QCOMPARE(backend.lastRequest().body,
                 textPart(boundary, "name", "Docs") + textPart(boundary, "description", "")
                     + textPart(boundary, "category_name", "Product") + textPart(boundary, "base_url", "https://docs.example")
                     + textPart(boundary, "discover_sub_urls", "false") + textPart(boundary, "sub_urls", "https://docs.example/a")
                     + textPart(boundary, "sub_urls", "https://docs.example/b") + closing(boundary));
    }

    void everyUploadHasItsOwnBoundary()
    {
        FakeBackend backend;
        backend.setReply("POST", QStringLiteral("/knowledge-base"), FakeReply::json(200, oneItem()));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        KnowledgeBaseAPIService service(m_network, backend.baseURL());
        QVERIFY(TestTasks::run(service.createKnowledgeItem(webItem())).succeeded());
        QVERIFY(TestTasks::run(service.createKnowledgeItem(webItem())).succeeded());
        QCOMPARE(backend.requests().size(), 2);
        // Two uploads from the same service still get different boundaries.
        QVERIFY(boundaryOf(backend.requests().at(0)) != boundaryOf(backend.requests().at(1)));
        // "Boundary-" (9 characters) plus a 36-character UUID.
        QCOMPARE(boundaryOf(backend.requests().at(1)).size(), 45);
    }

    void statuses_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<Result>("expected");
        // Builds a reply whose JSON body is an object with a single string "detail".
        const auto detail = [](int status, const char *text) {
            return FakeReply::json(status, QJsonObject{{QStringLiteral("detail"), QString::fromLatin1(text)}});
        };
        QTest::newRow("create 200") << "create" << FakeReply::json(200, oneItem()) << Result{};
        // Create accepts only 200; any other status gives the generic message "Client error
        // (status): Failed to create knowledge item".
        QTest::newRow("create 201") << "create" << FakeReply::json(201, oneItem())
                                    << Result{"APIError", "Client error (201): Failed to create knowledge item"};
        // A string detail becomes the error's description in place of the generic message.
        QTest::newRow("create 413 with detail") << "create" << detail(413, "The upload is larger than the limit of 25 MB")
                                                << Result{"APIError", "The upload is larger than the limit of 25 MB"};
        // A detail that is a list is not used; the generic message is given instead.
        QTest::newRow("create 422 with a list of details")
            << "create" << FakeReply::json(422, QByteArray(R"({"detail": [{"loc": ["body", "name"], "msg": "required"}]})"))
            << Result{"APIError", "Client error (422): Failed to create knowledge item"};
        // A 200 whose body does not decode as an item is a DecodingError, not an APIError.
        QTest::newRow("create 200 that is not an item")
            << "create" << FakeReply::json(200, QByteArray(R"({"id": "x"})"))
            << Result{"DecodingError", "Data corrupted at id: not a UUID"};
        // "*" accepts any description, since the text of a network failure is not fixed here.
        QTest::newRow("create dropped") << "create" << FakeReply::drop() << Result{"NetworkFailure", "*"};
        QTest::newRow("update 200") << "update" << FakeReply::json(200, oneItem()) << Result{};
        QTest::newRow("update 401 with detail") << "update" << detail(401, "Not authenticated") << Result{"APIError", "Not authenticated"};
        QTest::newRow("update 500 without body") << "update" << FakeReply::empty(500)
                                                 << Result{"APIError", "Client error (500): Failed to update knowledge item"};
        QTest::newRow("update 404 not JSON") << "update" << FakeReply::text(404, "gone")
                                             << Result{"APIError", "Client error (404): Failed to update knowledge item"};
        // Delete succeeds only on 204.
        QTest::newRow("delete 204") << "delete" << FakeReply::empty(204) << Result{};
        QTest::newRow("delete 200") << "delete" << FakeReply::json(200, QByteArray("{}"))
                                    << Result{"APIError", "Client error (200): Failed to delete knowledge item"};
        // Unlike create and update, delete ignores the detail and gives the generic message.
        QTest::newRow("delete 404 with detail") << "delete" << detail(404, "Knowledge item not found")
                                                << Result{"APIError", "Client error (404): Failed to delete knowledge item"};
        QTest::newRow("delete dropped") << "delete" << FakeReply::drop() << Result{"NetworkFailure", "*"};
    }

    void statuses()
    {
        QFETCH(QString, operation);
        QFETCH(FakeReply, reply);
        QFETCH(Result, expected);
        FakeBackend backend;
        // Every request gets the reply (Qt sends a request again once when its connection closes).
        backend.setHandler([reply](const RecordedRequest &) { return std::optional<FakeReply>(reply); });
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        // A value after refresh is set so that a renewal would show; refreshCount staying 0 shows
        // that even a 401 from update is not renewed.
        auth.setValueAfterRefresh(QStringLiteral("Bearer t2"));
        KnowledgeBaseAPIService service(m_network, backend.baseURL());

        Result result;
        if (operation == QLatin1String("create")) {
            result = resultOf(TestTasks::run(service.createKnowledgeItem(webItem())));
        } else if (operation == QLatin1String("update")) {
            UpdateKnowledgeItemRequest request;
            request.itemId = kItemId;
            request.name = QStringLiteral("Docs");
            result = resultOf(TestTasks::run(service.updateKnowledgeItem(request)));
        } else {
            result = resultOf(TestTasks::run(service.deleteKnowledgeItem(kItemId)));
            QCOMPARE(backend.lastRequest().method, QByteArray("DELETE"));
            QCOMPARE(backend.lastRequest().path, kItemPath);
            // Delete sends no body.
            QVERIFY(backend.lastRequest().body.isEmpty());
        }
        QCOMPARE(result.errorType, expected.errorType);
        if (expected.description != QLatin1String("*"))
            QCOMPARE(result.description, expected.description);
        // One exact status each: never renewed, never sent again by the client.
        if (!reply.dropConnection)
            QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(auth.refreshCount(), 0);
    }

    void listGoesThroughTheRequestCore()
    {
        FakeBackend backend;
        backend.setReply("GET", QStringLiteral("/knowledge-base"), FakeReply::json(200, apiFixture(QStringLiteral("knowledge_items.json"))));
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        KnowledgeBaseAPIService service(m_network, backend.baseURL());
        // The list call is a GET with limit and offset in the query.
        const auto outcome = TestTasks::run(service.fetchKnowledgeItems(100, 0));
        QVERIFY(outcome.succeeded());
        // The fixture holds four items.
        QCOMPARE(outcome.value->size(), 4);
        const RecordedRequest &sent = backend.lastRequest();
        // Limit comes before offset in the query.
        QCOMPARE(sent.query, QStringLiteral("limit=100&offset=0"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("User-Agent"), QByteArray("Verbalo-macOS/1.0"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer t1"));

        // The request core's rules: a 401 renews once and retries.
        backend.reset();
        // Queued without a method or path, these replies answer the next requests, whatever they
        // are.
        backend.enqueue(FakeReply::json(401, QByteArray("{}")));
        backend.enqueue(FakeReply::json(200, QByteArray("[]")));
        auth.setValueAfterRefresh(QStringLiteral("Bearer t2"));
        QVERIFY(TestTasks::run(service.fetchKnowledgeItems(100, 0)).succeeded());
        QCOMPARE(backend.requests().size(), 2);
        // The 401 led to one renewal and one retry, and the retry carried the renewed value.
        QCOMPARE(backend.lastRequest().header("Authorization"), QByteArray("Bearer t2"));
    }

    void signedOut()
    {
        FakeBackend backend;
        backend.setReply("POST", QStringLiteral("/knowledge-base"), FakeReply::json(401, QByteArray(R"({"detail": "Not authenticated"})")));
        backend.setReply("DELETE", kItemPath, FakeReply::empty(204));
        // No authorization value at all: the user is signed out.
        FakeAuthorizationSource auth(std::nullopt);
        KnowledgeBaseAPIService service(m_network, backend.baseURL());

        // The list call fails with this message before any request is sent.
        QCOMPARE(resultOf(TestTasks::run(service.fetchKnowledgeItems(100, 0))).description,
                 QStringLiteral("Authentication required or token expired"));
        QVERIFY(backend.requests().isEmpty());

        // The others are sent without "Authorization"; the backend's answer decides.
        QCOMPARE(resultOf(TestTasks::run(service.createKnowledgeItem(webItem()))).description, QStringLiteral("Not authenticated"));
        // Create is still sent, just without the header, and its 401 detail is what the caller
        // sees.
        QVERIFY(!backend.lastRequest().hasHeader("Authorization"));
        // Delete is sent the same way and succeeds on the backend's 204.
        QVERIFY(TestTasks::run(service.deleteKnowledgeItem(kItemId)).succeeded());
        QVERIFY(!backend.lastRequest().hasHeader("Authorization"));
    }

    void invalidBaseAddressNamesThePathAlone()
    {
        FakeAuthorizationSource auth(QStringLiteral("Bearer t1"));
        // The space makes the base address invalid, so no request can be built.
        KnowledgeBaseAPIService service(m_network, QStringLiteral("http://exa mple.com"));
        QCOMPARE(resultOf(TestTasks::run(service.fetchKnowledgeItems(100, 0))).description,
                 QStringLiteral("Invalid URL: /knowledge-base?limit=100&offset=0"));
        QCOMPARE(resultOf(TestTasks::run(service.createKnowledgeItem(webItem()))).description,
                 QStringLiteral("Invalid URL: /knowledge-base"));
        UpdateKnowledgeItemRequest update;
        update.itemId = kItemId;
        // Update and delete name the item path with its upper-case id.
        QCOMPARE(resultOf(TestTasks::run(service.updateKnowledgeItem(update))).description, QStringLiteral("Invalid URL: ") + kItemPath);
        QCOMPARE(resultOf(TestTasks::run(service.deleteKnowledgeItem(kItemId))).description, QStringLiteral("Invalid URL: ") + kItemPath);
    }
};

QTEST_GUILESS_MAIN(KnowledgeClientTest)
#include "tst_knowledge_client.moc"
