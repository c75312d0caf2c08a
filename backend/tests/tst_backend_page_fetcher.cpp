/*
 * Checks PageFetcher against a local PageServer, or against a QTcpServer that accepts connections
 * and never answers. The `fetched` helper starts one fetch and spins the event loop until its
 * callback fills a result, so each test reads like a plain call. kAnyTarget lets fetches reach
 * loopback, while one test builds a default fetcher to show that such targets are refused. The
 * cases cover the size limit, address schemes, public and private addresses, the redirect limit,
 * concurrency caps per company, and callbacks being dropped when their fetcher or context is
 * destroyed.
 */
#include "support/page_server.h"

#include "documents/page_fetcher.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The pages of these tests are served on loopback.
const FetchTargets kAnyTarget(true);

// Fetches one address and waits for the answer.
std::optional<PageFetcher::Page> fetched(PageFetcher &fetcher, const QUrl &address)
{
    std::optional<PageFetcher::Page> result;
    // The callback is tied to this object, which lives until the helper returns; the last test
    // shows that destroying a context silences its callback.
    QObject context;
    fetcher.fetch(QStringLiteral("company"), address, &context,
                  [&result](const PageFetcher::Page &page) { result = page; });
    // QTRY_VERIFY returns from the enclosing function on failure, so it runs inside a void lambda.
    // On a timeout the result stays empty, and callers catch that with QVERIFY(page).
    [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10'000); }();
    return result;
}

} // namespace

