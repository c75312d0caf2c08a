#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>

// One generic-password item of the user's keychain, named by service and account.
// Every operation answers with a status: kSuccess, kItemNotFound, kDuplicateItem, or another
// code that names the failure. kNoAnswer is for callers that stop waiting for an answer.
class KeychainItem
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kItemNotFound = -25300;
    static constexpr int kDuplicateItem = -25299;
    static constexpr int kNoAnswer = -1;

    struct ReadResult
    {
        int status = kSuccess;
        std::optional<QByteArray> data; // with kSuccess; none when the item holds no value
    };

    virtual ~KeychainItem() = default;

    virtual QCoro::Task<ReadResult> read() = 0;
    // Adds the item; kDuplicateItem when it exists already.
    virtual QCoro::Task<int> add(QByteArray data) = 0;
    // Replaces the value of the existing item; kItemNotFound when there is none.
    virtual QCoro::Task<int> update(QByteArray data) = 0;
    virtual QCoro::Task<int> remove() = 0;
};
