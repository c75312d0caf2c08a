/*
 * Checks OnboardingState against a real INI-format QSettings file in a temporary directory. The
 * tests cover the defaults on a fresh store, which values a new instance on the same file reads
 * back, and that a setter emits its change signal before it writes the setting. Each test opens
 * its own QSettings on the shared file, so a second instance stands in for a restart, and
 * cleanup() empties the file so no flag carries into the next test.
 */
#include "onboarding/onboarding_state.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class OnboardingStateTest : public QObject
{
    Q_OBJECT

private:
    // Returns a new QSettings on the same file on every call; destroying one and opening another
    // is how a test simulates restarting the application.
    std::unique_ptr<QSettings> settings()
    {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }

    // Lives as long as the test object, so every test function shares one directory and one
    // settings file.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs after each test function and clears the shared file through a fresh instance.
    void cleanup() { settings()->clear(); }

    void freshInstallationStartsWithNothingCompleted()
    {
        auto store = settings();
        OnboardingState state(*store);
        QCOMPARE(state.hasCompletedRegistration(), false);
        QCOMPARE(state.hasCompletedTutorial(), false);
        QCOMPARE(state.currentFlow(), OnboardingFlow::workAccount);
    }

    void flagsSurviveARestartButTheFlowDoesNot()
    {
        {
            auto store = settings();
            OnboardingState state(*store);
            state.setHasCompletedRegistration(true);
            state.setCurrentFlow(OnboardingFlow::demoSandbox);
        }
        auto store = settings();
        OnboardingState restarted(*store);
        QCOMPARE(restarted.hasCompletedRegistration(), true);
        QCOMPARE(restarted.hasCompletedTutorial(), false);
        // currentFlow is not persisted, so the restarted instance falls back to workAccount even
        // though demoSandbox was set before.
        QCOMPARE(restarted.currentFlow(), OnboardingFlow::workAccount);
        // Reads the raw key to show the flag is written to the file under this name.
        QCOMPARE(store->value(QStringLiteral("hasCompletedRegistration")).toBool(), true);
    }

    void everyAssignmentAnnouncesAndStoresEvenWhenUnchanged()
    {
        auto store = settings();
        store->setValue(QStringLiteral("hasCompletedTutorial"), true);
        OnboardingState state(*store);
        QSignalSpy spy(&state, &OnboardingState::hasCompletedTutorialChanged);
        bool storedWhenAnnounced = false;
        connect(&state, &OnboardingState::hasCompletedTutorialChanged, this,
                [&] { storedWhenAnnounced = store->contains(QStringLiteral("hasCompletedTutorial")); });
        // Removing the key after construction means that, at emission time, the store shows
        // whether the setter had written yet; the setter still runs and signals although the
        // loaded value was already true.
        store->remove(QStringLiteral("hasCompletedTutorial"));

        state.setHasCompletedTutorial(true);

        QCOMPARE(spy.count(), 1);
        QCOMPARE(storedWhenAnnounced, false); // announced first, then stored
        QCOMPARE(store->value(QStringLiteral("hasCompletedTutorial")).toBool(), true);
    }
};

// Needs no GUI, only a core application and its event loop for the signal spy.
QTEST_GUILESS_MAIN(OnboardingStateTest)
#include "tst_onboarding_state.moc"
