#pragma once

#include "api/company.h"
#include "api/user.h"

#include <QObject>

#include <optional>

// Who is signed in: the user and that user's company (absent while the user has none), whether
// a meeting was started by hand, and whether an account set-up sheet is open. Every assignment
// tells observers, even of an equal value, except the company's: an equal company changes
// nothing and tells no one (a screen switch or reload on it would throw away what is shown).
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isInMeeting READ isInMeeting WRITE setIsInMeeting NOTIFY isInMeetingChanged)

public:
    using QObject::QObject;

    // The app's one session record, registered by the composition root.
    static AppState *shared();

    bool isInMeeting() const { return m_isInMeeting; }
    void setIsInMeeting(bool isInMeeting);

    const std::optional<User> &currentUser() const { return m_currentUser; }
    // The id of the current user; none while nobody is signed in.
    std::optional<QUuid> currentUserId() const { return m_currentUser ? std::optional<QUuid>(m_currentUser->id) : std::nullopt; }
    void setCurrentUser(std::optional<User> user);

    const std::optional<Company> &currentCompany() const { return m_currentCompany; }
    void setCurrentCompany(std::optional<Company> company);

    // Sets the user, then the company (absent when none is given).
    void setSession(const User &user, const std::optional<Company> &company);
    // Clears the user, then the company.
    void clearSession();

    // An account set-up sheet is open over the main layout: it may sign in another account and
    // connect it to a new company, and the main layout stays until it closes.
    bool isSettingUpAccount() const { return m_isSettingUpAccount; }
    void setSettingUpAccount(bool settingUp);

Q_SIGNALS:
    void isInMeetingChanged();
    void currentUserChanged();
    void currentCompanyChanged();
    void settingUpAccountChanged();

private:
    bool m_isInMeeting = false;
    std::optional<User> m_currentUser;
    std::optional<Company> m_currentCompany;
    bool m_isSettingUpAccount = false;
};
