/*
 * Keeps the onboarding flags in memory and writes every change of the two completion flags to the
 * settings given at construction.
 */
#include "onboarding/onboarding_state.h"

#include "core/shared_instance.h"

#include <QSettings>

OnboardingState::OnboardingState(QSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_hasCompletedRegistration(m_settings.value(QLatin1String(kRegistrationKey), false).toBool())
    , m_hasCompletedTutorial(m_settings.value(QLatin1String(kTutorialKey), false).toBool())
{
}

void OnboardingState::setHasCompletedRegistration(bool value)
{
    m_hasCompletedRegistration = value;
    // Listeners hear of the change before it is written, so a slot that reads the settings at once
    // still finds the old value.
    Q_EMIT hasCompletedRegistrationChanged(value);
    m_settings.setValue(QLatin1String(kRegistrationKey), m_hasCompletedRegistration);
}

void OnboardingState::setHasCompletedTutorial(bool value)
{
    m_hasCompletedTutorial = value;
    Q_EMIT hasCompletedTutorialChanged(value);
    m_settings.setValue(QLatin1String(kTutorialKey), m_hasCompletedTutorial);
}

void OnboardingState::setCurrentFlow(Flow flow)
{
    m_currentFlow = flow;
    Q_EMIT currentFlowChanged(flow);
}

OnboardingState *OnboardingState::shared()
{
    return &SharedInstance<OnboardingState>::get();
}

#include "moc_onboarding_state.cpp"
