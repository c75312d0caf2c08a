#pragma once

#include "api/api_error.h"
#include "api/meetings_client.h"

#include <QList>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// One call to the fake client, waiting until the test answers it. Answering resumes the caller
// at once, inside answer() or fail(), so the test sees the outcome on the next line.
template<typename T>
class PendingCall
{
public:
    void answer(T value) { settle(std::move(value), nullptr); }
    void fail(const APIError &error) { settle(std::nullopt, std::make_exception_ptr(error)); }
    bool isAnswered() const { return m_state->settled; }

    // What the client's coroutine awaits.
    auto operator co_await() const
    {
        struct Awaiter
        {
            std::shared_ptr<typename PendingCall::State> state;
            bool await_ready() const { return state->settled; }
            void await_suspend(std::coroutine_handle<> waiter) { state->waiter = waiter; }
            T await_resume()
            {
                if (state->error)
                    std::rethrow_exception(state->error);
                return *state->value;
            }
        };
        return Awaiter{m_state};
    }

private:
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
        bool settled = false;
        std::coroutine_handle<> waiter;
    };

    void settle(std::optional<T> value, std::exception_ptr error)
    {
        if (m_state->settled)
            return;
        m_state->value = std::move(value);
        m_state->error = std::move(error);
        m_state->settled = true;
        if (std::coroutine_handle<> waiter = std::exchange(m_state->waiter, {}))
            waiter.resume();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A MeetingsClient whose calls wait for the test: each call is recorded with its arguments and
// answered (or failed) when the test says so.
//
//     FakeMeetingsClient client;
//     MeetingsListViewModel viewModel(client, clock);
//     viewModel.loadMeetings();
//     QCOMPARE(client.userMeetingCalls.size(), 1);
//     client.userMeetingCalls[0].reply.answer(meetings);
class FakeMeetingsClient : public MeetingsClient
{
public:
    struct UserMeetingsCall
    {
        int limit;
        int offset;
        PendingCall<QList<Meeting>> reply;
    };
    struct PreviousMeetingsCall
    {
        QString companyDomain;
        PendingCall<QList<PreviousMeetingNote>> reply;
    };
    struct MeetingCall
    {
        QString meetingId;
        PendingCall<Meeting> reply;
    };

    QList<UserMeetingsCall> userMeetingCalls;
    QList<PreviousMeetingsCall> previousMeetingCalls;
    QList<MeetingCall> meetingCalls;

    QCoro::Task<QList<Meeting>> fetchUserMeetings(int limit, int offset) override
    {
        userMeetingCalls.append({limit, offset, {}});
        const PendingCall<QList<Meeting>> reply = userMeetingCalls.constLast().reply;
        co_return co_await reply;
    }

    QCoro::Task<QList<PreviousMeetingNote>> fetchPreviousMeetings(QString companyDomain) override
    {
        previousMeetingCalls.append({companyDomain, {}});
        const PendingCall<QList<PreviousMeetingNote>> reply = previousMeetingCalls.constLast().reply;
        co_return co_await reply;
    }

    QCoro::Task<Meeting> fetchMeeting(QString meetingId) override
    {
        meetingCalls.append({meetingId, {}});
        const PendingCall<Meeting> reply = meetingCalls.constLast().reply;
        co_return co_await reply;
    }
};
