// One start of the app for bench_startup, built the way main() builds it (without the
// single-instance check), that prints when its window and its main layout first painted, as
// "bench-mark <name> <monotonic nanoseconds>". With --idle it stays 30 s on the main layout, then
// prints its resident and proportional set size ("bench-mark rss|pss <kilobytes>"). It links
// what the app links and nothing more, so its start and its memory are the app's.
#include "app/app_services.h"
#include "app/main_layout_view.h"
#include "app/main_window.h"
#include "app/startup_task.h"
#include "app/system_platform.h"
#include "core/tasks.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int kIdleSeconds = 30;

qint64 monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void printMark(const QString &name, qint64 value)
{
    std::printf("bench-mark %s %lld\n", qPrintable(name), static_cast<long long>(value));
    std::fflush(stdout);
}

// Reads "Rss:" and "Pss:" of this process, in kilobytes.
void printMemory()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/smaps_rollup");
    const QString text = QString::fromLatin1(rollup.readAll());
    for (const QString &key : {QStringLiteral("Rss"), QStringLiteral("Pss")}) {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^%1:\\s+(\\d+) kB").arg(key),
                                                                 QRegularExpression::MultilineOption)
                                                  .match(text);
        printMark(key.toLower(), match.captured(1).toLongLong());
    }
}

// Notes the first paint of the window and of the main layout.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget &window, std::function<void()> mainLayoutPainted)
        : m_window(window)
        , m_mainLayoutPainted(std::move(mainLayoutPainted))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!m_windowPainted && widget->window() == &m_window) {
            m_windowPainted = true;
            printMark(QStringLiteral("window"), monotonicNanoseconds());
        }
        for (QWidget *ancestor = widget; ancestor && !m_layoutPainted; ancestor = ancestor->parentWidget()) {
            if (qobject_cast<MainLayoutView *>(ancestor)) {
                m_layoutPainted = true;
                printMark(QStringLiteral("main"), monotonicNanoseconds());
                QTimer::singleShot(0, this, m_mainLayoutPainted);
            }
        }
        return false;
    }

private:
    QWidget &m_window;
    std::function<void()> m_mainLayoutPainted;
    bool m_windowPainted = false;
    bool m_layoutPainted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    const bool idle = argc > 1 && QByteArray(argv[1]) == "--idle";
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbalo"));
    QApplication::setOrganizationName(QStringLiteral("Verbalo"));
    Q_INIT_RESOURCE(app_images);

    SystemPlatform platform;
    AppServices services(platform.parts());
    MainWindow window(services.context());
    PaintWatch watch(window, [idle] {
        if (!idle) {
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(std::chrono::seconds(kIdleSeconds), [] {
            printMemory();
            QCoreApplication::quit();
        });
    });
    window.show();
    Tasks::launch(QStringLiteral("Start-up"),
                  runStartupTask(&services.authentication.manager, &services.keptSpeechRecovery,
                                 &services.meetingSessionManager));
    return app.exec();
}
