/*
 * Holds the app-wide in-meeting and account-setup flags and the signed-in user and company, with
 * each setter emitting its change signal.
 */
#include "app/app_state.h"

AppState *AppState::shared()
{
    // A function-local static, built on the first call and kept until the program exits.
    static AppState state;
    return &state;
}

void AppState::setIsInMeeting(bool isInMeeting)
{
    // The flag and user setters emit even when the value is unchanged; only the company setter
    // compares first.
    m_isInMeeting = isInMeeting;
    Q_EMIT isInMeetingChanged();
}

void AppState::setCurrentUser(std::optional<User> user)
{
    m_currentUser = std::move(user);
    Q_EMIT currentUserChanged();
}

void AppState::setCurrentCompany(std::optional<Company> company)
{
    if (company == m_currentCompany)
        return;
    m_currentCompany = std::move(company);
    Q_EMIT currentCompanyChanged();
}

void AppState::setSession(const User &user, const std::optional<Company> &company)
{
    // The user is set before the company, so currentUserChanged always comes before any
    // currentCompanyChanged.
    setCurrentUser(user);
    setCurrentCompany(company);
}

void AppState::clearSession()
{
    setCurrentUser(std::nullopt);
    setCurrentCompany(std::nullopt);
}

void AppState::setSettingUpAccount(bool settingUp)
{
    m_isSettingUpAccount = settingUp;
    Q_EMIT settingUpAccountChanged();
}
