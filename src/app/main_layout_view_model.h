#pragma once

#include "core/app_context.h"
#include "core/app_router.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QVariantMap>

// The state and actions of the signed-in user's main layout: the sidebar's header, tab rows
// and account actions, "Start Meeting", and the services that run while the layout is shown.
class MainLayoutViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kManualMeetingTitle = "Manual Meeting";
    static constexpr auto kPlaceholderCompanyName = "Your company";

    explicit MainLayoutViewModel(const AppContext &context, QObject *parent = nullptr);
    ~MainLayoutViewModel() override;

    // Home and Meetings always; Knowledge Base unless the company's features hide it.
    QList<MainLayoutTab> listedTabs() const;
    // Accounts of enterprise teams are managed by their administrators.
    bool showsAccountSettings() const;
    QString userDisplayName() const;
    // The first character of the display name; empty when there is none to show.
    QString avatarInitial() const;
    QString companyName() const;

    // The layout came on screen / left it: detection, the preparation reminder and the
    // "showMeetingPrep" observer run in between.
    void activate();
    void deactivate();
    bool isActive() const { return m_isActive; }

    // Starts a meeting by hand unless one is running; never fails.
    QCoro::Task<void> startMeeting();
    QCoro::Task<void> signOut();
    void openHelp();

Q_SIGNALS:
    // The signed-in user or company changed: header, tabs and account actions may differ.
    void sessionChanged();

private:
    void handleCompanyChange();
    void handleShowMeetingPrep(const QVariantMap &userInfo);

    AppContext m_context;
    bool m_isActive = false;
    QMetaObject::Connection m_showMeetingPrepObserver;
};
