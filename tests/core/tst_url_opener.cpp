#include "core/url_opener.h"
#include "support/recording_url_opener.h"

#include <QTest>

Q_DECLARE_METATYPE(UrlOpener::Schemes)

class TestUrlOpener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void policy_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<UrlOpener::Schemes>("schemes");
        QTest::addColumn<bool>("opened");
        const auto web = UrlOpener::Schemes::Web;
        const auto mail = UrlOpener::Schemes::WebAndMail;
        QTest::newRow("https") << "https://example.com/a?b=c" << web << true;
        QTest::newRow("http") << "http://example.com" << web << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com" << web << true;
        QTest::newRow("https without host") << "https:///path" << web << false;
        QTest::newRow("mailto refused for web only") << "mailto:a@example.com" << web << false;
        QTest::newRow("mailto allowed with mail") << "mailto:a@example.com" << mail << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << mail << false;
        QTest::newRow("file") << "file:///etc/passwd" << mail << false;
        QTest::newRow("custom scheme") << "verbalo://oauth/callback" << mail << false;
        QTest::newRow("relative") << "notes/today" << mail << false;
        QTest::newRow("empty") << "" << mail << false;
    }

    void policy()
    {
        QFETCH(QString, address);
        QFETCH(UrlOpener::Schemes, schemes);
        QFETCH(bool, opened);
        RecordingUrlOpener opener;
        QCOMPARE(opener.open(QUrl(address), schemes), opened);
        QCOMPARE(opener.opened().size(), opened ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "tst_url_opener.moc"
