#pragma once

#include <QObject>

class QSettings;

// Where the user stands in onboarding. The two completion flags survive restarts in the
// settings under their own names; the flow lives in memory only.
class OnboardingState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasCompletedRegistration READ hasCompletedRegistration WRITE setHasCompletedRegistration NOTIFY hasCompletedRegistrationChanged)
    Q_PROPERTY(bool hasCompletedTutorial READ hasCompletedTutorial WRITE setHasCompletedTutorial NOTIFY hasCompletedTutorialChanged)
    Q_PROPERTY(Flow currentFlow READ currentFlow WRITE setCurrentFlow NOTIFY currentFlowChanged)

public:
    enum class Flow { workAccount, demoSandbox };
    Q_ENUM(Flow)

    static constexpr auto kRegistrationKey = "hasCompletedRegistration";
    static constexpr auto kTutorialKey = "hasCompletedTutorial";

    // Reads both flags once from the settings (the app's own in the app; not owned, they must
    // outlive this object).
    explicit OnboardingState(QSettings &settings, QObject *parent = nullptr);

    bool hasCompletedRegistration() const { return m_hasCompletedRegistration; }
    bool hasCompletedTutorial() const { return m_hasCompletedTutorial; }
    Flow currentFlow() const { return m_currentFlow; }

    // Every assignment announces the value and then stores it, also when it does not change.
    void setHasCompletedRegistration(bool value);
    void setHasCompletedTutorial(bool value);
    void setCurrentFlow(Flow flow);

    // A company creation the user left (Abort) ended with the company created after all; the
    // signed-out screens tell the user.
    void reportCompanyCreatedAfterLeaving(const QString &companyName)
    {
        Q_EMIT companyCreatedAfterLeaving(companyName);
    }

    // The registered state.
    static OnboardingState *shared();

Q_SIGNALS:
    void hasCompletedRegistrationChanged(bool value);
    void hasCompletedTutorialChanged(bool value);
    void currentFlowChanged(OnboardingState::Flow flow);
    void companyCreatedAfterLeaving(const QString &companyName);

private:
    QSettings &m_settings;
    bool m_hasCompletedRegistration;
    bool m_hasCompletedTutorial;
    Flow m_currentFlow = Flow::workAccount;
};

using OnboardingFlow = OnboardingState::Flow;
