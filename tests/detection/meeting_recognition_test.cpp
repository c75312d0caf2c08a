// Which handler recognises which window: every title rule, the registry's order and gates, the
// Teams language gate, browser names taken off titles, and window classes to bundle identifiers.
#include "detection/browser_window_title.h"
#include "detection/meeting_app_handler.h"
#include "detection/meeting_app_registry.h"
#include "detection/system_language_service.h"
#include "platform/windows/bundle_identifiers.h"

#include <QtTest>

namespace {
// The exact bundle identifiers the registry is queried with. The rows expect a case-sensitive,
// whole-string match, so "com.google.chrome" or "com.google.Chrome.beta" is treated as an unknown
// application.
const QString kChrome = QStringLiteral("com.google.Chrome");
const QString kSafari = QStringLiteral("com.apple.Safari");
const QString kFirefox = QStringLiteral("org.mozilla.firefox");
const QString kEdge = QStringLiteral("com.microsoft.edgemac");
const QString kBrave = QStringLiteral("com.brave.Browser");
// The desktop client's identifier. The same title, "Zoom Meeting", gives the desktop handler under
// this identifier and the "(Browser)" handler under any of the five browser identifiers.
const QString kZoom = QStringLiteral("us.zoom.xos");
// Both Teams identifiers reach the desktop Teams handler, as the "teams desktop" and "teams
// classic" rows check.
const QString kTeams = QStringLiteral("com.microsoft.teams2");
const QString kTeamsClassic = QStringLiteral("com.microsoft.teams");

// The default locale for one test, put back afterwards.
class LocaleScope
{
public:
    // m_previous is built before this body runs, and a default-constructed QLocale is the default
    // locale at that moment. So the old locale is captured first and only then replaced.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Runs on scope exit, including when a failing QCOMPARE returns early from the test function,
    // so a German or French row cannot leak its locale into later rows.
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    // The default locale from before construction. It is never changed afterwards.
    QLocale m_previous;
};
} // namespace

// QtTest runs each private slot as a test. Each *_data slot supplies the rows for the slot of the
// same name without the suffix.
class MeetingRecognitionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handlerForWindow_data();
    void handlerForWindow();
    void handlerProperties();
    void teamsDesktopNeedsEnglish_data();
    void teamsDesktopNeedsEnglish();
    void browserNameTakenOff_data();
    void browserNameTakenOff();
    void windowClasses_data();
    void windowClasses();
};

