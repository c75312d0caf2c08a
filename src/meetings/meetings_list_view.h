#pragma once

#include "meetings/meetings_list_view_model.h"

#include <QWidget>

#include <QUuid>

#include <optional>

class AppRouter;
class Clock;
class LoadMoreButton;
class MeetingCard;
class MeetingsClient;
class MeetingsListViewModel;
class QLabel;
class QVBoxLayout;
class ScrollArea;

// The Meetings page: the user's recorded meetings from its own view model, a section of the
// last seven days and one per older month (newest first), "Load more" for further pages, a
// loading view, an empty state and an error banner. A card opens that meeting's page through
// the router. The first page is loaded when the page is made, i.e. each time it comes on screen.
// A page made to show again where an earlier one was (back from a meeting) shows the pages that
// one had loaded, scrolled as it was, and then loads the first page afresh, keeping the further
// pages behind it; a list built anew keeps the card at the top of the view where it was.
class MeetingsListView : public QWidget
{
    Q_OBJECT

public:
    // Where a page stood: the pages it had loaded and how far it was scrolled.
    struct Place
    {
        MeetingsListViewModel::Pages pages;
        int scrollPosition = 0;
        std::optional<QUuid> focusedMeeting; // the card that had the keyboard focus, which gets it back
    };

    // The client and the clock are not owned and must outlive the view.
    MeetingsListView(AppRouter *router, MeetingsClient &client, const Clock &clock,
                     std::optional<Place> place = std::nullopt, QWidget *parent = nullptr);

    MeetingsListViewModel *viewModel() const { return m_viewModel; }
    Place place() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Gives the keyboard focus to the card of m_focusedMeeting once it is on screen.
    void focusCard();
    // The meeting of the list's card that holds the keyboard focus, if one does.
    std::optional<QUuid> focusedCardMeeting() const;
    MeetingCard *cardOf(const QUuid &meetingId) const;
    QWidget *buildErrorBanner();
    QWidget *buildLoadingView();
    QWidget *buildEmptyState();
    void refreshState();
    void rebuildList();
    QWidget *buildSection(const QString &title, const QList<Meeting> &meetings);

    AppRouter *m_router;
    MeetingsListViewModel *m_viewModel;
    ScrollArea *m_scroll = nullptr;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    LoadMoreButton *m_loadMore = nullptr;
    std::optional<QUuid> m_focusedMeeting;   // the card to be focused once it is built and shown
    QMetaObject::Connection m_keepingAnchor; // puts the top card back once a new list is laid out
};
