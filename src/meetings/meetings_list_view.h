#pragma once

#include "meetings/meetings_list_view_model.h"
#include "ui/screen_presence.h"

#include <QWidget>

#include <QUuid>

#include <optional>

class AppRouter;
class Clock;
class KeptSpeechRecovery;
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
// the router. The first page is loaded each time the page comes on screen: when it is made (back
// from a meeting too: the pages loaded with "Load more" are not kept) and when the window comes
// back from the tray. A list built anew keeps the card at the top of the view where it was.
class MeetingsListView : public QWidget, public ScreenPresence
{
    Q_OBJECT

public:
    // Where the keyboard goes when the page comes: nowhere in particular, or (the page came back
    // by keyboard) to the first card on screen once the first page is shown.
    enum class Focus { unchanged, firstCard };

    // The client and the clock are not owned and must outlive the view.
    MeetingsListView(AppRouter *router, MeetingsClient &client, const Clock &clock, Focus focus = Focus::unchanged,
                     QWidget *parent = nullptr);

    MeetingsListViewModel *viewModel() const { return m_viewModel; }
    // The card of each meeting whose speech kept on disk the recovery is still adding says so,
    // until that meeting's recovery ends; then the list is read again, so that the card shows the
    // meeting as stored now. The recovery is not owned and must outlive the view.
    void showFinishingOf(const KeptSpeechRecovery *recovery);
    // One of the list's cards holds the keyboard focus.
    bool hasFocusedCard() const;

protected:
    void showEvent(QShowEvent *event) override;
    void cameOnScreen() override;

private:
    // Gives the keyboard focus to the first card on screen, when asked to, once there is one.
    void focusCard();
    void focusShown(MeetingCard *card);
    MeetingCard *cardOf(const QUuid &meetingId) const;
    QWidget *buildErrorBanner();
    QWidget *buildLoadingView();
    QWidget *buildEmptyState();
    void refreshState();
    void rebuildList();
    QWidget *buildSection(const QString &title, const QList<Meeting> &meetings);

    void refreshFinishing();

    AppRouter *m_router;
    MeetingsListViewModel *m_viewModel;
    const KeptSpeechRecovery *m_finishing = nullptr;
    ScrollArea *m_scroll = nullptr;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    LoadMoreButton *m_loadMore = nullptr;
    Focus m_focus;                           // done once, when the first card is shown
    QMetaObject::Connection m_keepingAnchor; // puts the top card back once a new list is laid out
};
