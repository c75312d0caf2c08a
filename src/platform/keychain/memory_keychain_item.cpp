/*
 * Keeps one keychain item's value in memory and answers each operation with the status codes a
 * real keychain gives. Each operation first passes through begin, which logs it, waits while
 * answers are held back, and returns the failure status set for that operation, if any. Only
 * without such a failure does the operation act on m_data.
 */
#include "platform/keychain/memory_keychain_item.h"

#include <QCoro/QCoroSignal>

QCoro::Task<std::optional<int>> MemoryKeychainItem::begin(Operation operation)
{
    m_operations.append(operation);
    if (m_holding)
        co_await qCoro(this, &MemoryKeychainItem::answersReleased);
    // Looked up after the wait, so a failure set while the operation was pending still applies.
    const auto failure = m_failures.constFind(operation);
    co_return failure == m_failures.constEnd() ? std::nullopt : std::optional<int>(*failure);
}

QCoro::Task<KeychainItem::ReadResult> MemoryKeychainItem::read()
{
    if (const auto failure = co_await begin(Operation::Read))
        co_return ReadResult{*failure, std::nullopt};
    co_return m_data ? ReadResult{kSuccess, m_data} : ReadResult{kItemNotFound, std::nullopt};
}

QCoro::Task<int> MemoryKeychainItem::add(QByteArray data)
{
    if (const auto failure = co_await begin(Operation::Add))
        co_return *failure;
    if (m_data)
        co_return kDuplicateItem;
    m_data = std::move(data);
    co_return kSuccess;
}

QCoro::Task<int> MemoryKeychainItem::update(QByteArray data)
{
    if (const auto failure = co_await begin(Operation::Update))
        co_return *failure;
    if (!m_data)
        co_return kItemNotFound;
    m_data = std::move(data);
    co_return kSuccess;
}

QCoro::Task<int> MemoryKeychainItem::remove()
{
    if (const auto failure = co_await begin(Operation::Remove))
        co_return *failure;
    const bool existed = m_data.has_value();
    m_data.reset();
    // Removing a missing item reports kItemNotFound, for example a second remove() after a
    // successful one.
    co_return existed ? kSuccess : kItemNotFound;
}
