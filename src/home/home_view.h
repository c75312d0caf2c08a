#pragma once

#include "core/app_context.h"
#include "ui/screen_presence.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class HomeCard;

// A card on the home screen and the record (as JSON) it was made from.
struct KeptCard
{
    QPointer<HomeCard> card;
    QByteArray record;
};
class HomeViewModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SheetOverlay;
class Timer;

// The home tab: the user's day from top to bottom, recorded meetings ("Previous Meetings"),
// the meeting going on now, a marker with the current time and the upcoming meetings grouped by
// day, with a banner for demo workspaces, the last load error, a notice when the calendar is
// not connected, an empty state and "Add meeting manually".
//
// The page lives while its tab is shown: making it starts the first load, the 60-second refresh,
// the clock of the now marker and the "companyDidChange" observer; destroying it stops them all
// and closes the sheets it opened. While the window is closed into the tray they stop too, and
// showing it again starts them afresh with a new load.
//
// The page keeps its place: a tick of the clock changes only the now marker and the day
// headings, and a load or "Show more" keeps the card of every event or meeting that did not
// change, so the scroll position, the keyboard focus and the pointer's hover stay where they were.
class HomeView : public QWidget, public ScreenPresence
{
    Q_OBJECT

public:
    static constexpr int kShowMorePast = 5;
    static constexpr int kShowMoreUpcoming = 10;
    static constexpr int kShowMoreMilliseconds = 200;

    explicit HomeView(const AppContext &context, QWidget *parent = nullptr);
    ~HomeView() override;

    HomeViewModel *viewModel() const { return m_viewModel; }
    const QDateTime &currentTime() const { return m_currentTime; }
    const std::optional<QString> &hoveredCardId() const { return m_hoveredCardId; }

    void showMorePastMeetings();
    void showMoreUpcomingMeetings();
    void openAddMeetingSheet();
    // "Set up my company": the work-account sheet for a work address, the personal one otherwise.
    void handleSetUpCompany();

    // Back from the preparation page that the event's "Prep" opened: the keyboard goes back to
    // that "Prep" once its card is on the page.
    void focusPrepOnceShown(const QString &eventId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cameOnScreen() override;
    void leftScreen() override;
    QWidget *buildLoadingView();
    QWidget *buildContent();
    QWidget *buildDemoBanner();
    QWidget *buildErrorBox();
    QWidget *buildCalendarNotice();
    QWidget *buildNowMarker();
    QWidget *buildEmptyState();
    QWidget *buildAddMeetingButton();
    QPushButton *showMoreButton(const QString &chevron);
    QWidget *buildSection(const QString &title, QWidget *before, QWidget *after);
    void arrangePastSection(QHash<QString, KeptCard> &kept);
    // The past meetings whose kept speech the start's recovery is still adding say so.
    void refreshFinishing();
    void arrangeOngoingSection(QHash<QString, KeptCard> &kept);
    void arrangeUpcomingSection(QHash<QString, KeptCard> &kept);
    // The card of the key from the last arrangement when its record is unchanged, else made.
    HomeCard *keptCard(QHash<QString, KeptCard> &kept, const QString &key, const QByteArray &record,
                       const std::function<HomeCard *()> &make);
    void refreshDayHeaders();
    void refreshShowMoreHover();
    // Runs showMore with the section's growth animated.
    void animateShowMore(QWidget *section, const std::function<void()> &showMore);
    void handleCardHover(const QString &cardId, bool hovering);
    void handleClockTick();
    void setShowMoreHover(bool hovering);
    void setAddMeetingHover(bool hovering);
    void openAccountSetupSheet(bool workAccount);
    void refreshLoadState();
    void refreshBanner();
    void refreshTimeline();
    void refreshAddMeetingSheet();
    void focusPendingPrep();

    AppContext m_context;
    HomeViewModel *m_viewModel;
    std::optional<QUuid> m_shownUserId; // whose meetings are shown
    QDateTime m_currentTime;
    std::unique_ptr<Timer> m_timeUpdateTimer;
    QMetaObject::Connection m_companyDidChangeObserver;
    std::optional<QString> m_prepToFocus; // the event whose "Prep" takes the keyboard when shown
    std::optional<QString> m_hoveredCardId;
    bool m_showMoreHover = false;
    bool m_addMeetingHover = false;

    QStackedWidget *m_stack = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_calendarNotice = nullptr;
    QWidget *m_pastSection = nullptr;
    QWidget *m_ongoingSection = nullptr;
    QWidget *m_nowMarker = nullptr;
    QLabel *m_nowTime = nullptr;
    QWidget *m_upcomingSection = nullptr;
    QWidget *m_emptyState = nullptr;
    QPushButton *m_addMeetingButton = nullptr;
    QPushButton *m_showMorePast = nullptr;
    QPushButton *m_showMoreUpcoming = nullptr;
    // The cards shown, by section and identity, with the record each shows.
    QHash<QString, KeptCard> m_cards;
    QMap<QDate, QPointer<QWidget>> m_dayGroups;
    QPointer<SheetOverlay> m_addMeetingSheet;
    QPointer<SheetOverlay> m_accountSetupSheet;
};