// Each row pairs a window title and bundle identifier with the display name of the handler
// expected from handlerForWindow.
void MeetingRecognitionTest::handlerForWindow_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("handler"); // display name; empty for none

    // The browser variants carry a "(Browser)" suffix, so the rows tell desktop and web Zoom or
    // Teams apart by display name alone.
    const QString meet = QStringLiteral("Google Meet");
    const QString teamsWeb = QStringLiteral("Microsoft Teams (Browser)");
    const QString teams = QStringLiteral("Microsoft Teams");
    const QString zoom = QStringLiteral("Zoom");
    const QString zoomWeb = QStringLiteral("Zoom (Browser)");

    // Meet: en dash or hyphen, any of the five browsers; an em dash is not enough.
    QTest::newRow("meet en dash") << QStringLiteral("Meet – abc-defg-hij") << kChrome << meet;
    // A plain hyphen is accepted as well as the en dash, and under Safari as under Chrome.
    QTest::newRow("meet hyphen safari") << QStringLiteral("Meet - abc-defg-hij") << kSafari << meet;
    // The "Meet" prefix matches case-insensitively.
    QTest::newRow("meet upper case") << QStringLiteral("MEET - ABC") << kEdge << meet;
    // An em dash (U+2014) is not the en dash (U+2013) of the first row, so no handler matches.
    QTest::newRow("meet em dash") << QStringLiteral("Meet — abc") << kChrome << QString();
    // The Meet rule wins over the Zoom web rule here, even though "zoom meeting" appears later in
    // the title.
    QTest::newRow("meet before zoom") << QStringLiteral("Meet - zoom meeting notes") << kFirefox << meet;
    // The Meet rule is gated on browser identifiers, so a matching title from a non-browser
    // application finds nothing.
    QTest::newRow("meet in a desktop app") << QStringLiteral("Meet - abc") << QStringLiteral("x11.wmclass.xterm") << QString();
    // Teams web: the meeting title form or the web host.
    QTest::newRow("teams web meeting") << QStringLiteral("Microsoft Teams meeting | Quarterly review") << kEdge << teamsWeb;
    // The web host name after the bar is enough on its own, here under Brave.
    QTest::newRow("teams web host") << QStringLiteral("Call | teams.microsoft.com") << kBrave << teamsWeb;
    // Without the " | " part, the meeting form of the title is not matched.
    QTest::newRow("teams web without bar") << QStringLiteral("Microsoft Teams meeting") << kEdge << QString();
    // Zoom desktop.
    QTest::newRow("zoom meeting") << QStringLiteral("Zoom Meeting") << kZoom << zoom;
    // Webinars count as meetings for the desktop client.
    QTest::newRow("zoom webinar") << QStringLiteral("Zoom Webinar") << kZoom << zoom;
    // The lower-case share status bar title is accepted.
    QTest::newRow("zoom share status bar") << QStringLiteral("zoom share statusbar window") << kZoom << zoom;
    QTest::newRow("zoom share") << QStringLiteral("Zoom Share") << kZoom << zoom;
    // The meeting phrase after other words is not enough, so a title that merely contains it is
    // rejected.
    QTest::newRow("host's zoom meeting desktop") << QStringLiteral("The host's Zoom Meeting") << kZoom << QString();
    // The client's home window is not a meeting.
    QTest::newRow("zoom home") << QStringLiteral("Zoom Workplace") << kZoom << QString();
    // Zoom web.
    QTest::newRow("zoom web meeting") << QStringLiteral("Zoom Meeting") << kBrave << zoomWeb;
    // The web domain anywhere in the title is enough.
    QTest::newRow("zoom web domain") << QStringLiteral("Join - app.zoom.us") << kChrome << zoomWeb;
    QTest::newRow("zoom web webinar") << QStringLiteral("Zoom Webinar") << kFirefox << zoomWeb;
    // Share titles count only inside the desktop client.
    QTest::newRow("zoom share in browser") << QStringLiteral("zoom share") << kChrome << QString();
    // As on the desktop, a title that only contains the phrase later on is rejected.
    QTest::newRow("host's zoom meeting web") << QStringLiteral("The host's Zoom Meeting") << kChrome << QString();
    // Teams desktop (English locale in this table), both bundle identifiers.
    QTest::newRow("teams desktop") << QStringLiteral("Weekly sync | Microsoft Teams") << kTeams << teams;
    QTest::newRow("teams classic") << QStringLiteral("Weekly sync | Microsoft Teams") << kTeamsClassic << teams;
    // Several distinct segments before the suffix are still accepted.
    QTest::newRow("teams three parts") << QStringLiteral("A | B | Microsoft Teams") << kTeams << teams;
    // Navigation views such as Calendar and Meet App in the first segment are not meetings.
    QTest::newRow("teams calendar view") << QStringLiteral("Calendar | Microsoft Teams") << kTeams << QString();
    QTest::newRow("teams meet app view") << QStringLiteral("Meet App | Microsoft Teams") << kTeams << QString();
    // A first segment of "Chat" is rejected even when a third segment follows.
    QTest::newRow("teams chat") << QStringLiteral("Chat | Project room | Microsoft Teams") << kTeams << QString();
    // Two identical segments are rejected.
    QTest::newRow("teams repeated name") << QStringLiteral("Project room | Project room | Microsoft Teams") << kTeams << QString();
    // An empty segment before the suffix does not count.
    QTest::newRow("teams suffix only") << QStringLiteral(" | Microsoft Teams") << kTeams << QString();
    // Unlike the Meet prefix, the Teams suffix is case-sensitive.
    QTest::newRow("teams lower-case suffix") << QStringLiteral("Weekly sync | microsoft teams") << kTeams << QString();
    // The Teams identifier is not a browser, so the Meet rule is never tried. The short " | Teams"
    // suffix does not satisfy the desktop rule either.
    QTest::newRow("teams desktop never asks browsers") << QStringLiteral("Meet - abc | Teams") << kTeams << QString();
    // With the full suffix the desktop rule accepts the title, even though its first segment looks
    // like a Meet title.
    QTest::newRow("teams desktop with meet") << QStringLiteral("Meet - abc | Microsoft Teams") << kTeamsClassic << teams;
    // The desktop Teams rule is gated on the two Teams identifiers, so a browser window with this
    // title finds nothing.
    QTest::newRow("teams title in a browser") << QStringLiteral("Weekly sync | Microsoft Teams") << kChrome << QString();
    // Only the five browsers' exact identifiers.
    QTest::newRow("browser preview edition") << QStringLiteral("Meet - abc") << QStringLiteral("com.google.Chrome.beta") << QString();
    // Identifier matching is case-sensitive.
    QTest::newRow("identifier case") << QStringLiteral("Meet - abc") << QStringLiteral("com.google.chrome") << QString();
    // A Zoom title from an unknown application gets no handler.
    QTest::newRow("unknown application") << QStringLiteral("Zoom Meeting") << QStringLiteral("x11.wmclass.zoomish") << QString();
}

