#include "support/child_processes.h"
#include "support/expectations.h"
#include "support/knowledge_requests.h"
#include "support/page_server.h"
#include "support/raw_connection.h"
#include "support/stalled_reader.h"
#include "support/test_backend.h"
#include "support/test_pdf.h"

#include "documents/extracted_document.h"
#include "documents/page_fetcher.h"
#include "documents/reading_queue.h"
#include "http/connection_limits.h"
#include "knowledge/knowledge_form.h"
#include "knowledge/waiting_checks.h"
#include "meetings/live_meeting_options.h"
#include "speech_models/company_texts.h"
#include "speech_models/domain_language_model.h"
#include "storage/database.h"
#include "upload_sizes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <csignal>

#include <unistd.h>

namespace {

constexpr int kIndexingWaitMs = 10'000;
constexpr qint64 kQuotaBytes = 1024 * 1024;
constexpr auto textFile = &KnowledgeRequests::fileItem;

// The child readers of this process (the backend runs in it) that are reading a document now.
int documentReaders()
{
    int readers = 0;
    const QString parent = QString::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        // The fields after the command name, in parentheses: the state, then the parent.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == parent.toLatin1() && fields.at(0) != "Z"
            && command.readAll().split('\0').contains("--read-document"))
            ++readers;
    }
    return readers;
}

MultipartBody webAddress(const QString &name, const QUrl &address, bool discover)
{
    MultipartBody body;
    body.text(QStringLiteral("name"), name)
        .text(QStringLiteral("type"), QStringLiteral("url"))
        .text(QStringLiteral("base_url"), address.toString())
        .text(QStringLiteral("discover_sub_urls"), discover ? QStringLiteral("true") : QStringLiteral("false"));
    return body;
}

// Every key of a knowledge item and its type, as the app's strict reader wants them.
void expectItemShape(const QJsonObject &item)
{
    QVERIFY(!QUuid::fromString(jsonText(item, "id")).isNull());
    QVERIFY(!QUuid::fromString(jsonText(item, "company_id")).isNull());
    QVERIFY(!jsonText(item, "name").isEmpty());
    QVERIFY(QStringList({QStringLiteral("url"), QStringLiteral("file")}).contains(jsonText(item, "type")));
    QVERIFY(QStringList({QStringLiteral("user_uploaded"), QStringLiteral("platform_generated"),
                         QStringLiteral("initial_sales_playbook")})
                .contains(jsonText(item, "knowledge_source")));
    const QJsonValue creator = item.value(QLatin1String("created_by"));
    QVERIFY(creator == QJsonValue(QStringLiteral("platform"))
            || (!jsonText(creator, "id").isEmpty() && !jsonText(creator, "email").isEmpty()));
    QVERIFY(isWireTimestamp(jsonText(item, "created_at")));
    QVERIFY(item.value(QLatin1String("discover_sub_urls")).isBool());
    QCOMPARE(item.value(QLatin1String("context_files")), QJsonValue(QJsonArray()));
    for (const char *optional : {"description", "category_name", "file_path", "base_url"})
        QVERIFY(!item.contains(QLatin1String(optional)) || item.value(QLatin1String(optional)).isString());
    QVERIFY(!item.contains(QLatin1String("sub_urls")) || item.value(QLatin1String("sub_urls")).isArray());
}

// The item without what becomes of its text, which indexing changes a moment after a reply.
QJsonObject withoutIndexing(QJsonObject item)
{
    item.remove(QStringLiteral("indexing_status"));
    item.remove(QStringLiteral("indexing_note"));
    return item;
}

QString indexingOf(const KnowledgeRequests &requests, const QString &name)
{
    return jsonText(requests.itemNamed(name), "indexing_status");
}

// An item "Pump manual" of the caller's company with a large text's worth of passages (100,000,
// written straight into the file); an empty object when it could not be made.
QJsonObject largeItem(const KnowledgeRequests &requests, const Database &data)
{
    if (requests
            .create(
                textFile(QStringLiteral("Pump manual"), "pump.txt", "The glacier pump is serviced every ninety days."))
            .status
        != 200)
        return {};
    if (!QTest::qWaitFor(
            [&] { return indexingOf(requests, QStringLiteral("Pump manual")) == QLatin1String("indexed"); },
            kIndexingWaitMs))
        return {};
    const QJsonObject item = requests.itemNamed(QStringLiteral("Pump manual"));
    data.run(
        QStringLiteral("INSERT INTO search_passages (company_id, knowledge_item_id, position, source, section, body) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                       "SELECT company_id, knowledge_item_id, position + i, source, section, body || ' Copy ' || i "
                       "FROM search_passages, n WHERE knowledge_item_id = ?"),
        {jsonText(item, "id")});
    return item;
}

int passagesOf(const Database &data, const QString &itemId)
{
    QSqlQuery query =
        data.run(QStringLiteral("SELECT COUNT(*) FROM search_passages WHERE knowledge_item_id = ?"), {itemId});
    return query.next() ? query.value(0).toInt() : -1;
}

// A user of a company of their own, beside the two demo companies.
KnowledgeRequests thirdCompany(TestBackend &backend)
{
    const auto newcomer = backend.signIn().signIn(QStringLiteral("kai.nakamura@tailspin-toys.example"));
    const HttpReply registered = backend.http().post(
        QStringLiteral("/onboarding/register-company"),
        QJsonObject{{QStringLiteral("company_name"), QStringLiteral("Tailspin Toys")}}, newcomer.accessToken);
    if (registered.status != 200)
        qFatal("the third company was not registered: %d", registered.status);
    return KnowledgeRequests(backend.http(), newcomer.accessToken);
}

// A small PDF file uploaded by the user with the token, on a connection of its own that waits for
// its reply.
std::unique_ptr<RawConnection> uploadPdf(TestBackend &backend, const QString &token)
{
    const MultipartBody form =
        textFile(QStringLiteral("Freight"), "freight.pdf", testPdf({{QStringLiteral("Freight rates")}}));
    auto connection = std::make_unique<RawConnection>(backend.port());
    connection->send(rawRequest(backend.port(), "POST", "/knowledge-base", token, form.contentType(), form.finish()));
    return connection;
}

// On a backend with a stalled reader of that kind: two uploads of a PDF file by one demo company,
// whose checks take both places, then one by the other, for which the first check gives way. In
// that order; none when the first two were not checked at once.
std::vector<std::unique_ptr<RawConnection>> uploadsWhereOneGivesWay(TestBackend &backend, Stall stall = Stall::Waiting)
{
    const QString northwind = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
    const QString globex = backend.signIn().signIn(TestBackend::kEnterpriseAdmin).accessToken;
    std::vector<std::unique_ptr<RawConnection>> uploads;
    uploads.push_back(uploadPdf(backend, northwind));
    uploads.push_back(uploadPdf(backend, northwind));
    if (!QTest::qWaitFor([stall] { return stalledReadersRunning(stall) == 2; }))
        return {};
    uploads.push_back(uploadPdf(backend, globex));
    return uploads;
}

// How many of the items named are still pending.
int pendingAmong(const KnowledgeRequests &requests, const QStringList &names)
{
    int pending = 0;
    for (const QString &name : names)
        pending += indexingOf(requests, name) == QLatin1String("pending") ? 1 : 0;
    return pending;
}

} // namespace

