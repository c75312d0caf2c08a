#pragma once

#include "core/app_context.h"
#include "meetings/meetings_list_view.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class MainLayoutViewModel;
class ScreenSwitcher;
class SheetOverlay;
class SidebarColumn;
class QKeySequence;

// The signed-in user's window: the sidebar with the tab's screen beside it, or, while the
// router has a page open, that page across the whole window. Owns the settings sheet.
class MainLayoutView : public QWidget
{
    Q_OBJECT

public:
    explicit MainLayoutView(const AppContext &context, QWidget *parent = nullptr);

    MainLayoutViewModel *viewModel() const { return m_viewModel; }
    // The sidebar's visibility and width, kept while the layout lives.
    SidebarColumn *sidebarColumn() const { return m_sidebarColumn; }
    // The keys that hide and show the sidebar; Ctrl+Alt+[ and ] make it narrower and wider.
    static QKeySequence toggleSidebarKeys();

    // The layout came on screen / is leaving it, and so do the pages it shows.
    void activate();
    void deactivate();

    void presentSettings();

private:
    QWidget *buildTabMode(QWidget *parent);
    // Where the keyboard goes on the tab's screen when the tabs come back from a page.
    struct ReturnFocus
    {
        MeetingsListView::Focus meetings = MeetingsListView::Focus::unchanged;
        std::optional<QString> homePrep; // the event whose "Prep" opened the page
    };
    QWidget *buildTabScreen(QWidget *parent, const ReturnFocus &focus) const;
    void refreshMode();

    AppContext m_context;
    MainLayoutViewModel *m_viewModel;
    ScreenSwitcher *m_modeSwitcher;
    SidebarColumn *m_sidebarColumn;
    QString m_shownPage;
    int m_pageCount = 0;
    QPointer<SheetOverlay> m_settingsSheet;
    // Where the keyboard goes on the meetings list when the tabs come back from a page opened
    // over it: to its first card when a card of it had the keyboard.
    // And on the home screen: to the "Prep" that opened the preparation page when it had the
    // keyboard.
    ReturnFocus m_returnFocus;
};
