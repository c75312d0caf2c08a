#include "support/page_server.h"

#include "page_fetcher.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Fetches one address and waits for the answer.
std::optional<PageFetcher::Page> fetched(PageFetcher &fetcher, const QUrl &address)
{
    std::optional<PageFetcher::Page> result;
    QObject context;
    fetcher.fetch(address, &context, [&result](const PageFetcher::Page &page) { result = page; });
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
        const QByteArray body(PageFetcher::kMaximumBytes, 'a');
        server.serve(QStringLiteral("/page"), "text/plain; charset=utf-8", body);
        PageFetcher fetcher;
        const auto page = fetched(fetcher, server.address(QStringLiteral("/page")));
        QVERIFY(page);
        QVERIFY(page->ok);
        QCOMPARE(page->body, body);
        QCOMPARE(page->contentType, QByteArray("text/plain; charset=utf-8"));
        QCOMPARE(page->address, server.address(QStringLiteral("/page")));
    }

    void failuresAndOversizedPagesGiveNoBody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("not found") << "/missing";
        QTest::newRow("one byte over the limit") << "/large";
    }

    void failuresAndOversizedPagesGiveNoBody()
    {
        QFETCH(QString, path);
        PageServer server;
        server.serve(QStringLiteral("/large"), "text/html", QByteArray(PageFetcher::kMaximumBytes + 1, 'a'));
        PageFetcher fetcher;
        const auto page = fetched(fetcher, server.address(path));
        QVERIFY(page);
        QVERIFY(!page->ok);
        QVERIFY(page->body.isEmpty());
    }

    void onlyWebAddressesAreFetched()
    {
        PageFetcher fetcher;
        for (const QString &address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://example.com/x"),
                                       QStringLiteral("http://"), QStringLiteral("data:text/plain,hello")}) {
            const auto page = fetched(fetcher, QUrl(address));
            QVERIFY(page);
            QVERIFY2(!page->ok, qPrintable(address));
        }
    }

    void aFetchUnderWayEndsQuietlyWithItsFetcherOrContext()
    {
        QTcpServer silent; // accepts connections and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QUrl address(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        QSignalSpy connected(&silent, &QTcpServer::newConnection);

        bool called = false;
        auto fetcher = std::make_unique<PageFetcher>();
        auto context = std::make_unique<QObject>();
        fetcher->fetch(address, context.get(), [&called](const PageFetcher::Page &) { called = true; });
        fetcher->fetch(address, fetcher.get(), [&called](const PageFetcher::Page &) { called = true; });
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, 10'000);
        context.reset();
        fetcher.reset();
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestBackendPageFetcher)
#include "tst_backend_page_fetcher.moc"