// The company's knowledge items: listing, multipart uploads of files and web addresses,
// changes, deletion, the text indexed from them and the limits and errors of each call.
class TestBackendKnowledge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoCompaniesStartWithTheirOwnItems()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto globex = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        const KnowledgeRequests northwind(backend.http(), admin.accessToken);

        const HttpReply reply = northwind.list();
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonTexts(reply.array(), "name"),
                 QStringList({QStringLiteral("Pricing sheet 2025"), QStringLiteral("Implementation guide"),
                              QStringLiteral("Security and compliance FAQ"),
                              QStringLiteral("Northwind Pulse product overview")}));
        for (const QJsonValue &item : reply.array())
            expectItemShape(item.toObject());
        const QJsonObject pricing = reply.array().first().toObject();
        QCOMPARE(jsonText(pricing.value(QLatin1String("created_by")), "email"),
                 QString::fromLatin1(TestBackend::kAdmin));
        QCOMPARE(jsonText(reply.array().at(1), "base_url"),
                 QStringLiteral("https://docs.northwind-analytics.example/implementation"));
        QCOMPARE(reply.array().at(2).toObject().value(QLatin1String("created_by")),
                 QJsonValue(QStringLiteral("platform")));

        QCOMPARE(jsonTexts(northwind.list(QStringLiteral("?limit=2&offset=1")).array(), "name"),
                 QStringList({QStringLiteral("Implementation guide"), QStringLiteral("Security and compliance FAQ")}));
        QCOMPARE(jsonTexts(KnowledgeRequests(backend.http(), globex.accessToken).list().array(), "name"),
                 QStringList({QStringLiteral("FloorView pricing and renewal guide"),
                              QStringLiteral("FloorView product overview")}));
    }

    void listQueryIsChecked()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        expectValidationError(requests.list(QStringLiteral("?limit=0")), QStringLiteral("greater_than_equal"),
                              QStringLiteral("query,limit"));
        expectValidationError(requests.list(QStringLiteral("?offset=x")), QStringLiteral("int_parsing"),
                              QStringLiteral("query,offset"));
        QCOMPARE(backend.http().get(QStringLiteral("/knowledge-base")).status, 401);
    }

    void aTextFileIsAddedAndItsTextAnswersQuestions()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        MultipartBody body =
            textFile(QStringLiteral("Partner programme"), "../../partners.md",
                     "# Partner programme\n\nResellers earn a **22 % margin** on the first-year licence.\n");
        body.text(QStringLiteral("description"), QStringLiteral("Margins for resellers"));

        const HttpReply created = requests.create(body);
        QCOMPARE(created.status, 200);
        const QJsonObject item = created.object();
        expectItemShape(item);
        QCOMPARE(jsonText(item, "name"), QStringLiteral("Partner programme"));
        QCOMPARE(jsonText(item, "type"), QStringLiteral("file"));
        QCOMPARE(jsonText(item, "knowledge_source"), QStringLiteral("user_uploaded"));
        QCOMPARE(jsonText(item, "description"), QStringLiteral("Margins for resellers"));
        QCOMPARE(jsonText(item, "file_path"), QStringLiteral("../../partners.md"));
        QCOMPARE(jsonText(item.value(QLatin1String("created_by")), "email"), QString::fromLatin1(TestBackend::kAdmin));
        QVERIFY(!item.contains(QLatin1String("last_modified_by")));
        QCOMPARE(jsonText(item, "indexing_status"), QStringLiteral("pending"));
        QCOMPARE(withoutIndexing(requests.list().array().first().toObject()), withoutIndexing(item));

        QTRY_VERIFY_WITH_TIMEOUT(
            requests.answer(QStringLiteral("What margin do resellers earn?")).contains(QLatin1String("22 % margin")),
            kIndexingWaitMs);
        QVERIFY(requests.answer(QStringLiteral("What margin do resellers earn?"))
                    .contains(QLatin1String("**Partner programme**")));
        QCOMPARE(indexingOf(requests, QStringLiteral("Partner programme")), QStringLiteral("indexed"));
    }

    void aPdfIsReadAndFound()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        const QByteArray pdf = testPdf({{QStringLiteral("Warranty terms")},
                                        {QStringLiteral("Hardware gateways carry a warranty of thirty-six"),
                                         QStringLiteral("months from delivery.")}});
        const HttpReply created = requests.create(textFile(QStringLiteral("Warranty"), "warranty.pdf", pdf));
        QCOMPARE(created.status, 200);
        QCOMPARE(jsonText(created.object(), "file_path"), QStringLiteral("warranty.pdf"));

        const QString question = QStringLiteral("How long is the warranty on hardware gateways?");
        QTRY_VERIFY_WITH_TIMEOUT(requests.answer(question).contains(QLatin1String("thirty-six months from delivery")),
                                 kIndexingWaitMs);
        QVERIFY(requests.answer(question).contains(QStringLiteral("**Warranty** · Page 2")));
    }

    // A document that yields no text (a scanned PDF) is recorded as failed, saying so, not as indexed.
    void aDocumentWithoutTextIsRecordedAsFailed_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("pdf of scanned pages") << "scan.pdf" << testPdf({{}, {}});
        QTest::newRow("text file of blanks") << "blank.txt" << QByteArray(" \n\n\t\n");
    }

    void aDocumentWithoutTextIsRecordedAsFailed()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        TestBackend backend;
        const KnowledgeRequests requests(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        QCOMPARE(requests.create(textFile(QStringLiteral("Scan"), fileName.toUtf8(), content)).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(indexingOf(requests, QStringLiteral("Scan")), QStringLiteral("failed"),
                                  kIndexingWaitMs);
        QCOMPARE(jsonText(requests.itemNamed(QStringLiteral("Scan")), "indexing_note"),
                 QStringLiteral("No text was found in the document: a scanned page or an image holds none that can "
                                "be read"));
    }

    void aWebAddressIsFetchedWithItsLinkedPages()
    {
        TestBackend backend;
        PageServer pages;
        pages.serve(QStringLiteral("/docs"), "text/html; charset=utf-8",
                    "<html><head><title>Docs</title><script>var secret = 'tachyon';</script></head><body>"
                    "<nav><a href=\"/docs/retention\">Retention</a> <a href=\"/docs/missing\">Gone</a> "
                    "<a href=\"https://elsewhere.example/\">Elsewhere</a></nav>"
                    "<h1>Overview</h1><p>Dashboards refresh every fifteen minutes.</p></body></html>");
        pages.serve(QStringLiteral("/docs/retention"), "text/html",
                    "<title>Retention policy</title><p>Audit logs are retained for seven years.</p>");
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const KnowledgeRequests requests(backend.http(), admin.accessToken);

        const HttpReply created =
            requests.create(webAddress(QStringLiteral("Public docs"), pages.address(QStringLiteral("/docs")), true));
        QCOMPARE(created.status, 200);
        QCOMPARE(jsonText(created.object(), "type"), QStringLiteral("url"));
        QCOMPARE(jsonText(created.object(), "base_url"), pages.address(QStringLiteral("/docs")).toString());
        QCOMPARE(created.object().value(QLatin1String("discover_sub_urls")), QJsonValue(true));

        const QString question = QStringLiteral("How long are audit logs retained?");
        QTRY_VERIFY_WITH_TIMEOUT(requests.answer(question).contains(QLatin1String("retained for seven years")),
                                 kIndexingWaitMs);
        QVERIFY(requests.answer(question).contains(QLatin1String("Retention policy")));
        QVERIFY(requests.answer(QStringLiteral("How often do dashboards refresh?"))
                    .contains(QLatin1String("every fifteen minutes")));
        QVERIFY(!requests.answer(QStringLiteral("tachyon")).contains(QLatin1String("tachyon")));
        QCOMPARE(requests.itemNamed(QStringLiteral("Public docs")).value(QLatin1String("sub_urls")),
                 QJsonValue(QJsonArray({pages.address(QStringLiteral("/docs/retention")).toString(),
                                        pages.address(QStringLiteral("/docs/missing")).toString()})));
        QCOMPARE(pages.requests(QStringLiteral("/docs/missing")), 1);
    }

    // A web item may not lead the backend to a page that only this machine can reach.
    void aWebItemOnThisMachineIsRefused()
    {
        TestBackend backend([](BackendOptions &options) { options.allowPrivateFetchTargets = false; });
        PageServer pages;
        pages.serve(QStringLiteral("/admin"), "text/plain", "The loopback secret is periwinkle.");
        pages.redirect(QStringLiteral("/moved"), pages.address(QStringLiteral("/admin")).toEncoded());
        const KnowledgeRequests requests(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        QCOMPARE(requests.create(webAddress(QStringLiteral("Direct"), pages.address(QStringLiteral("/admin")), false))
                     .status,
                 200);
        QCOMPARE(
            requests.create(webAddress(QStringLiteral("Moved"), pages.address(QStringLiteral("/moved")), false)).status,
            200);
        QTRY_COMPARE_WITH_TIMEOUT(indexingOf(requests, QStringLiteral("Direct")), QStringLiteral("refused"),
                                  kIndexingWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(indexingOf(requests, QStringLiteral("Moved")), QStringLiteral("refused"),
                                  kIndexingWaitMs);
        QCOMPARE(pages.requests(QStringLiteral("/admin")) + pages.requests(QStringLiteral("/moved")), 0);
        // The note says that the address was refused, not that the page could not be fetched.
        for (const QString &name : {QStringLiteral("Direct"), QStringLiteral("Moved")}) {
            const QString note = jsonText(requests.itemNamed(name), "indexing_note");
            QVERIFY2(note.contains(QLatin1String("127.0.0.1 was refused")), qPrintable(note));
        }
        QVERIFY(!requests.answer(QStringLiteral("What is the loopback secret?")).contains(QLatin1String("periwinkle")));
    }

    // Removing something with many passages answers at once: its passages are removed behind
    // the reply, and nothing of them is found meanwhile (by the answers or the speech model).
    void removedPassagesGoBehindTheReply_data()
    {
        QTest::addColumn<bool>("wholeCompany");
        QTest::newRow("an item") << false;
        QTest::newRow("the company") << true;
    }

    void removedPassagesGoBehindTheReply()
    {
        QFETCH(bool, wholeCompany);
        TestBackend backend;
        const QString token = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
        const KnowledgeRequests requests(backend.http(), token);
        const Database data(backend.databaseFile());
        const QJsonObject item = largeItem(requests, data);
        QVERIFY(!item.isEmpty());
        const QString itemId = jsonText(item, "id");
        const QString companyId = jsonText(item, "company_id");
        const auto passagesLeft = [&] { return passagesOf(data, itemId); };

        const HttpReply removed =
            wholeCompany ? backend.http().remove(QStringLiteral("/settings/company"), token) : requests.remove(itemId);
        QCOMPARE(removed.status, 204);
        QVERIFY(passagesLeft() > 0); // answered before they are all gone
        QVERIFY(!CompanyTexts::read(data, companyId, DomainLanguageModel::kMaxCompanyCharacters)
                     .join(u' ')
                     .contains(QLatin1String("glacier")));
        if (!wholeCompany)
            QVERIFY(!requests.answer(QStringLiteral("How often is the glacier pump serviced?"))
                         .contains(QLatin1String("ninety")));
        QTRY_COMPARE_WITH_TIMEOUT(passagesLeft(), 0, kIndexingWaitMs);
    }

    // Removing the passages of a deleted company with a large text goes in short steps: another
    // company's meeting is made into notes on the same background thread while they are still
    // being removed.
    void anotherCompanysWorkIsServedWhileRemovedPassagesGo()
    {
        TestBackend backend;
        const QString token = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
        const Database data(backend.databaseFile());
        const QJsonObject item = largeItem(KnowledgeRequests(backend.http(), token), data);
        QVERIFY(!item.isEmpty());
        const KnowledgeRequests other(backend.http(),
                                      backend.signIn().signIn(TestBackend::kEnterpriseAdmin).accessToken);

        QCOMPARE(backend.http().remove(QStringLiteral("/settings/company"), token).status, 204);
        const QString meetingId = other.processMeetingSaying(
            QStringLiteral("Does the glacier pump need a service plan?"), backend.clock().now());
        QVERIFY(!meetingId.isEmpty());
        backend.clock().advance(LiveMeetingOptions::kDefaultProcessingDelaySeconds * 1000);
        const auto hasNotes = [&] {
            return !jsonText(backend.http().get(QStringLiteral("/meeting/") + meetingId, other.accessToken()).object(),
                             "meeting_notes")
                        .isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasNotes(), kIndexingWaitMs);
        QVERIFY2(passagesOf(data, jsonText(item, "id")) > 0, "the notes waited for the whole removal");
        QTRY_COMPARE_WITH_TIMEOUT(passagesOf(data, jsonText(item, "id")), 0, kIndexingWaitMs);
    }

    // A company's speech model reads its newest text first, whatever its items' identifiers: the
    // item written last (also by a new file for an old item) comes first, so the newest words
    // are in the model when the company's text is larger than the model reads.
    void theSpeechModelReadsTheTextWrittenLastFirst()
    {
        TestBackend backend;
        const KnowledgeRequests requests = thirdCompany(backend); // no meeting notes, read before knowledge
        // Items until the newest one's identifier sorts before an older one's.
        QStringList ids;
        QString newestWord;
        for (int index = 0; ids.size() < 2 || ids.constLast() == *std::max_element(ids.cbegin(), ids.cend()); ++index) {
            backend.clock().advance(1000);
            newestWord = QStringLiteral("zorblex%1").arg(QChar(u'a' + index));
            const QString name = QStringLiteral("Note %1").arg(index);
            const HttpReply created =
                requests.create(textFile(name, "note.txt", ("The " + newestWord + " ships in May.").toUtf8()));
            QCOMPARE(created.status, 200);
            QTRY_COMPARE_WITH_TIMEOUT(indexingOf(requests, name), QStringLiteral("indexed"), kIndexingWaitMs);
            ids.append(jsonText(created.object(), "id"));
            QVERIFY(index < 40);
        }
        const QString companyId = jsonText(requests.itemNamed(QStringLiteral("Note 0")), "company_id");
        const Database data(backend.databaseFile(), Database::Access::ReadOnly);
        const auto firstRead = [&] { return CompanyTexts::read(data, companyId, 1).join(u' '); };
        QVERIFY2(firstRead().contains(newestWord), qPrintable(firstRead()));

        backend.clock().advance(1000);
        QCOMPARE(requests.update(ids.constFirst(), MultipartBody().file("note.txt", "The quillfeather renews.")).status,
                 200);
        QTRY_COMPARE_WITH_TIMEOUT(indexingOf(requests, QStringLiteral("Note 0")), QStringLiteral("indexed"),
                                  kIndexingWaitMs);
        QVERIFY2(firstRead().contains(QLatin1String("quillfeather")), qPrintable(firstRead()));
    }

    void changesKeepAbsentFieldsAndClearEmptyOnes()
    {
        TestBackend backend;
        PageServer pages;
        pages.serve(QStringLiteral("/old"), "text/plain", "The old page talks about quokkas.");
        pages.serve(QStringLiteral("/new"), "text/plain", "The new page talks about wombats.");
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        MultipartBody create = webAddress(QStringLiteral("Animals"), pages.address(QStringLiteral("/old")), false);
        create.text(QStringLiteral("description"), QStringLiteral("About animals"));
        const QJsonObject item = requests.create(create).object();
        const QString id = jsonText(item, "id");
        QTRY_VERIFY_WITH_TIMEOUT(requests.answer(QStringLiteral("quokkas")).contains(QLatin1String("quokkas")),
                                 kIndexingWaitMs);

        // A rename by a colleague, with the id in upper case as the app writes it: the rest stays.
        MultipartBody rename;
        rename.text(QStringLiteral("name"), QStringLiteral("Marsupials"));
        const HttpReply renamed = KnowledgeRequests(backend.http(), colleague.accessToken).update(id.toUpper(), rename);
        QCOMPARE(renamed.status, 200);
        QCOMPARE(jsonText(renamed.object(), "name"), QStringLiteral("Marsupials"));
        QCOMPARE(jsonText(renamed.object(), "description"), QStringLiteral("About animals"));
        QCOMPARE(jsonText(renamed.object(), "base_url"), pages.address(QStringLiteral("/old")).toString());
        QCOMPARE(jsonText(renamed.object().value(QLatin1String("last_modified_by")), "email"),
                 QString::fromLatin1(TestBackend::kPlainUser));
        QVERIFY(isWireTimestamp(jsonText(renamed.object(), "last_modified_at")));
        QCOMPARE(jsonText(renamed.object(), "created_at"), jsonText(item, "created_at"));
        QVERIFY(requests.answer(QStringLiteral("quokkas")).contains(QLatin1String("**Marsupials**")));

        // An empty description clears it; a new address replaces what was indexed.
        MultipartBody change;
        change.text(QStringLiteral("name"), QStringLiteral("Marsupials"))
            .text(QStringLiteral("description"), QString())
            .text(QStringLiteral("base_url"), pages.address(QStringLiteral("/new")).toString())
            .text(QStringLiteral("discover_sub_urls"), QStringLiteral("false"));
        const HttpReply changed = requests.update(id, change);
        QCOMPARE(changed.status, 200);
        QVERIFY(!changed.object().contains(QLatin1String("description")));
        QCOMPARE(jsonText(changed.object(), "base_url"), pages.address(QStringLiteral("/new")).toString());
        QCOMPARE(requests.answer(QStringLiteral("quokkas")), requests.answer(QStringLiteral("zebras")));
        QTRY_VERIFY_WITH_TIMEOUT(requests.answer(QStringLiteral("wombats")).contains(QLatin1String("wombats")),
                                 kIndexingWaitMs);
        QCOMPARE(withoutIndexing(requests.itemNamed(QStringLiteral("Marsupials"))), withoutIndexing(changed.object()));
    }

    // A small file made to take hours to read is refused once its time is up, and says so; a
    // company's files are read one at a time, so another company's upload is read meanwhile.
    void aDocumentBeyondItsBudgetIsRefusedWithoutHoldingUpOthers()
    {
        constexpr int kTimeLimitMs = 4000;
        TestBackend backend([](BackendOptions &options) { options.documentReading.timeLimitMs = kTimeLimitMs; });
        const KnowledgeRequests northwind(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        const KnowledgeRequests globex(backend.http(),
                                       backend.signIn().signIn(TestBackend::kEnterpriseAdmin).accessToken);
        const QByteArray bomb = nestedFormPdf(6, 10); // 100,000 words on top of one another
        QVERIFY(bomb.size() < 4096);
        QCOMPARE(northwind.create(textFile(QStringLiteral("Bomb one"), "one.pdf", bomb)).status, 200);
        QCOMPARE(northwind.create(textFile(QStringLiteral("Bomb two"), "two.pdf", bomb)).status, 200);
        QElapsedTimer sinceUpload;
        sinceUpload.start();
        QCOMPARE(
            globex.create(textFile(QStringLiteral("Shifts"), "shifts.txt", "The night shift starts at ten.")).status,
            200);

        QTRY_VERIFY_WITH_TIMEOUT(
            globex.answer(QStringLiteral("When does the night shift start?")).contains(QLatin1String("starts at ten")),
            kTimeLimitMs);
        QVERIFY2(sinceUpload.elapsed() < kTimeLimitMs, qPrintable(QString::number(sinceUpload.elapsed())));
        QCOMPARE(indexingOf(northwind, QStringLiteral("Bomb one")), QStringLiteral("pending"));

        // Each bomb ends within its wall-clock backstop, however busy the machine.
        QTRY_COMPARE_WITH_TIMEOUT(indexingOf(northwind, QStringLiteral("Bomb two")), QStringLiteral("refused"),
                                  2 * kTimeLimitMs * DocumentReader::kWallClockFactor);
        const QJsonObject refused = northwind.itemNamed(QStringLiteral("Bomb one"));
        QCOMPARE(jsonText(refused, "indexing_status"), QStringLiteral("refused"));
        QCOMPARE(jsonText(refused, "indexing_note"),
                 QStringLiteral("The file could not be read within 4 seconds and 1024 MB; its text was not added"));
        QVERIFY(!northwind.answer(QStringLiteral("overlap")).contains(QLatin1String("overlap")));
    }

    // PDF files waiting for their check are held in memory: a company may have only a few
    // waiting, and they count against its quota before they are checked.
    void pdfFilesWaitingForTheirCheckAreBounded_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<qint64>("bodyBytesHeld"); // the server's bodies in flight
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const qint64 bodiesHeld = ConnectionLimits().maxBodyBytesInFlight;
        QTest::newRow("beyond the company's waiting checks")
            << WaitingChecks::kPerCompany << qint64(1024) << bodiesHeld << 503 << QStringLiteral("busy");
        QTest::newRow("beyond the quota with those waiting")
            << 1 << kQuotaBytes / 2 + 1 << bodiesHeld << 413 << QStringLiteral("quota_exceeded");
        QTest::newRow("beyond the bodies held with those waiting")
            << 1 << kQuotaBytes / 4 << kQuotaBytes / 4 * 3 / 2 << 503 << QStringLiteral("busy");
    }
    void pdfFilesWaitingForTheirCheckAreBounded()
    {
        QFETCH(int, waiting);
        QFETCH(qint64, fileBytes);
        QFETCH(qint64, bodyBytesHeld);
        QFETCH(int, status);
        QFETCH(QString, code);
        const QTemporaryDir programs;
        const std::unique_ptr<TestBackend> backend = backendWithStalledReader(programs, [&](BackendOptions &options) {
            options.uploadQuotaBytes = kQuotaBytes;
            options.limits.maxBodyBytesInFlight = bodyBytesHeld;
        });
        QVERIFY(backend);
        const QString token = backend->signIn().signIn(TestBackend::kAdmin).accessToken;
        QByteArray pdf = testPdf({{QStringLiteral("Freight rates")}});
        pdf += "%" + QByteArray(fileBytes - pdf.size() - 1, 'x');
        const MultipartBody form = textFile(QStringLiteral("Freight"), "freight.pdf", pdf);
        const QByteArray upload =
            rawRequest(backend->port(), "POST", "/knowledge-base", token, form.contentType(), form.finish());
        std::vector<std::unique_ptr<RawConnection>> uploads;
        for (int index = 0; index < waiting; ++index) {
            uploads.push_back(std::make_unique<RawConnection>(backend->port()));
            uploads.back()->send(upload);
        }
        for (const auto &pending : uploads)
            QVERIFY2(!pending->hasReceived(), "an upload waiting for its check was answered");

        const HttpReply refused = KnowledgeRequests(backend->http(), token).create(form);
        QCOMPARE(refused.status, status);
        QCOMPARE(jsonText(refused.object(), "code"), code);
    }

    // A PDF file's check stops when its client goes: no one waits for its reply, and nothing
    // of it is stored.
    void aCheckWhoseClientHasGoneStops()
    {
        const QTemporaryDir programs;
        const std::unique_ptr<TestBackend> backend = backendWithStalledReader(programs);
        QVERIFY(backend);
        const QString token = backend->signIn().signIn(TestBackend::kAdmin).accessToken;
        const MultipartBody form =
            textFile(QStringLiteral("Freight"), "freight.pdf", testPdf({{QStringLiteral("Freight rates")}}));
        QCOMPARE(stalledReadersRunning(), 0);
        {
            RawConnection leaving(backend->port());
            leaving.send(
                rawRequest(backend->port(), "POST", "/knowledge-base", token, form.contentType(), form.finish()));
            QTRY_COMPARE(stalledReadersRunning(), 1);
        }
        QTRY_COMPARE(stalledReadersRunning(), 0);
        QVERIFY(KnowledgeRequests(backend->http(), token).itemNamed(QStringLiteral("Freight")).isEmpty());
    }

    // A check that gave way and whose client has gone stops as any other: its paused child is
    // killed and waited for, and its place is not counted twice.
    void aPausedCheckWhoseClientHasGoneStops()
    {
        const QTemporaryDir programs;
        const std::unique_ptr<TestBackend> backend = backendWithStalledReader(programs);
        QVERIFY(backend);
        std::vector<std::unique_ptr<RawConnection>> uploads = uploadsWhereOneGivesWay(*backend);
        QCOMPARE(uploads.size(), std::size_t(3));
        QTRY_COMPARE(stalledReaders('T'), 1);
        QCOMPARE(stalledReadersRunning(), 3);

        uploads.front().reset(); // the client of the check that gave way goes
        QTRY_COMPARE(stalledReadersRunning(), 2);
        QCOMPARE(stalledReaders('T'), 0);
        QCOMPARE(stalledReaders('Z'), 0);
        // Its place was not given back twice: every place is still taken, so another check of the
        // first company waits, and one of its checks gives way to a third company's.
        const auto another = uploadPdf(*backend, backend->signIn().signIn(TestBackend::kAdmin).accessToken);
        const KnowledgeRequests tailspin = thirdCompany(*backend);
        const auto third = uploadPdf(*backend, tailspin.accessToken());
        QTRY_COMPARE(stalledReadersRunning(), 3);
        QTRY_COMPARE(stalledReaders('T'), 1);
    }

    // A check that gave way goes on once a place is free, and ends as any other: here at its
    // time limit, after the checks that took the places.
    void aCheckThatGaveWayGoesOnToItsEnd()
    {
        constexpr int kCheckLimitMs = 1000;
        const QTemporaryDir programs;
        const std::unique_ptr<TestBackend> backend = backendWithStalledReader(
            programs, [](BackendOptions &options) { options.documentReading.checkTimeLimitMs = kCheckLimitMs; },
            Stall::Spinning);
        QVERIFY(backend);
        const std::vector<std::unique_ptr<RawConnection>> uploads = uploadsWhereOneGivesWay(*backend, Stall::Spinning);
        QCOMPARE(uploads.size(), std::size_t(3));
        QTRY_COMPARE(stalledReaders('T', Stall::Spinning), 1);

        // Each ends at its time limit, the one that gave way too: two at once, then the third, each
        // within its wall-clock backstop however busy the machine.
        const int allEndedMs = 2 * kCheckLimitMs * DocumentReader::kWallClockFactor;
        for (const auto &upload : uploads) {
            const HttpReply refused = upload->readReply(allEndedMs);
            QCOMPARE(refused.status, 422);
            QVERIFY2(refused.body.contains("could not be opened within 1 seconds"), refused.body.constData());
        }
        QTRY_COMPARE(stalledReadersRunning(Stall::Spinning), 0);
        QCOMPARE(stalledReaders('Z', Stall::Spinning), 0);
    }

    // A PDF file's check has a time limit of its own, far below the reading's: a file that does
    // not open within it is refused, its upload answered at once with why. The limit is of the
    // processor time the check uses; a check that waits without running is ended once it has
    // taken several times that on the wall clock.
    void aCheckHasATimeLimitOfItsOwn_data()
    {
        QTest::addColumn<bool>("running"); // else it waits without running
        QTest::newRow("running") << true;
        QTest::newRow("waiting without running") << false;
    }
    void aCheckHasATimeLimitOfItsOwn()
    {
        QFETCH(bool, running);
        const Stall stall = running ? Stall::Spinning : Stall::Waiting;
        const QTemporaryDir programs;
        const std::unique_ptr<TestBackend> backend = backendWithStalledReader(
            programs, [](BackendOptions &options) { options.documentReading.checkTimeLimitMs = 1000; }, stall);
        QVERIFY(backend);
        const QString token = backend->signIn().signIn(TestBackend::kAdmin).accessToken;
        const auto upload = uploadPdf(*backend, token);
        const HttpReply refused = upload->readReply(1000 * DocumentReader::kWallClockFactor * 2);
        QCOMPARE(refused.status, 422);
        QVERIFY2(refused.body.contains("could not be opened within 1 seconds"), refused.body.constData());
        QCOMPARE(stalledReadersRunning(stall), 0);
        QVERIFY(KnowledgeRequests(backend->http(), token).itemNamed(QStringLiteral("Freight")).isEmpty());
    }

    // A check's limit counts the processor time the check uses, not the wall clock: a check that
    // gets no processor for twice its limit (its reader stopped, as on a machine too busy to run
    // it) is not refused for it, and the file is stored once the check has run. Wall time is the
    // point: the check may not be answered while it waits.
    void aCheckIsNotRefusedForTimeItCouldNotRun()
    {
        constexpr int kCheckLimitMs = 1000;
        const QTemporaryDir programs;
        const QString reader = starvedReader(programs);
        QVERIFY(!reader.isEmpty());
        TestBackend backend([reader](BackendOptions &options) {
            options.documentReading.program = reader;
            options.documentReading.checkTimeLimitMs = kCheckLimitMs;
        });
        const QString token = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
        const auto upload = uploadPdf(backend, token);
        QTRY_VERIFY(!starvedReaders().isEmpty() && starvedReaders().constFirst().state == 'T');

        QVERIFY2(!QTest::qWaitFor([&upload] { return upload->hasReceived(); }, 2 * kCheckLimitMs),
                 "the check was answered while it could not run");
        ::kill(pid_t(starvedReaders().constFirst().pid), SIGCONT);
        QCOMPARE(upload->readReply(kCheckLimitMs * DocumentReader::kWallClockFactor).status, 200);
        QCOMPARE(jsonText(KnowledgeRequests(backend.http(), token).itemNamed(QStringLiteral("Freight")), "name"),
                 QStringLiteral("Freight"));
    }

    // An upload waiting for its check beyond the idle time-out keeps its connection: the client
    // gets its reply, rather than a closed connection while the upload may still be stored.
    void aReplyStillBeingMadeOutlastsTheIdleTimeOut()
    {
        const QTemporaryDir programs;
        const std::unique_ptr<TestBackend> backend = backendWithStalledReader(programs);
        QVERIFY(backend);
        const QString token = backend->signIn().signIn(TestBackend::kAdmin).accessToken;
        const MultipartBody form =
            textFile(QStringLiteral("Freight"), "freight.pdf", testPdf({{QStringLiteral("Freight rates")}}));
        RawConnection waiting(backend->port());
        waiting.send(rawRequest(backend->port(), "POST", "/knowledge-base", token, form.contentType(), form.finish()));
        QTRY_COMPARE(stalledReadersRunning(), 1);
        backend->letTimePass(ConnectionLimits().idleTimeoutMs + 1);
        QVERIFY2(waiting.isConnected(), "the connection was closed while its reply was being made");
        QCOMPARE(stalledReadersRunning(), 1);
    }

    // A check that runs long gives way to a company with none running: while two companies' files
    // that each take long to open hold every reader, a third company's small file is checked at
    // once (one of the long checks is paused meanwhile), and the long ones go on to their end.
    void aLongCheckGivesWayToAnotherCompanys()
    {
        TestBackend backend;
        const QString northwind = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
        const QString globex = backend.signIn().signIn(TestBackend::kEnterpriseAdmin).accessToken;
        const KnowledgeRequests tailspin = thirdCompany(backend);
        // A cross-reference table of 16 M entries: opening it takes long, within the memory budget.
        const MultipartBody slow = textFile(QStringLiteral("Claims"), "claims.pdf", claimedEntriesPdf(16'777'216));
        std::vector<std::unique_ptr<RawConnection>> slowUploads;
        for (const QString &token : {northwind, northwind, globex, globex}) {
            slowUploads.push_back(std::make_unique<RawConnection>(backend.port()));
            slowUploads.back()->send(
                rawRequest(backend.port(), "POST", "/knowledge-base", token, slow.contentType(), slow.finish()));
        }
        QTRY_VERIFY(documentReadersAlive() >= ReadingQueue::kReaders);

        const HttpReply small = tailspin.create(
            textFile(QStringLiteral("Rates"), "rates.pdf", testPdf({{QStringLiteral("Freight rates")}})));
        QCOMPARE(small.status, 200);
        for (const auto &upload : slowUploads)
            QVERIFY2(!upload->hasReceived(), "the small file's check waited for a long one to end");
        // Each check takes at most its wall-clock backstop and one always runs, so all have ended
        // within the backstops of them all, however busy the machine.
        const int allChecksEnded =
            DocumentReader::kDefaultCheckTimeLimitMs * DocumentReader::kWallClockFactor * int(slowUploads.size());
        for (const auto &upload : slowUploads)
            QCOMPARE(upload->readReply(allChecksEnded).status, 200);
    }

    // Companies take turns at the readers: one company's documents that each take far longer than
    // the test hold no more than its share of the readers, so another company's document is read
    // meanwhile. Had they no share, the first documents would hold every reader and it would wait.
    // (One such company: as many as there are readers would rightly hold them all.)
    void companiesTakeTurnsAtReading()
    {
        TestBackend backend([](BackendOptions &options) { options.documentReading.timeLimitMs = 600'000; });
        const KnowledgeRequests northwind(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        const KnowledgeRequests globex(backend.http(),
                                       backend.signIn().signIn(TestBackend::kEnterpriseAdmin).accessToken);
        const QByteArray bomb = nestedFormPdf(7, 10); // hours of reading: none ends in the test
        QStringList bombs;
        for (int index = 0; index < ReadingQueue::kReaders; ++index) {
            bombs.append(QStringLiteral("Bomb %1").arg(index));
            QCOMPARE(northwind.create(textFile(bombs.constLast(), "bomb.pdf", bomb)).status, 200);
        }
        QCOMPARE(
            globex.create(textFile(QStringLiteral("Shifts"), "shifts.txt", "The night shift starts at ten.")).status,
            200);

        QTRY_COMPARE_WITH_TIMEOUT(indexingOf(globex, QStringLiteral("Shifts")), QStringLiteral("indexed"),
                                  kIndexingWaitMs);
        QCOMPARE(pendingAmong(northwind, bombs), bombs.size());
    }

    // Companies take turns at fetching pages too: one company's pages that never come hold no
    // more than its share of the fetches, and another company's page is fetched meanwhile.
    void companiesTakeTurnsAtFetching()
    {
        TestBackend backend;
        QTcpServer silent; // accepts connections and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        PageServer pages;
        pages.serve(QStringLiteral("/hours"), "text/plain", "The warehouse opens at six.");
        const KnowledgeRequests northwind(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        const KnowledgeRequests globex(backend.http(),
                                       backend.signIn().signIn(TestBackend::kEnterpriseAdmin).accessToken);
        QStringList silentItems;
        for (int index = 0; index < PageFetcher::kMaximumConcurrentFetches; ++index) {
            silentItems.append(QStringLiteral("Silent %1").arg(index));
            const QUrl address(QStringLiteral("http://127.0.0.1:%1/%2").arg(silent.serverPort()).arg(index));
            QCOMPARE(northwind.create(webAddress(silentItems.constLast(), address, false)).status, 200);
        }
        QCOMPARE(
            globex.create(webAddress(QStringLiteral("Hours"), pages.address(QStringLiteral("/hours")), false)).status,
            200);

        QTRY_COMPARE_WITH_TIMEOUT(indexingOf(globex, QStringLiteral("Hours")), QStringLiteral("indexed"),
                                  kIndexingWaitMs);
        QCOMPARE(pendingAmong(northwind, silentItems), silentItems.size());
    }

    // A PDF is opened to check it in a child reader as well: while a small one that claims 33.5
    // million objects is checked, its upload waits for the check and other clients are answered.
    void aPdfIsCheckedBesideOtherRequests()
    {
        TestBackend backend([](BackendOptions &options) {
            options.documentReading.timeLimitMs = 60'000;
            options.documentReading.checkTimeLimitMs = 60'000;
        });
        const QString token = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
        const MultipartBody form = textFile(QStringLiteral("Claims"), "claims.pdf", claimedEntriesPdf(33'554'432));
        RawConnection uploader(backend.port());
        uploader.send(rawRequest(backend.port(), "POST", "/knowledge-base", token, form.contentType(), form.finish()));
        RawConnection other(backend.port());
        other.send(rawRequest(backend.port(), "GET", "/knowledge-base", token));

        QCOMPARE(other.readReply().status, 200);
        QVERIFY(!uploader.hasReceived());
    }

    // A file of exactly the limit is taken (and one byte more is not: refusedUploadsSayWhy).
    void aFileOfTheLimitIsTaken()
    {
        TestBackend backend;
        const KnowledgeRequests requests(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        const HttpReply created = requests.create(textFile(
            QStringLiteral("Limit"), "limit.txt",
            QByteArray("Freight is booked a week ahead. ").repeated(UploadSizes::kMaximumKnowledgeFileBytes / 32)));
        QCOMPARE(created.status, 200);
    }

    // A company keeps at most its quota of uploaded files, read or waiting to be read; a
    // deleted item gives its room back.
    void uploadsBeyondTheQuotaAreRefused()
    {
        TestBackend backend([](BackendOptions &options) { options.uploadQuotaBytes = 4 * UploadSizes::kMegabyte; });
        const KnowledgeRequests requests(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        const KnowledgeRequests globex(backend.http(),
                                       backend.signIn().signIn(TestBackend::kEnterpriseAdmin).accessToken);
        const QByteArray text = QByteArray("Freight is booked a week ahead. ").repeated(1'000'000 / 32);
        QStringList ids;
        for (int index = 0; index < 4; ++index) {
            const HttpReply created = requests.create(textFile(QStringLiteral("Freight %1").arg(index), "f.txt", text));
            QCOMPARE(created.status, 200);
            ids.append(jsonText(created.object(), "id"));
        }
        const QStringList before = jsonTexts(requests.list().array(), "name");

        const HttpReply refused = requests.create(textFile(QStringLiteral("Freight 4"), "f.txt", text));
        QCOMPARE(refused.status, 413);
        // Sizes in the one unit of the app and the backend: a megabyte of 1,000,000 bytes.
        QCOMPARE(jsonText(refused.object(), "detail"),
                 QStringLiteral("The company's uploaded files would pass its quota of 4 MB: it keeps 4 MB, and this "
                                "file is 1 MB. Delete items it no longer needs to make room."));
        QCOMPARE(jsonTexts(requests.list().array(), "name"), before);
        // A new file for an item takes the place of its old one; another company has its own quota.
        QCOMPARE(requests.update(ids.constFirst(), MultipartBody().file("f2.txt", text)).status, 200);
        QCOMPARE(requests.update(ids.constFirst(), MultipartBody().file("f3.txt", text + text)).status, 413);
        QCOMPARE(globex.create(textFile(QStringLiteral("Freight"), "f.txt", text)).status, 200);

        QCOMPARE(requests.remove(ids.constLast()).status, 204);
        QCOMPARE(requests.create(textFile(QStringLiteral("Freight 4"), "f.txt", text)).status, 200);
    }

    // A file waits for its reading as a file of the data directory, not in memory or in the
    // database, also across a restart, and is gone once its text is indexed.
    void aWaitingUploadIsAFileUntilRead()
    {
        constexpr int kTimeLimitMs = 3000;
        TestBackend backend([](BackendOptions &options) { options.documentReading.timeLimitMs = kTimeLimitMs; });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QByteArray bomb = nestedFormPdf(7, 10);
        const QByteArray text = "The loading dock closes at nine.";
        QCOMPARE(KnowledgeRequests(backend.http(), admin.accessToken)
                     .create(textFile(QStringLiteral("Bomb"), "bomb.pdf", bomb))
                     .status,
                 200);
        QCOMPARE(KnowledgeRequests(backend.http(), admin.accessToken)
                     .create(textFile(QStringLiteral("Dock"), "dock.txt", text))
                     .status,
                 200);
        const QDir uploads(backend.dataDirectory() + QStringLiteral("/uploads"));
        const auto waiting = [&uploads, &text] {
            QList<QByteArray> contents;
            for (const QString &name : uploads.entryList(QDir::Files)) {
                QFile file(uploads.filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    contents.append(file.readAll());
            }
            return contents.contains(text);
        };
        QVERIFY(waiting());

        backend.restart();
        QVERIFY(waiting());
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        QTRY_VERIFY_WITH_TIMEOUT(
            requests.answer(QStringLiteral("When does the loading dock close?")).contains(QLatin1String("at nine")),
            kTimeLimitMs * DocumentReader::kWallClockFactor + kIndexingWaitMs);
        QTRY_VERIFY(!waiting());
    }

    // The file an item no longer has (deleted, or replaced by a newer upload) is removed with the
    // request, while the company's reading turn is still taken, and never read.
    void aStaleOrDeletedFileIsRemovedAtOnce()
    {
        constexpr int kTimeLimitMs = 3000;
        TestBackend backend([](BackendOptions &options) { options.documentReading.timeLimitMs = kTimeLimitMs; });
        const KnowledgeRequests requests(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        QCOMPARE(requests.create(textFile(QStringLiteral("Bomb"), "bomb.pdf", nestedFormPdf(7, 10))).status, 200);
        const HttpReply replaced = requests.create(textFile(QStringLiteral("Dock"), "dock.txt", "Closes at nine."));
        const HttpReply deleted = requests.create(textFile(QStringLiteral("Gate"), "gate.txt", "Opens at six."));
        QCOMPARE(replaced.status, 200);
        QCOMPARE(deleted.status, 200);
        const QString replacedId = jsonText(replaced.object(), "id");
        const QString deletedId = jsonText(deleted.object(), "id");
        QCOMPARE(requests.update(replacedId, MultipartBody().file("dock.txt", "Closes at ten.")).status, 200);
        QCOMPARE(requests.remove(deletedId).status, 204);

        const QDir uploads(backend.dataDirectory() + QStringLiteral("/uploads"));
        QCOMPARE(uploads.entryList({replacedId + QStringLiteral(".*")}, QDir::Files).size(), 1);
        QCOMPARE(uploads.entryList({deletedId + QStringLiteral(".*")}, QDir::Files).size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            requests.answer(QStringLiteral("When does the dock close?")).contains(QLatin1String("at ten")),
            kTimeLimitMs * DocumentReader::kWallClockFactor + kIndexingWaitMs);
    }

    // A file the item no longer has (deleted, or replaced by another) stops being read: a
    // document made to take far longer than the test to read gives its reader to the company's
    // next document as soon as it is gone, and nothing of it is indexed.
    void aFileNoLongerHeldStopsBeingRead_data()
    {
        QTest::addColumn<bool>("replaced"); // else deleted
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced") << true;
    }

    void aFileNoLongerHeldStopsBeingRead()
    {
        QFETCH(bool, replaced);
        TestBackend backend([](BackendOptions &options) { options.documentReading.timeLimitMs = 3'600'000; });
        const KnowledgeRequests requests(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        const HttpReply bomb = requests.create(textFile(QStringLiteral("Bomb"), "bomb.pdf", nestedFormPdf(7, 10)));
        QCOMPARE(bomb.status, 200);
        QCOMPARE(documentReaders(), 1);
        const QString bombId = jsonText(bomb.object(), "id");
        const QByteArray dock = "The loading dock closes at ten.";
        if (replaced) {
            QCOMPARE(requests.update(bombId, MultipartBody().file("dock.txt", dock)).status, 200);
        } else {
            QCOMPARE(requests.remove(bombId).status, 204);
            QCOMPARE(requests.create(textFile(QStringLiteral("Dock"), "dock.txt", dock)).status, 200);
        }

        QTRY_VERIFY_WITH_TIMEOUT(
            requests.answer(QStringLiteral("When does the loading dock close?")).contains(QLatin1String("at ten")),
            kIndexingWaitMs);
        QTRY_COMPARE(documentReaders(), 0);
        if (replaced)
            QCOMPARE(indexingOf(requests, QStringLiteral("Bomb")), QStringLiteral("indexed"));
        QVERIFY(!requests.answer(QStringLiteral("overlap")).contains(QLatin1String("overlap")));
    }

    // On a disk short of room a write is refused with 507 and changes nothing.
    void aWriteOnAFullDiskIsRefused()
    {
        TestBackend backend(
            [](BackendOptions &options) { options.freeDiskBytes = std::numeric_limits<qint64>::max() / 2; });
        const KnowledgeRequests requests(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        const QStringList before = jsonTexts(requests.list().array(), "name");
        const HttpReply refused = requests.create(textFile(QStringLiteral("Dock"), "dock.txt", "Closes at nine."));
        QCOMPARE(refused.status, 507);
        QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("insufficient_storage"));
        QCOMPARE(jsonTexts(requests.list().array(), "name"), before);
        QVERIFY(QDir(backend.dataDirectory() + QStringLiteral("/uploads")).entryList(QDir::Files).isEmpty());
    }

    // Started again on a disk still too full, the backend serves what it has and refuses every
    // write, a file's or a form's, with 507; what it holds stays as it was.
    void aRestartOnAFullDiskOnlyReads()
    {
        bool diskFull = false;
        TestBackend backend([&diskFull](BackendOptions &options) {
            if (diskFull)
                options.freeDiskBytes = std::numeric_limits<qint64>::max() / 2;
        });
        const QString token = backend.signIn().signIn(TestBackend::kAdmin).accessToken;
        QCOMPARE(KnowledgeRequests(backend.http(), token)
                     .create(textFile(QStringLiteral("Dock"), "dock.txt", "Closes at nine."))
                     .status,
                 200);
        const QStringList items = jsonTexts(KnowledgeRequests(backend.http(), token).list().array(), "name");
        const HttpReply meetings = backend.http().get(QStringLiteral("/meeting/user"), token);
        QCOMPARE(meetings.status, 200);

        diskFull = true;
        backend.restart();
        const KnowledgeRequests requests(backend.http(), token);
        QCOMPARE(jsonTexts(requests.list().array(), "name"), items);
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/user"), token).body, meetings.body);
        const HttpReply refusedFile = requests.create(textFile(QStringLiteral("Gate"), "gate.txt", "Opens at six."));
        const HttpReply refusedForm = backend.http().post(
            QStringLiteral("/meeting/live"),
            {{QStringLiteral("started_datetime_utc"), QStringLiteral("2026-01-05T09:00:00Z")},
             {QStringLiteral("meeting_application"), QStringLiteral("zoom")}},
            token);
        for (const HttpReply &refused : {refusedFile, refusedForm}) {
            QCOMPARE(refused.status, 507);
            QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("insufficient_storage"));
        }
        QCOMPARE(jsonTexts(requests.list().array(), "name"), items);
        QCOMPARE(backend.http().get(QStringLiteral("/meeting/user"), token).body, meetings.body);
    }

    // A start on a full disk only reads until the disk has room again: then, without another
    // start, the next refresh and sign-in are served and the app's writes go in.
    void aStartOnAFullDiskWritesOnceThereIsRoom()
    {
        constexpr qint64 kPlenty = std::numeric_limits<qint64>::max() / 2;
        qint64 room = kPlenty;
        TestBackend backend(
            [&room](BackendOptions &options) { options.diskRoom = [&room](const QString &) { return room; }; });
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        room = 0;
        backend.restart();
        const HttpReply refused = backend.signIn().refresh(session.refreshToken);
        QCOMPARE(refused.status, 507);
        QCOMPARE(jsonText(refused.object(), "code"), QStringLiteral("insufficient_storage"));

        room = kPlenty;
        QCOMPARE(backend.signIn().refresh(session.refreshToken).status, 200);
        const QString token = backend.signIn().signIn(TestBackend::kPlainUser).accessToken;
        QCOMPARE(KnowledgeRequests(backend.http(), token)
                     .create(textFile(QStringLiteral("Dock"), "dock.txt", "Closes at nine."))
                     .status,
                 200);
    }

    // Text beyond the cap is left out, and the item says so.
    void aFileCutToTheCapSaysSo()
    {
        TestBackend backend;
        const KnowledgeRequests requests(backend.http(), backend.signIn().signIn(TestBackend::kAdmin).accessToken);
        const QByteArray text =
            QByteArray("Tariffs are reviewed every quarter. ").repeated(ExtractedDocument::kMaximumCharacters / 36)
            + "\n\nThe last line mentions a platypus.";
        QCOMPARE(requests.create(textFile(QStringLiteral("Long"), "long.txt", text)).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(indexingOf(requests, QStringLiteral("Long")), QStringLiteral("cut"),
                                  3 * kIndexingWaitMs);
        // The limit reads with its thousands apart.
        QCOMPARE(jsonText(requests.itemNamed(QStringLiteral("Long")), "indexing_note"),
                 QStringLiteral("Only the first part of the text was added: it is longer than 2,000,000 characters or "
                                "2,000 pages"));
        QVERIFY(requests.answer(QStringLiteral("How often are tariffs reviewed?"))
                    .contains(QLatin1String("every quarter")));
        QVERIFY(!requests.answer(QStringLiteral("platypus")).contains(QLatin1String("platypus")));
    }

    // An upload whose indexing a stop interrupted is indexed at the next start.
    void indexingInterruptedByAStopResumesAtStart()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        QCOMPARE(KnowledgeRequests(backend.http(), admin.accessToken)
                     .create(textFile(QStringLiteral("Parking"), "parking.txt", "Visitors park on level minus two."))
                     .status,
                 200);
        backend.restart();
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        QTRY_VERIFY_WITH_TIMEOUT(
            requests.answer(QStringLiteral("Where do visitors park?")).contains(QLatin1String("minus two")),
            kIndexingWaitMs);
        QCOMPARE(indexingOf(requests, QStringLiteral("Parking")), QStringLiteral("indexed"));
    }

    void aReplacedFileReplacesItsText()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        const QString id =
            jsonText(requests.create(textFile(QStringLiteral("Menu"), "menu.txt", "Lunch is lasagne.")).object(), "id");
        QTRY_VERIFY_WITH_TIMEOUT(requests.answer(QStringLiteral("lasagne")).contains(QLatin1String("lasagne")),
                                 kIndexingWaitMs);

        MultipartBody replace;
        replace.file("menu-v2.txt", "Lunch is risotto.");
        const HttpReply replaced = requests.update(id, replace);
        QCOMPARE(replaced.status, 200);
        QCOMPARE(jsonText(replaced.object(), "file_path"), QStringLiteral("menu-v2.txt"));
        QCOMPARE(jsonText(replaced.object(), "name"), QStringLiteral("Menu"));
        QTRY_VERIFY_WITH_TIMEOUT(requests.answer(QStringLiteral("risotto")).contains(QLatin1String("risotto")),
                                 kIndexingWaitMs);
        QVERIFY(!requests.answer(QStringLiteral("lasagne")).contains(QLatin1String("lasagne")));
    }

    void deletionRemovesTheItemAndItsText()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        const QJsonObject pricing = requests.itemNamed(QStringLiteral("Pricing sheet 2025"));
        QVERIFY(requests.answer(QStringLiteral("What does the Business plan cost?")).contains(QLatin1String("$1,450")));

        const HttpReply deleted = requests.remove(jsonText(pricing, "id").toUpper());
        QCOMPARE(deleted.status, 204);
        QVERIFY(deleted.body.isEmpty());
        QVERIFY(requests.itemNamed(QStringLiteral("Pricing sheet 2025")).isEmpty());
        QVERIFY(
            !requests.answer(QStringLiteral("What does the Business plan cost?")).contains(QLatin1String("$1,450")));
        QCOMPARE(requests.remove(jsonText(pricing, "id")).status, 404);
        QCOMPARE(
            requests.update(jsonText(pricing, "id"), MultipartBody().text(QStringLiteral("name"), QStringLiteral("x")))
                .status,
            404);
    }

    void anotherCompanysItemIsNotFound()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto outsider = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        const KnowledgeRequests northwind(backend.http(), admin.accessToken);
        const KnowledgeRequests globex(backend.http(), outsider.accessToken);
        const QJsonObject pricing = northwind.itemNamed(QStringLiteral("Pricing sheet 2025"));
        const QString id = jsonText(pricing, "id");

        MultipartBody rename;
        rename.text(QStringLiteral("name"), QStringLiteral("Taken over"));
        const HttpReply update = globex.update(id, rename);
        QCOMPARE(update.status, 404);
        QCOMPARE(jsonText(update.object(), "detail"), QStringLiteral("Knowledge item not found"));
        QCOMPARE(globex.remove(id).status, 404);
        QCOMPARE(northwind.itemNamed(QStringLiteral("Pricing sheet 2025")), pricing);
        QVERIFY(!globex.answer(QStringLiteral("What does the Business plan cost?")).contains(QLatin1String("$1,450")));
        QVERIFY(globex.answer(QStringLiteral("How much is a plant licence?")).contains(QLatin1String("$2,800")));
    }

    void refusedUploadsSayWhy_data()
    {
        QTest::addColumn<QByteArray>("contentType"); // empty: the body's own
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");

        const auto row = [](const char *name, const MultipartBody &body, int status, const QString &detail) {
            QTest::newRow(name) << QByteArray() << body.finish() << status << detail;
        };
        row("no name", MultipartBody().text(QStringLiteral("type"), QStringLiteral("file")).file("a.txt", "x"), 422,
            QStringLiteral("The field \"name\" is required"));
        row("blank name", textFile(QStringLiteral("  "), "a.txt", "x"), 422,
            QStringLiteral("The field \"name\" cannot be empty"));
        row("unknown type",
            MultipartBody()
                .text(QStringLiteral("name"), QStringLiteral("a"))
                .text(QStringLiteral("type"), QStringLiteral("doc")),
            422, QStringLiteral("The field \"type\" must be url or file"));
        row("file item without file",
            MultipartBody()
                .text(QStringLiteral("name"), QStringLiteral("a"))
                .text(QStringLiteral("type"), QStringLiteral("file")),
            422, QStringLiteral("The field \"file\" is required"));
        row("file without a name", textFile(QStringLiteral("a"), "", "x"), 422,
            QStringLiteral("The file part has no file name"));
        row("binary file", textFile(QStringLiteral("a"), "deck.pptx", QByteArray("PK\x03\x04\x00\x00", 6)), 422,
            QStringLiteral("Only plain text, Markdown and PDF files can be added; text must be UTF-8"));
        row("damaged pdf", textFile(QStringLiteral("a"), "a.pdf", "%PDF-1.7\n1 0 obj broken"), 422,
            QStringLiteral("The PDF file is damaged and cannot be read"));
        row("script address", webAddress(QStringLiteral("a"), QUrl(QStringLiteral("javascript:alert(1)")), false), 422,
            QStringLiteral("The field \"base_url\" must be a web address starting with http:// or https://"));
        row("file address", webAddress(QStringLiteral("a"), QUrl(QStringLiteral("file:///etc/passwd")), false), 422,
            QStringLiteral("The field \"base_url\" must be a web address starting with http:// or https://"));
        row("flag not a boolean",
            MultipartBody()
                .text(QStringLiteral("name"), QStringLiteral("a"))
                .text(QStringLiteral("type"), QStringLiteral("url"))
                .text(QStringLiteral("base_url"), QStringLiteral("https://a.example"))
                .text(QStringLiteral("discover_sub_urls"), QStringLiteral("yes")),
            422, QStringLiteral("The field \"discover_sub_urls\" must be true or false"));
        row("name twice", textFile(QStringLiteral("a"), "a.txt", "x").text(QStringLiteral("name"), QStringLiteral("b")),
            422, QStringLiteral("The field \"name\" is given more than once"));
        row("name longer than allowed", textFile(QString(201, QLatin1Char('n')), "a.txt", "x"), 422,
            QStringLiteral("The field \"name\" is longer than 200 characters"));
        QTest::newRow("hostile header")
            << QByteArray()
            << QByteArray("--Boundary-5C2F3E0A-8B1D-4C77-9E21-0F6A4D2B7C10\r\nContent-Disposition: form-data; "
                          "name=\"name\"\r\nX: a\rb\r\n\r\nv\r\n--Boundary-5C2F3E0A-8B1D-4C77-9E21-0F6A4D2B7C10--")
            << 422
            << QStringLiteral("Malformed multipart body: a part header holds a line break or a control character");
        QTest::newRow("not multipart") << QByteArray("application/json") << QByteArray("{\"name\": \"a\"}") << 415
                                       << QStringLiteral("The body must be multipart/form-data");
        QTest::newRow("over the limit")
            << QByteArray()
            << textFile(QStringLiteral("big"), "big.txt", QByteArray(KnowledgeForm::kMaximumUploadBytes, 'a')).finish()
            << 413
            << QStringLiteral("The upload is larger than 26 MB, the most the knowledge base takes in one upload");
        // A file's limit in the same unit as the app's: 25 MB is 25,000,000 bytes; a body past the
        // file and its fields' room (26 MB) is refused before it is read.
        const QString fileTooLarge =
            QStringLiteral("The file is larger than 25 MB, the most the knowledge base takes in one upload");
        const QString uploadTooLarge =
            QStringLiteral("The upload is larger than 26 MB, the most the knowledge base takes in one upload");
        for (const auto &[size, detail] :
             {std::pair{qsizetype(25'000'001), fileTooLarge}, std::pair{qsizetype(26'148'865), uploadTooLarge},
              std::pair{qsizetype(26'214'400), uploadTooLarge}}) {
            QTest::addRow("file of %lld bytes", qlonglong(size))
                << QByteArray() << textFile(QStringLiteral("big"), "big.txt", QByteArray(size, 'a')).finish() << 413
                << detail;
        }
    }

    void refusedUploadsSayWhy()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, detail);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const QByteArray type = contentType.isEmpty() ? MultipartBody().contentType() : contentType;
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        const QStringList before = jsonTexts(requests.list().array(), "name");

        const HttpReply reply = backend.http().send("POST", QStringLiteral("/knowledge-base"), body,
                                                    HttpClient::bearer(admin.accessToken), type);
        QCOMPARE(reply.status, status);
        QCOMPARE(jsonText(reply.object(), "detail"), detail);
        QCOMPARE(jsonTexts(requests.list().array(), "name"), before);
        // The server goes on serving.
        QCOMPARE(backend.http().get(QStringLiteral("/knowledge-base"), admin.accessToken).status, 200);
    }

    void callersWithoutRightsAreRefused()
    {
        TestBackend backend;
        const auto newcomer = backend.signIn().signIn(QStringLiteral("solo.seller@freelance.example"));
        const KnowledgeRequests requests(backend.http(), newcomer.accessToken);
        QCOMPARE(requests.list().status, 200);
        QCOMPARE(requests.list().array(), QJsonArray());
        const HttpReply create = requests.create(textFile(QStringLiteral("a"), "a.txt", "x"));
        QCOMPARE(create.status, 403);
        QCOMPARE(jsonText(create.object(), "detail"), QStringLiteral("You do not belong to a company"));

        const MultipartBody body = textFile(QStringLiteral("a"), "a.txt", "x");
        QCOMPARE(backend.http()
                     .send("POST", QStringLiteral("/knowledge-base"), body.finish(), {}, body.contentType())
                     .status,
                 401);
        QCOMPARE(
            backend.http()
                .send("DELETE", QStringLiteral("/knowledge-base/") + QUuid::createUuid().toString(QUuid::WithoutBraces))
                .status,
            401);
    }
};

QTEST_GUILESS_MAIN(TestBackendKnowledge)
#include "tst_backend_knowledge.moc"
