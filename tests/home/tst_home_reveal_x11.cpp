// "Show more" on the home screen as the X server shows it, on the app's own clock: the revealed
// card comes in over 0.2 s where the user looks. The screen is grabbed after each frame of the
// reveal has been drawn; several of those grabs, inside the page's visible part, show the card
// part way in (its room part way open and its picture part way faded in), not the page before it
// and not the page after it. The grabs go to VERBALO_SCREENSHOT_DIR when it is set.
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "home/meeting_card_parts.h"
#include "home_test_support.h"
#include "support/app_fixture.h"
#include "support/fake_appearance.h"
#include "support/fake_authorization_source.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace HomeTestData;

namespace {

// One grab of the screen after a frame of the reveal, with how far the reveal had come.
struct Frame
{
    qreal progress; // the share of the reveal's time gone
    QRect standIn;  // in global coordinates
    QImage screen;
};

// Events a minute apart, an hour from now.
QJsonArray eventsMinutesApart(int count, const QDateTime &now)
{
    QJsonArray events;
    for (int index = 0; index < count; ++index)
        events.append(eventJson(QStringLiteral("e%1").arg(index), now, 60 + index));
    return events;
}

QPushButton *visibleButton(const QWidget &view, const QString &objectName)
{
    for (QPushButton *button : view.findChildren<QPushButton *>(objectName)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

} // namespace

class HomeRevealX11Test : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance{ColorScheme::light};

private Q_SLOTS:
    void initTestCase()
    {
        useTimeZone("UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Q_INIT_RESOURCE(app_images);
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "this test looks at the X server's screen");
    }

    void showMoreRevealsWhereTheUserLooks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("previous meetings") << QStringLiteral("showMorePast");
        QTest::newRow("upcoming meetings") << QStringLiteral("showMoreUpcoming");
    }

    void showMoreRevealsWhereTheUserLooks()
    {
        QFETCH(QString, button);
        AppFixture app;
        FakeAuthorizationSource auth{QStringLiteral("Bearer t")};
        app.clock.set(QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC));
        Company company = AppFixture::company();
        company.type = CompanyType::organization;
        app.signIn(AppFixture::user(), company);
        replyWith(app.backend, true, eventsMinutesApart(11, app.clock.now()), meetings(4, app.clock.now()));
        HomeView view(app.context());
        view.resize(1000, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(QTest::qWaitFor([&] { return view.viewModel()->hasLoadedOnce(); }));
        QPushButton *more = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (more = visibleButton(view, button)) != nullptr; }),
                 qPrintable(QStringLiteral("%1 meetings, %2 events, loading %3")
                                .arg(view.viewModel()->pastMeetings().size())
                                .arg(view.viewModel()->upcomingMeetings().size())
                                .arg(view.viewModel()->isLoading())));
        // The button in sight, as a user clicking it has it.
        auto *page = view.findChild<QScrollArea *>(QStringLiteral("homeContent"));
        page->ensureWidgetVisible(more, 0, 200);
        QVERIFY(QTest::qWaitFor(
            [&] { return view.findChildren<QWidget *>(QStringLiteral("transitionStandIn")).isEmpty(); }));

        // Each frame of the reveal, grabbed once the window has drawn it and handed it to the server
        // (a grab queued behind the frame's paint, on the same connection as the drawing).
        QList<Frame> frames;
        QPointer<QWidget> standIn;
        QPointer<QVariantAnimation> reveal;
        const auto grab = [&] {
            if (!standIn || !reveal || reveal->state() != QAbstractAnimation::Running)
                return;
            const QRect shown(view.mapToGlobal(QPoint()), view.size());
            frames.append(
                {reveal->currentTime() / qreal(reveal->duration()),
                 QRect(standIn->mapToGlobal(QPoint()), standIn->size()),
                 view.screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()).toImage()});
        };
        const QList<HomeCard *> before = view.findChildren<HomeCard *>();
        QTest::mouseClick(more, Qt::LeftButton);
        QPointer<HomeCard> revealed;
        for (HomeCard *card : view.findChildren<HomeCard *>()) {
            if (!before.contains(card))
                revealed = card;
        }
        QVERIFY(revealed);
        const int fullHeight = revealed->height();
        standIn = view.findChild<QWidget *>(QStringLiteral("transitionStandIn"));
        QVERIFY(standIn);
        reveal = standIn->findChild<QVariantAnimation *>(QStringLiteral("transitionAnimation"));
        QVERIFY(reveal);
        QCOMPARE(reveal->duration(), 200);
        connect(reveal, &QVariantAnimation::valueChanged, &view,
                [&] { QMetaObject::invokeMethod(&view, grab, Qt::QueuedConnection); });
        QSignalSpy finished(reveal, &QAbstractAnimation::finished);
        QVERIFY(finished.wait(5000));

        // The page's visible part, on the screen.
        const QRect sight(page->viewport()->mapToGlobal(QPoint()), page->viewport()->size());
        const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
        int midway = 0;
        QStringList seen;
        for (const Frame &frame : std::as_const(frames)) {
            seen.append(QStringLiteral("%1 (%2 high)").arg(frame.progress, 0, 'f', 2).arg(frame.standIn.height()));
            if (!directory.isEmpty())
                frame.screen.save(
                    QDir(directory).filePath(QStringLiteral("home-reveal-%1-%2.png")
                                                 .arg(button)
                                                 .arg(qRound(frame.progress * 100), 3, 10, QLatin1Char('0'))));
            if (frame.progress < 0.15 || frame.progress > 0.85)
                continue;
            // The room part way open, wholly inside what the user sees.
            if (frame.standIn.height() < 2 || frame.standIn.height() >= fullHeight || !sight.contains(frame.standIn))
                continue;
            ++midway;
        }
        QVERIFY2(midway >= 3,
                 qPrintable(QStringLiteral("%1 frames midway in sight; frames at %2")
                                .arg(midway)
                                .arg(seen.join(QStringLiteral(", ")))));
        // At the end the card stands where its room opened.
        QVERIFY(QTest::qWaitFor(
            [&] { return view.findChildren<QWidget *>(QStringLiteral("transitionStandIn")).isEmpty(); }));
        QVERIFY(revealed && revealed->isVisible());
        QCOMPARE(revealed->height(), fullHeight);
    }
};

QTEST_MAIN(HomeRevealX11Test)
#include "tst_home_reveal_x11.moc"
