#pragma once

#include "api/meeting_prep_data.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class APIError;
class MeetingPrepClient;
class Timer;
class TimerSource;

// Drives the preparation page of one calendar event: loads the preparation, shows `creating`
// when the reply takes longer than 2 seconds or the backend is still generating it, and polls
// every 5 seconds until the generation is finished. Every failure becomes one error text.
//
// A load or poll reply that a newer load or cancelTasks() superseded is dropped, and a reply
// that arrives after the view model is gone touches nothing. A poll ends when the backend
// answers with a client error (the preparation is gone or the sign-in is lost): that error is
// shown. Transient failures (network, time-out, server error) keep polling.
class MeetingPrepViewModel : public QObject
{
    Q_OBJECT

public:
    struct ViewState
    {
        enum class Kind { loaded, error, idle, loading, creating };

        Kind kind = Kind::idle;
        std::optional<MeetingPrepData> prep; // loaded only
        QString message; // error only

        static ViewState loaded(MeetingPrepData prep) { return {Kind::loaded, std::move(prep), {}}; }
        static ViewState error(QString message) { return {Kind::error, std::nullopt, std::move(message)}; }
        static ViewState of(Kind kind) { return {kind, std::nullopt, {}}; }

        // Two loaded states are equal when their preparations' ids are.
        bool operator==(const ViewState &other) const;
    };

    static constexpr std::chrono::milliseconds kPollingInterval{5000};
    static constexpr std::chrono::milliseconds kSlowRequestThreshold{2000};

    MeetingPrepViewModel(MeetingPrepClient &client, TimerSource &timers, QObject *parent = nullptr);
    ~MeetingPrepViewModel() override;

    const ViewState &viewState() const { return m_viewState; }
    const std::optional<MeetingPrepData> &prep() const { return m_prep; }
    bool isPolling() const;

    // Loads the preparation of the calendar event; returns at once while another load is still
    // waiting for its reply. Never fails to its caller.
    QCoro::Task<void> loadMeetingPrep(QString calendarEventId);
    // Stops the poll and the slow-request timer; a load waiting for its reply writes nothing, and
    // the next load starts at once.
    void cancelTasks();

Q_SIGNALS:
    void viewStateChanged();

private:
    void startSlowRequestTimer();
    void handlePrepResult(MeetingPrepData prep, const QString &calendarEventId, bool fromPoll);
    void startPolling(const QString &calendarEventId);
    QCoro::Task<void> pollOnce(QString calendarEventId, quint64 generation);
    void handlePrepAPIError(const APIError &error);
    void handlePrepError(const QString &description);
    void failPrepGeneration();
    void stopPolling();
    void setViewState(ViewState state);

    MeetingPrepClient &m_client;
    TimerSource &m_timers;
    ViewState m_viewState;
    std::optional<MeetingPrepData> m_prep;
    std::unique_ptr<Timer> m_pollTimer;
    std::unique_ptr<Timer> m_slowRequestTimer;
    bool m_isFetching = false;
    // Bumped by every load, cancelTasks() and the end of a poll: a reply whose generation is
    // older is dropped.
    quint64 m_generation = 0;
};