// Fetching web pages for the knowledge base within its limits.
class TestBackendPageFetcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesWithinTheLimitsArriveWhole()
    {
        PageServer server;
        // The body is exactly kMaximumBytes long, the boundary case; the oversized case below
        // serves one byte more and must fail.
        const QByteArray body(PageFetcher::kMaximumBytes, 'a');
        server.serve(QStringLiteral("/page"), "text/plain; charset=utf-8", body);
        PageFetcher fetcher(kAnyTarget);
        const auto page = fetched(fetcher, server.address(QStringLiteral("/page")));
        QVERIFY(page);
        // `ok` marks success. The failure tests below also expect an empty body when it is false.
        QVERIFY(page->ok);
        QCOMPARE(page->body, body);
        QCOMPARE(page->contentType, QByteArray("text/plain; charset=utf-8"));
        // The reported address is the one finally fetched; the redirect test shows it changes
        // after redirects.
        QCOMPARE(page->address, server.address(QStringLiteral("/page")));
    }

    void failuresAndOversizedPagesGiveNoBody_data()
    {
        QTest::addColumn<QString>("path");
        // "/missing" is never served, so the server answers with an error and the fetch must fail.
        QTest::newRow("not found") << "/missing";
        QTest::newRow("one byte over the limit") << "/large";
    }

    void failuresAndOversizedPagesGiveNoBody()
    {
        QFETCH(QString, path);
        PageServer server;
        // Both rows serve "/large", but only the second row fetches it.
        server.serve(QStringLiteral("/large"), "text/html", QByteArray(PageFetcher::kMaximumBytes + 1, 'a'));
        PageFetcher fetcher(kAnyTarget);
        const auto page = fetched(fetcher, server.address(path));
        QVERIFY(page);
        QVERIFY(!page->ok);
        QVERIFY(page->body.isEmpty());
    }

    void onlyWebAddressesAreFetched()
    {
        PageFetcher fetcher(kAnyTarget);
        for (const QString &address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://example.com/x"),
                                       QStringLiteral("http://"), QStringLiteral("data:text/plain,hello")}) {
            const auto page = fetched(fetcher, QUrl(address));
            QVERIFY(page);
            QVERIFY2(!page->ok, qPrintable(address));
        }
    }

    // A page on this machine or its network is not fetched unless the targets allow it.
    void privateTargetsAreRefused()
    {
        PageServer server;
        server.serve(QStringLiteral("/secret"), "text/plain", "the loopback secret");
        // A default-constructed fetcher has default targets, which must refuse the loopback
        // address the server listens on.
        PageFetcher fetcher;
        const auto page = fetched(fetcher, server.address(QStringLiteral("/secret")));
        QVERIFY(page);
        QVERIFY(!page->ok);
        QVERIFY(page->body.isEmpty());
        // No request reached the server, so the refusal happens before any connection is made.
        QCOMPARE(server.requests(QStringLiteral("/secret")), 0);
        // The same server reached through the name "localhost" instead of a literal address must
        // be refused too, still without a request.
        const auto byName =
            fetched(fetcher,
                    QUrl(QStringLiteral("http://localhost:%1/secret").arg(server.address(QStringLiteral("/")).port())));
        QVERIFY(byName && !byName->ok);
        QCOMPARE(server.requests(QStringLiteral("/secret")), 0);
    }

    void addressesAreToldPublicOrNot_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        // Loopback, private, link-local, multicast and other non-public IPv4 and IPv6 addresses,
        // plus IPv6 forms that embed such an IPv4 address, all of which must count as not public.
        for (const char *address : {"127.0.0.1",
                                    "127.8.9.10",
                                    "10.1.2.3",
                                    "172.16.0.1",
                                    "172.31.255.255",
                                    "192.168.1.1",
                                    "169.254.169.254",
                                    "100.64.0.1",
                                    "0.0.0.0",
                                    "224.0.0.1",
                                    "255.255.255.255",
                                    "::1",
                                    "::",
                                    "fe80::1",
                                    "fc00::1",
                                    "fd12:3456::1",
                                    "ff02::1",
                                    "::ffff:127.0.0.1",
                                    "::ffff:10.0.0.1",
                                    "64:ff9b::a9fe:a9fe",
                                    "::7f00:1",
                                    "::808:808",
                                    "::ffff:0:7f00:1",
                                    "::ffff:0:a00:1",
                                    "2002:7f00:1::",
                                    "2002:a00:1:1::1",
                                    "2002:c0a8:101::1",
                                    "64:ff9b:1::a00:1",
                                    "64:ff9b:1:ffff::1",
                                    "2001:db8::1",
                                    "2001:db8:ffff::5",
                                    "100::1",
                                    "100::ffff:ffff:ffff:ffff",
                                    "3fff:fff::1"})
            QTest::newRow(address) << QString::fromLatin1(address) << false;
        for (const char *address :
             {"93.184.216.34", "172.32.0.1", "8.8.8.8", "2606:4700::1111", "::ffff:8.8.8.8", "::ffff:0:808:808",
              "2002:808:808::1", "64:ff9b::808:808", "64:ff9b:2::1", "2001:db9::1", "100:0:0:1::1", "3fff:1000::1"})
            QTest::newRow(address) << QString::fromLatin1(address) << true;
    }

    void addressesAreToldPublicOrNot()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPublic);
        QCOMPARE(FetchTargets::isPublic(QHostAddress(address)), isPublic);
        // FetchTargets(true) allows every address whether public or not, which is why kAnyTarget
        // can reach the loopback test servers.
        QVERIFY(FetchTargets(true).allows(QHostAddress(address)));
    }

    // Redirects are followed hop by hop (each hop's address checked again), at most so many.
    void redirectsAreFollowedUpToTheLimit()
    {
        PageServer server;
        server.serve(QStringLiteral("/end"), "text/plain", "arrived");
        // Builds a chain where /hop0 redirects to /end and each /hopK redirects to /hop(K-1).
        // Starting at /hopK therefore takes K+1 redirects; with a limit of 5, /hop4 arrives after
        // 5 redirects and /hop5 would need 6.
        for (int hop = 0; hop < PageFetcher::kMaximumRedirects + 1; ++hop) {
            const QString next = hop == 0 ? QStringLiteral("/end") : QStringLiteral("/hop%1").arg(hop - 1);
            server.redirect(QStringLiteral("/hop%1").arg(hop), next.toLatin1());
        }
        PageFetcher fetcher(kAnyTarget);
        // Starting here needs exactly kMaximumRedirects redirects, the most allowed.
        const QString within = QStringLiteral("/hop%1").arg(PageFetcher::kMaximumRedirects - 1);
        const auto page = fetched(fetcher, server.address(within));
        QVERIFY(page && page->ok);
        QCOMPARE(page->body, QByteArray("arrived"));
        QCOMPARE(page->address, server.address(QStringLiteral("/end")));
        // Starting one hop further needs one redirect too many, so the fetch must fail.
        const auto tooMany =
            fetched(fetcher, server.address(QStringLiteral("/hop%1").arg(PageFetcher::kMaximumRedirects)));
        QVERIFY(tooMany && !tooMany->ok);
    }

    // Only so many fetches run at once, and one company has half of them at most; the others
    // wait their turn.
    void concurrentFetchesAreCapped_data()
    {
        QTest::addColumn<int>("companies");
        QTest::addColumn<int>("underWay");
        // Six companies with one fetch each fill the global cap of 3. A single company with all
        // six fetches gets 2, its half of the cap rounded up.
        QTest::newRow("six companies") << 6 << 3;
        QTest::newRow("one company") << 1 << 2;
    }

    void concurrentFetchesAreCapped()
    {
        QFETCH(int, companies);
        QFETCH(int, underWay);
        QTcpServer silent; // accepts connections and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QSignalSpy connected(&silent, &QTcpServer::newConnection);
        PageFetcher fetcher(kAnyTarget);
        fetcher.setMaximumConcurrentFetches(3);
        QObject context;
        for (int index = 0; index < 6; ++index)
            fetcher.fetch(QString::number(index % companies),
                          QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(silent.serverPort()).arg(index)), &context,
                          [](const PageFetcher::Page &) {});
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), underWay, 10'000);
        // The silent server never answers, so no fetch ends and frees a slot. Waiting a while
        // longer shows that no queued fetch starts beyond the cap.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        QCOMPARE(connected.size(), underWay);
    }

    void aFetchUnderWayEndsQuietlyWithItsFetcherOrContext()
    {
        QTcpServer silent; // accepts connections and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QUrl address(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        QSignalSpy connected(&silent, &QTcpServer::newConnection);

        bool called = false;
        auto fetcher = std::make_unique<PageFetcher>(kAnyTarget);
        auto context = std::make_unique<QObject>();
        fetcher->fetch(QStringLiteral("one"), address, context.get(),
                       [&called](const PageFetcher::Page &) { called = true; });
        // The second fetch is tied to the fetcher itself, so destroying the fetcher must silence
        // it.
        fetcher->fetch(QStringLiteral("two"), address, fetcher.get(),
                       [&called](const PageFetcher::Page &) { called = true; });
        // Both fetches are connected, so they are under way rather than queued when their owners
        // are destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, 10'000);
        context.reset();
        fetcher.reset();
        // Runs any events left behind by the destruction, so a late callback would have set
        // `called` by now.
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestBackendPageFetcher)
#include "tst_backend_page_fetcher.moc"
