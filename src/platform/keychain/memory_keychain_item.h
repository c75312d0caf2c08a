#pragma once

#include "platform/keychain/keychain_item.h"

#include <QList>
#include <QObject>

// A keychain item held in memory, for tests: records the operations it is asked for and
// can be told to fail the next ones with a given status, or to hold every answer back.
class MemoryKeychainItem final : public QObject, public KeychainItem
{
    Q_OBJECT

public:
    enum class Operation { Read, Add, Update, Remove };

    QCoro::Task<ReadResult> read() override;
    QCoro::Task<int> add(QByteArray data) override;
    QCoro::Task<int> update(QByteArray data) override;
    QCoro::Task<int> remove() override;

    std::optional<QByteArray> stored() const { return m_data; }
    void setStored(std::optional<QByteArray> data) { m_data = std::move(data); }
    // Every later call of `operation` answers `status` and changes nothing.
    void failWith(Operation operation, int status) { m_failures.insert(operation, status); }
    const QList<Operation> &operations() const { return m_operations; }
    // Later operations wait, as a locked or hung keychain makes them, until answersReleased.
    void holdAnswers() { m_holding = true; }
    void releaseAnswers()
    {
        m_holding = false;
        Q_EMIT answersReleased();
    }

Q_SIGNALS:
    void answersReleased();

private:
    QCoro::Task<std::optional<int>> begin(Operation operation);

    std::optional<QByteArray> m_data;
    QHash<Operation, int> m_failures;
    QList<Operation> m_operations;
    bool m_holding = false;
};
