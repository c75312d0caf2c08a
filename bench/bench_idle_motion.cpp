// Processor time while nothing changes on screen, with every animation of the screens built: the
// main window signed in (with the tutorial laid over it, and without), and the meeting pill. An
// animation left running, or a timer that redraws for nothing, shows here as a share of one core.
#include "app/main_window.h"
#include "bench_report.h"
#include "overlay/in_meeting_menu_view.h"
#include "overlay/meeting_assistant_view.h"
#include "support/app_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <ctime>
#include <functional>

namespace {

constexpr int kSettleMilliseconds = 3000;
constexpr int kIdleMilliseconds = 5000;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Lets what is on screen settle (loads, fades), then gives the processor share of the event loop
// over the idle period, in percent of one core.
double idleCpuPercent()
{
    QTest::qWait(kSettleMilliseconds);
    const double before = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(kIdleMilliseconds);
    return 100.0 * (processCpuSeconds() - before) / (double(wall.elapsed()) / 1000.0);
}

double mainWindowIdle(bool tutorialDone)
{
    AppFixture app;
    app.onboardingState.setHasCompletedRegistration(true);
    app.onboardingState.setHasCompletedTutorial(tutorialDone);
    app.signIn(AppFixture::user(), AppFixture::company());
    MainWindow window(app.context());
    window.show();
    return idleCpuPercent();
}

double pillIdle()
{
    AppFixture app; // the shared services the pill draws with (appearance, images)
    InMeetingMenuActions menu{[] {}, [] { return std::optional<QString>(); }, [](const QString &) {},
                              [](QObject *, std::function<void()>) {}};
    MeetingAssistantView pill([] {}, [] {}, menu, nullptr);
    pill.show();
    return idleCpuPercent();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(app_images);
    BenchReport::row(QStringLiteral("Idle CPU, main window with the tutorial"), mainWindowIdle(false),
                     QStringLiteral("%"), 2);
    BenchReport::row(QStringLiteral("Idle CPU, main window"), mainWindowIdle(true), QStringLiteral("%"), 2);
    BenchReport::row(QStringLiteral("Idle CPU, meeting pill"), pillIdle(), QStringLiteral("%"), 2);
    return 0;
}
