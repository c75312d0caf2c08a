#pragma once

#include <QWidget>

class AppRouter;
struct Meeting;
class Clock;
class LoadMoreButton;
class MeetingsClient;
class MeetingsListViewModel;
class QLabel;
class QVBoxLayout;

// The Meetings page: the user's recorded meetings from its own view model, a section of the
// last seven days and one per older month (newest first), "Load more" for further pages, a
// loading view, an empty state and an error banner. A card opens that meeting's page through
// the router. The first page is loaded when the page is made, i.e. each time it comes on screen.
class MeetingsListView : public QWidget
{
    Q_OBJECT

public:
    // The shared meetings client and the system clock.
    explicit MeetingsListView(AppRouter *router, QWidget *parent = nullptr);
    MeetingsListView(AppRouter *router, MeetingsClient &client, const Clock &clock, QWidget *parent = nullptr);

    MeetingsListViewModel *viewModel() const { return m_viewModel; }

private:
    QWidget *buildErrorBanner();
    QWidget *buildLoadingView();
    QWidget *buildEmptyState();
    void refreshState();
    void rebuildList();
    QWidget *buildSection(const QString &title, const QList<Meeting> &meetings);

    AppRouter *m_router;
    MeetingsListViewModel *m_viewModel;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    LoadMoreButton *m_loadMore = nullptr;
};
