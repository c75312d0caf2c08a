/*
 * Checks the loader that fetches images named in markdown, using a network object that records
 * each request and answers with a preset body. Each case gives a RecordingNetwork to a
 * MarkdownImageLoader, spies on imageLoaded and calls request. The count of recorded requests then
 * shows whether an address reached the network at all. The cases cover which schemes and hosts are
 * fetched under the default rules and under the loopback rules, that an address is fetched once
 * and then served from the cache, and that an address whose body fails to decode is not asked for
 * again.
 */
#include "support/recording_network.h"
#include "ui/markdown_image_loader.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Encodes a 3 by 2 red image as PNG so the network's answer decodes to a known size, which the
// cache case compares against QSize(3, 2).
QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestMarkdownImageLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Under the default rules only https with a host is expected to be fetched; http, file, data,
    // a relative path and an https address with an empty host all stay unfetched.
    void onlyHttpsIsFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("https") << "https://images.example.com/a.png" << true;
        QTest::newRow("http") << "http://images.example.com/a.png" << false;
        QTest::newRow("file") << "file:///etc/hosts" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("relative") << "images/a.png" << false;
        QTest::newRow("https without host") << "https:///a.png" << false;
    }

    void onlyHttpsIsFetched()
    {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        RecordingNetwork network;
        network.body = pngBytes();
        MarkdownImageLoader loader(&network);
        QSignalSpy loaded(&loader, &MarkdownImageLoader::imageLoaded);
        loader.request(QUrl(address));
        // The count is read right after request returns, so a rejected address must be turned down
        // before anything is sent, and an accepted one must already be handed to the network even
        // though its image arrives later.
        QCOMPARE(network.requested.size(), fetched ? 1 : 0);
        if (fetched) {
            // imageLoaded comes later through the event loop, and its first argument must be the
            // URL that was asked for.
            QVERIFY(loaded.wait(5000));
            QCOMPARE(loaded.at(0).at(0).toUrl(), QUrl(address));
        }
    }

    // The tutorial's loader also takes plain http to this machine, nothing else in plain http.
    void loopbackLoaderTakesLocalHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("https") << "https://images.example.com/a.png" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8787/tutorial/a.png" << true;
        QTest::newRow("http to localhost") << "http://localhost:8787/tutorial/a.png" << true;
        QTest::newRow("http to ::1") << "http://[::1]:8787/tutorial/a.png" << true;
        QTest::newRow("http elsewhere") << "http://images.example.com/a.png" << false;
        QTest::newRow("http to a look-alike host") << "http://127.0.0.1.example.com/a.png" << false;
        QTest::newRow("file") << "file:///etc/hosts" << false;
    }

    void loopbackLoaderTakesLocalHttp()
    {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        RecordingNetwork network;
        network.body = pngBytes();
        // The third argument widens the rules to plain http on loopback. The host must match
        // exactly, so a name that merely begins with a loopback address is turned down.
        MarkdownImageLoader loader(&network, nullptr, MarkdownImageLoader::Addresses::httpsOrLoopback);
        QSignalSpy loaded(&loader, &MarkdownImageLoader::imageLoaded);
        loader.request(QUrl(address));
        QCOMPARE(network.requested.size(), fetched ? 1 : 0);
        // A rejected address counts as failed at once, with no network round trip, while an
        // accepted one is not failed before its answer comes.
        QCOMPARE(loader.hasFailed(QUrl(address)), !fetched);
        if (fetched)
            QVERIFY(loaded.wait(5000));
    }

    void fetchesOnceAndServesFromTheCache()
    {
        RecordingNetwork network;
        network.body = pngBytes();
        MarkdownImageLoader loader(&network);
        QSignalSpy loaded(&loader, &MarkdownImageLoader::imageLoaded);
        const QUrl url(QStringLiteral("https://images.example.com/a.png"));
        QVERIFY(!loader.cached(url));
        loader.request(url);
        // A second request before the first answer arrives must not send again, and the third,
        // after the signal, is served from the cache, so one request is recorded in all.
        loader.request(url);
        QVERIFY(loaded.wait(5000));
        loader.request(url);
        QCOMPARE(network.requested.size(), 1);
        QCOMPARE(loader.cached(url)->size(), QSize(3, 2));
    }

    void failedAddressesAreNotAskedAgain()
    {
        RecordingNetwork network;
        // A body that is not an image makes decoding fail, so no imageLoaded is expected.
        network.body = QByteArrayLiteral("not an image");
        MarkdownImageLoader loader(&network);
        QSignalSpy loaded(&loader, &MarkdownImageLoader::imageLoaded);
        QSignalSpy finished(&network, &QNetworkAccessManager::finished);
        const QUrl url(QStringLiteral("https://images.example.com/broken.png"));
        loader.request(url);
        // Waiting for the network's finished signal lets the failure be recorded before the second
        // request, and the single recorded request shows the failed address is not fetched again.
        QVERIFY(finished.wait(5000));
        loader.request(url);
        QCOMPARE(network.requested.size(), 1);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(!loader.cached(url));
    }
};

QTEST_MAIN(TestMarkdownImageLoader)
#include "test_markdown_image_loader.moc"