// Every row runs under en_US so that the Teams desktop rows pass the language gate.
void MeetingRecognitionTest::handlerForWindow()
{
    QFETCH(QString, title);
    QFETCH(QString, bundle);
    QFETCH(QString, handler);
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Returns null when no handler matches.
    const MeetingAppHandler *found = MeetingAppRegistry::shared().handlerForWindow(title, bundle);
    // Null maps to an empty string, so rows expecting no handler compare equal.
    QCOMPARE(found ? found->displayName() : QString(), handler);
}

// One title per handler kind, checking the platform and the browser flag rather than the display
// name.
void MeetingRecognitionTest::handlerProperties()
{
    struct Expected
    {
        QString title;
        QString bundle;
        MeetingPlatform platform;
        bool browserBased;
    };
    // A language-only English locale, with no country, is enough for the desktop Teams case.
    const LocaleScope english(QLocale(QLocale::English));
    const QList<Expected> cases{
        {QStringLiteral("Meet - a"), kChrome, MeetingPlatform::googleMeet, true},
        {QStringLiteral("Microsoft Teams meeting | a"), kChrome, MeetingPlatform::microsoftTeams, true},
        {QStringLiteral("a | Microsoft Teams"), kTeams, MeetingPlatform::microsoftTeams, false},
        {QStringLiteral("Zoom Meeting"), kZoom, MeetingPlatform::zoom, false},
        {QStringLiteral("Zoom Meeting"), kChrome, MeetingPlatform::zoom, true},
    };
    // QVERIFY returns from the test on null, so the dereferences below run only with a handler.
    for (const Expected &expected : cases) {
        const MeetingAppHandler *handler = MeetingAppRegistry::shared().handlerForWindow(expected.title, expected.bundle);
        QVERIFY(handler);
        QCOMPARE(handler->platform(), expected.platform);
        // The two "Zoom Meeting" cases share a platform and differ only in this flag, depending on
        // the bundle.
        QCOMPARE(handler->isBrowserBased(), expected.browserBased);
    }
}

// Each locale is paired with the language code the service is expected to report, and with whether
// desktop Teams titles are recognised under it.
void MeetingRecognitionTest::teamsDesktopNeedsEnglish_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("recognised");
    // en_GB reports "en": the country is dropped.
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QStringLiteral("en") << true;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("de") << false;
    QTest::newRow("French") << QLocale(QLocale::French) << QStringLiteral("fr") << false;
    // The C locale reports "en" and passes the gate.
    QTest::newRow("no language (C)") << QLocale::c() << QStringLiteral("en") << true;
}

