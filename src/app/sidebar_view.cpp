/*
 * Builds the sidebar of the main layout: a header with the avatar and names, a tab list, and a
 * footer with the account actions. The tab list and the router keep each other in step. Picking a
 * row sets the router's root tab, and a change of the router's tab selects the matching row.
 * QSignalBlocker keeps each of these updates from feeding back into the other. A change of session
 * refreshes the header and rebuilds the rows from the view model's listed tabs.
 */
#include "app/sidebar_view.h"

#include "app/account_action_button.h"
#include "app/avatar_view.h"
#include "app/main_layout_view_model.h"
#include "core/app_router.h"
#include "core/tasks.h"
#include "ui/color.h"
#include "ui/divider.h"
#include "ui/elided_label.h"
#include "ui/focus_ring.h"
#include "ui/scroll_area.h"
#include "ui/symbol_icon.h"
#include "ui/system_text_style.h"
#include "ui/theme_binding.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Each row keeps its MainLayoutTab as an int under this role, and every lookup reads it back from
// there.
constexpr int kTabRole = Qt::UserRole;

// The tabs as a list: Up and Down choose a tab; Home, End, Page Up and Page Down go on to the
// window, which scrolls the page beside, as these keys do everywhere else.
class TabList final : public QListWidget
{
protected:
    // Ignoring the event lets it go on to the parent widgets; every other key gets the list's
    // usual handling.
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->ignore();
            return;
        default:
            QListWidget::keyPressEvent(event);
        }
    }
};

struct TabRow
{
    QString text;
    QString symbol;
};

// Knowledge Base is handled after the switch, so every path returns a row.
TabRow rowFor(MainLayoutTab tab)
{
    switch (tab) {
    case MainLayoutTab::home:
        return {QStringLiteral("Home"), QStringLiteral("house")};
    case MainLayoutTab::meetings:
        return {QStringLiteral("Meetings"), QStringLiteral("bubble.left.and.bubble.right")};
    case MainLayoutTab::knowledgeBase:
        break;
    }
    return {QStringLiteral("Knowledge Base"), QStringLiteral("book.fill")};
}

} // namespace

SidebarView::SidebarView(MainLayoutViewModel *viewModel, AppRouter *router, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_router(router)
{
    setObjectName(QStringLiteral("sidebar"));
    setAutoFillBackground(true);
    ThemeBinding::bindPalette(this, QPalette::Window, Color::secondaryBackground());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new Divider);
    column->addSpacing(12);

    m_tabs = new TabList;
    m_tabs->setObjectName(QStringLiteral("tabList"));
    m_tabs->setFrameShape(QFrame::NoFrame);
    m_tabs->setIconSize(QSize(18, 18));
    ThemeBinding::bindStyleSheet(
        m_tabs,
        QStringLiteral("QListWidget { background: transparent; font-size: 13px; outline: none; padding: 4px; }"
                       "QListWidget::item { padding: 4px 8px; border-radius: 6px; color: %1; }"
                       "QListWidget::item:selected { background: %2; }"),
        {Color::textPrimary(), Color::accentSubtle()});
    ScrollArea::style(m_tabs);
    // The keyboard focus rings the whole list; the selected row shows which tab Up and Down reach.
    FocusRing::attach(m_tabs, 8);
    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(8, 0, 8, 0);
    tabs->addWidget(m_tabs);
    column->addLayout(tabs, 1);
    column->addWidget(buildFooter());

    // A null current item, for example after the list is cleared, changes nothing in the router.
    connect(m_tabs, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            m_router->setRootTab(MainLayoutTab(item->data(kTabRole).toInt()));
    });
    // Router changes only select a row; because selectRouterTab blocks the list's signals, this
    // never sends the tab back to the router.
    connect(m_router, &AppRouter::rootTabChanged, this, &SidebarView::selectRouterTab);
    connect(m_viewModel, &MainLayoutViewModel::sessionChanged, this, &SidebarView::refreshSession);
    // Fills the header and the tabs once for the session already there.
    refreshSession();
}

