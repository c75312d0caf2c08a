#pragma once

#include <QWidget>

class AccountActionButton;
class AppRouter;
class AvatarView;
class MainLayoutViewModel;
class QListWidget;
class ElidedLabel;

// The main layout's sidebar: the user and company, the tab list bound to the router's tab,
// and the account actions.
class SidebarView : public QWidget
{
    Q_OBJECT

public:
    SidebarView(MainLayoutViewModel *viewModel, AppRouter *router, QWidget *parent = nullptr);

Q_SIGNALS:
    void accountSettingsRequested();

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void refreshSession();
    void refreshTabs();
    void selectRouterTab();

    MainLayoutViewModel *m_viewModel;
    AppRouter *m_router;
    AvatarView *m_avatar = nullptr;
    ElidedLabel *m_userName = nullptr;
    ElidedLabel *m_companyName = nullptr;
    QListWidget *m_tabs = nullptr;
    AccountActionButton *m_accountSettings = nullptr;
};