void MeetingRecognitionTest::teamsDesktopNeedsEnglish()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, language);
    QFETCH(bool, recognised);
    // Must come before the service call, which reads the default locale set here.
    const LocaleScope scope(locale);
    // Checked first, so the recognition results below are known to come from this language code.
    QCOMPARE(SystemLanguageService::currentLanguageCode(), language);
    const MeetingAppRegistry &registry = MeetingAppRegistry::shared();
    // Both title forms, under both Teams identifiers, are gated alike.
    QCOMPARE(registry.handlerForWindow(QStringLiteral("Weekly sync | Microsoft Teams"), kTeams) != nullptr, recognised);
    QCOMPARE(registry.handlerForWindow(QStringLiteral("Meet - abc | Microsoft Teams"), kTeamsClassic) != nullptr, recognised);
    // The web client is recognised in every language.
    QVERIFY(registry.handlerForWindow(QStringLiteral("Microsoft Teams meeting | Review"), kEdge));
}

// Each row gives a title, the owning bundle, and the title expected after the browser's own name
// is taken off.
void MeetingRecognitionTest::browserNameTakenOff_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("expected");
    // The Chrome identifier also covers Chromium's suffix.
    QTest::newRow("chromium") << QStringLiteral("Meet - abc-defg-hij - Chromium") << kChrome << QStringLiteral("Meet - abc-defg-hij");
    // Only the trailing " - Google Chrome" goes; the en dash inside the title stays.
    QTest::newRow("chrome") << QStringLiteral("Meet – abc - Google Chrome") << kChrome << QStringLiteral("Meet – abc");
    // Firefox's separator may be an em dash as well as a hyphen.
    QTest::newRow("firefox em dash") << QStringLiteral("Meet - abc — Mozilla Firefox") << kFirefox << QStringLiteral("Meet - abc");
    QTest::newRow("firefox hyphen") << QStringLiteral("Zoom Meeting - Mozilla Firefox") << kFirefox << QStringLiteral("Zoom Meeting");
    // The private browsing suffix is removed as a whole.
    QTest::newRow("firefox private") << QStringLiteral("Meet - abc — Mozilla Firefox Private Browsing") << kFirefox
                                     << QStringLiteral("Meet - abc");
    // Edge's name is recognised with a zero-width space between the words as well as without one.
    QTest::newRow("edge zero-width space") << QStringLiteral("Meet - abc - Microsoft\u200B Edge") << kEdge << QStringLiteral("Meet - abc");
    QTest::newRow("edge plain") << QStringLiteral("Meet - abc - Microsoft Edge") << kEdge << QStringLiteral("Meet - abc");
    QTest::newRow("brave") << QStringLiteral("Zoom Meeting - Brave") << kBrave << QStringLiteral("Zoom Meeting");
    // Only the names belonging to the given bundle are removed.
    QTest::newRow("other browser's name stays") << QStringLiteral("Meet - abc - Brave") << kChrome << QStringLiteral("Meet - abc - Brave");
    // The name is removed only as a suffix.
    QTest::newRow("only at the end") << QStringLiteral("Chromium - Meet - abc") << kChrome << QStringLiteral("Chromium - Meet - abc");
    // The suffix is removed only once.
    QTest::newRow("only once") << QStringLiteral("a - Chromium - Chromium") << kChrome << QStringLiteral("a - Chromium");
    // When removal would leave an empty title, the title is kept unchanged.
    QTest::newRow("nothing left") << QStringLiteral(" - Chromium") << kChrome << QStringLiteral(" - Chromium");
    // A non-browser bundle keeps its title unchanged.
    QTest::newRow("not a browser") << QStringLiteral("Zoom Meeting - Chromium") << kZoom << QStringLiteral("Zoom Meeting - Chromium");
}