QWidget *SidebarView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);
    m_avatar = new AvatarView;
    m_avatar->setObjectName(QStringLiteral("avatar"));
    row->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    // Long names end with an ellipsis and show whole in their tool tips.
    m_userName = new ElidedLabel(QString(), SystemTextStyle::subheadline(QFont::Medium), Color::textPrimary());
    m_userName->setObjectName(QStringLiteral("userName"));
    m_companyName = new ElidedLabel(QString(), SystemTextStyle::caption(), Color::textSecondary());
    m_companyName->setObjectName(QStringLiteral("companyName"));
    names->addWidget(m_userName);
    names->addWidget(m_companyName);
    row->addLayout(names, 1);
    return header;
}

QWidget *SidebarView::buildFooter()
{
    auto *footer = new QWidget;
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(8);
    column->addWidget(new Divider);
    column->addSpacing(8);
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    auto *help = new AccountActionButton(QStringLiteral("questionmark.circle"), QStringLiteral("Help"));
    connect(help, &QPushButton::clicked, m_viewModel, &MainLayoutViewModel::openHelp);
    m_accountSettings = new AccountActionButton(QStringLiteral("gear"), QStringLiteral("Account settings"));
    connect(m_accountSettings, &QPushButton::clicked, this, &SidebarView::accountSettingsRequested);
    auto *signOut = new AccountActionButton(QStringLiteral("arrow.right.square"), QStringLiteral("Sign Out"));
    connect(signOut, &QPushButton::clicked, m_viewModel,
            [viewModel = m_viewModel] { Tasks::launch(QStringLiteral("Sign-out"), viewModel->signOut()); });
    actions->addWidget(help);
    actions->addWidget(m_accountSettings);
    actions->addWidget(signOut);
    column->addLayout(actions);
    return footer;
}

void SidebarView::refreshSession()
{
    // The tabs are rebuilt after the header because the listed tabs come from the view model and
    // may differ with the session.
    m_avatar->setInitial(m_viewModel->avatarInitial());
    m_userName->setText(m_viewModel->userDisplayName());
    m_companyName->setText(m_viewModel->companyName());
    m_accountSettings->setVisible(m_viewModel->showsAccountSettings());
    refreshTabs();
}

void SidebarView::refreshTabs()
{
    // Without the blocker, clearing and adding rows could move the current item and push a tab to
    // the router while the list is only being rebuilt.
    const QSignalBlocker blocker(m_tabs);
    m_tabs->clear();
    for (const MainLayoutTab tab : m_viewModel->listedTabs()) {
        const TabRow row = rowFor(tab);
        auto *item = new QListWidgetItem(row.text, m_tabs);
        item->setData(kTabRole, int(tab));
    }
    // Icons are drawn in the primary text colour resolved for the scheme the binding passes in;
    // each row finds its symbol again from its stored tab.
    ThemeBinding::bind(m_tabs, QStringLiteral("icons"), [tabs = m_tabs](ColorScheme scheme) {
        for (int row = 0; row < tabs->count(); ++row) {
            QListWidgetItem *item = tabs->item(row);
            const QString symbol = rowFor(MainLayoutTab(item->data(kTabRole).toInt())).symbol;
            item->setIcon(SymbolIcon::icon(symbol, 16, Color::textPrimary().resolve(scheme)));
        }
    });
    // Rows that have just been rebuilt would otherwise start with no selection, or the wrong one.
    selectRouterTab();
}

void SidebarView::selectRouterTab()
{
    const QSignalBlocker blocker(m_tabs);
    // The selection is cleared first, so a router tab that is not listed leaves no row selected.
    m_tabs->setCurrentItem(nullptr);
    for (int row = 0; row < m_tabs->count(); ++row) {
        if (MainLayoutTab(m_tabs->item(row)->data(kTabRole).toInt()) == m_router->rootTab())
            m_tabs->setCurrentRow(row);
    }
}

#include "moc_sidebar_view.cpp"
