/*
 * Table-driven check of UrlOpener's scheme policy: each row gives an address, a Schemes set and
 * whether it should open, and policy() passes it through a RecordingUrlOpener, checking both the
 * returned bool and that exactly one URL was handed on exactly when it opened. The rows show that
 * scheme case is ignored, http and https need a host, mailto needs WebAndMail, and meeting-app
 * schemes need WebAndMeetingApps and something after the scheme. Other schemes, look-alikes,
 * relative and empty addresses are refused in every row that tries them.
 */
#include "core/url_opener.h"
#include "support/recording_url_opener.h"

#include <QTest>

// Without this declaration QTest::addColumn and QFETCH cannot hold the Schemes enum.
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
        // Going by the rows, Web allows only http and https, WebAndMail adds mailto, and
        // WebAndMeetingApps adds the meeting-app schemes but not mailto.
        const auto web = UrlOpener::Schemes::Web;
        const auto mail = UrlOpener::Schemes::WebAndMail;
        const auto meeting = UrlOpener::Schemes::WebAndMeetingApps;
        QTest::newRow("https") << "https://example.com/a?b=c" << web << true;
        QTest::newRow("http") << "http://example.com" << web << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com" << web << true;
        // A web address with an empty host is refused even though the scheme is allowed.
        QTest::newRow("https without host") << "https:///path" << web << false;
        QTest::newRow("mailto refused for web only") << "mailto:a@example.com" << web << false;
        QTest::newRow("mailto allowed with mail") << "mailto:a@example.com" << mail << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << mail << false;
        QTest::newRow("file") << "file:///etc/passwd" << mail << false;
        QTest::newRow("custom scheme") << "verbalo://oauth/callback" << mail << false;
        QTest::newRow("https for meetings") << "https://meet.example/abc" << meeting << true;
        QTest::newRow("zoommtg") << "zoommtg://zoom.us/join?confno=123" << meeting << true;
        QTest::newRow("zoomus") << "zoomus://zoom.us/join?confno=123" << meeting << true;
        // msteams has a single slash and no authority, yet it opens, so a path alone is enough for
        // a meeting scheme.
        QTest::newRow("msteams") << "msteams:/l/meetup-join/19%3Ameeting%40thread.v2/0" << meeting << true;
        QTest::newRow("upper-case meeting scheme") << "MSTEAMS:/l/meetup-join/1" << meeting << true;
        QTest::newRow("webex") << "webex://meet?sip=room@example.webex.com" << meeting << true;
        QTest::newRow("skype") << "skype:live.user?call" << meeting << true;
        QTest::newRow("zoommtg refused for web only") << "zoommtg://zoom.us/join?confno=1" << web << false;
        QTest::newRow("msteams refused with mail") << "msteams:/l/meetup-join/1" << mail << false;
        // A meeting scheme with nothing after it, or with only an empty authority, is refused.
        QTest::newRow("bare meeting app") << "zoommtg:" << meeting << false;
        QTest::newRow("bare meeting app with slashes") << "msteams://" << meeting << false;
        QTest::newRow("mailto refused for meetings") << "mailto:a@example.com" << meeting << false;
        QTest::newRow("file for meetings") << "file:///home/user/run.sh" << meeting << false;
        QTest::newRow("smb for meetings") << "smb://fileserver/share/setup.exe" << meeting << false;
        QTest::newRow("javascript for meetings") << "javascript:alert(1)" << meeting << false;
        QTest::newRow("ssh for meetings") << "ssh://host.example" << meeting << false;
        QTest::newRow("own scheme for meetings") << "verbalo://oauth/callback" << meeting << false;
        // The scheme must match whole; a known scheme as a prefix is not enough.
        QTest::newRow("look-alike scheme") << "zoommtgx://zoom.us/join" << meeting << false;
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
        // The recorder's list grows only when open returns true, so a refused address never
        // reaches the system.
        QCOMPARE(opener.opened().size(), opened ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "tst_url_opener.moc"