void MeetingRecognitionTest::browserNameTakenOff()
{
    QFETCH(QString, title);
    QFETCH(QString, bundle);
    QFETCH(QString, expected);
    QCOMPARE(BrowserWindowTitle::withoutBrowserName(title, bundle), expected);
}

// Maps an instance and class name pair to a bundle identifier. Known applications map to the same
// identifiers the registry rules use.
void MeetingRecognitionTest::windowClasses_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("bundle");
    QTest::newRow("chrome") << QStringLiteral("google-chrome") << QStringLiteral("Google-chrome") << kChrome;
    // A "crx_" instance is recognised by its class name.
    QTest::newRow("chrome app window") << QStringLiteral("crx_abcdef") << QStringLiteral("Google-chrome") << kChrome;
    QTest::newRow("chromium") << QStringLiteral("chromium") << QStringLiteral("Chromium") << kChrome;
    QTest::newRow("chromium-browser") << QStringLiteral("chromium-browser") << QStringLiteral("Chromium-browser") << kChrome;
    // Firefox's instance is "Navigator", so the class name decides.
    QTest::newRow("firefox") << QStringLiteral("Navigator") << QStringLiteral("firefox") << kFirefox;
    QTest::newRow("firefox esr") << QStringLiteral("Navigator") << QStringLiteral("Firefox-esr") << kFirefox;
    QTest::newRow("edge") << QStringLiteral("microsoft-edge") << QStringLiteral("Microsoft-edge") << kEdge;
    QTest::newRow("brave") << QStringLiteral("brave-browser") << QStringLiteral("Brave-browser") << kBrave;
    // The trailing blank in "zoom " still maps to the desktop identifier.
    QTest::newRow("zoom with blank") << QStringLiteral("zoom ") << QStringLiteral("zoom ") << kZoom;
    // Both Linux Teams clients map to kTeams, so they reach the desktop Teams rules.
    QTest::newRow("teams for linux") << QStringLiteral("teams-for-linux") << QStringLiteral("teams-for-linux") << kTeams;
    QTest::newRow("teams preview") << QStringLiteral("microsoft teams - preview") << QStringLiteral("Microsoft Teams - Preview") << kTeams;
    // With an empty class name, the instance alone decides.
    QTest::newRow("instance only") << QStringLiteral("chromium") << QString() << kChrome;
    // Unknown applications get "x11.wmclass." plus the lower-cased class name ("XTerm" gives
    // "xterm"), falling back to the instance when the class is empty.
    QTest::newRow("unknown") << QStringLiteral("xterm") << QStringLiteral("XTerm") << QStringLiteral("x11.wmclass.xterm");
    QTest::newRow("unknown without class") << QStringLiteral("tool") << QString() << QStringLiteral("x11.wmclass.tool");
    // A class spelling a browser identifier is prefixed and lower-cased, so it cannot equal the
    // exact identifiers the rules accept.
    QTest::newRow("spoofed identifier") << QStringLiteral("x") << QStringLiteral("com.google.Chrome")
                                        << QStringLiteral("x11.wmclass.com.google.chrome");
}

void MeetingRecognitionTest::windowClasses()
{
    QFETCH(QString, instance);
    QFETCH(QString, className);
    QFETCH(QString, bundle);
    // bundleIdentifier and name come back together.
    const BundleIdentifiers::Application application = BundleIdentifiers::forWindowClass(instance, className);
    QCOMPARE(application.bundleIdentifier, bundle);
    // Even unknown applications get a non-empty name.
    QVERIFY(!application.name.isEmpty());
    // An application the table does not know is never judged by a meeting rule.
    if (bundle.startsWith(QLatin1String("x11.wmclass.")))
        QVERIFY(!MeetingAppRegistry::shared().handlerForWindow(QStringLiteral("Zoom Meeting - Meet - abc"), bundle));
}

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(MeetingRecognitionTest)
#include "meeting_recognition_test.moc"
