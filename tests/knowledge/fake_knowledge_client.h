#pragma once

#include "knowledge/knowledge_base_api_service.h"

#include "direct_waits.h"

#include <QObject>

#include <exception>
#include <functional>
#include <optional>

// The knowledge-base client as the view model sees it, without a network: every call is recorded
// and waits until the test answers it (answer(...) for the oldest call still waiting), so states
// while a request is in flight can be looked at.
//
//     FakeKnowledgeClient client;
//     KnowledgeBaseViewModel viewModel(&client);       // the first load is waiting
//     client.answerList({item});
//     client.fail(APIError::forbidden());              // answers the next call with an error
class FakeKnowledgeClient final : public KnowledgeBaseAPIService
{
public:
    // One answer: the list, the item, or the failure (none of them for a deletion).
    struct Answer
    {
        QList<KnowledgeItem> list;
        std::optional<KnowledgeItem> item;
        std::exception_ptr failure;
    };

    FakeKnowledgeClient()
        : KnowledgeBaseAPIService(QStringLiteral("http://127.0.0.1:9"))
    {
    }

    QList<QString> calls; // "list 100 0", "create <name>", "update <id>", "delete <id>"
    QList<CreateKnowledgeItemRequest> creates;
    QList<UpdateKnowledgeItemRequest> updates;

    int waiting() const { return m_waiting; }

    void answerList(QList<KnowledgeItem> items) { answer({std::move(items), std::nullopt, nullptr}); }
    void answerItem(KnowledgeItem item) { answer({{}, std::move(item), nullptr}); }
    void answerDone() { answer({}); }
    template<typename E>
    void fail(E error)
    {
        answer({{}, std::nullopt, std::make_exception_ptr(std::move(error))});
    }

    QCoro::Task<QList<KnowledgeItem>> fetchKnowledgeItems(int limit, int offset) override
    {
        calls.append(QStringLiteral("list %1 %2").arg(limit).arg(offset));
        Answer given = co_await next();
        co_return std::move(given.list);
    }

    QCoro::Task<KnowledgeItem> createKnowledgeItem(CreateKnowledgeItemRequest request) override
    {
        calls.append(QStringLiteral("create ") + request.name);
        creates.append(request);
        Answer given = co_await next();
        co_return std::move(*given.item);
    }

    QCoro::Task<KnowledgeItem> updateKnowledgeItem(UpdateKnowledgeItemRequest request) override
    {
        calls.append(QStringLiteral("update ") + request.itemId.toString(QUuid::WithoutBraces));
        updates.append(request);
        Answer given = co_await next();
        co_return std::move(*given.item);
    }

    QCoro::Task<void> deleteKnowledgeItem(QUuid id) override
    {
        calls.append(QStringLiteral("delete ") + id.toString(QUuid::WithoutBraces));
        co_await next();
    }

private:
    // Waits for this call's answer, the calls answered in the order they were made; rethrows an
    // error answer.
    QCoro::Task<Answer> next()
    {
        ++m_waiting;
        Answer given = co_await m_answers.waitFor(m_nextCall++);
        --m_waiting;
        if (given.failure)
            std::rethrow_exception(given.failure);
        co_return given;
    }

    void answer(Answer given) { m_answers.release(m_nextAnswer++, std::move(given)); }

    quint64 m_nextCall = 0;
    quint64 m_nextAnswer = 0;
    int m_waiting = 0;
    DirectWaits<Answer> m_answers;
};
