#pragma once

#include "platform/keychain/keychain_item.h"

#include <QString>

// The item in the desktop's Secret Service (through QtKeychain). Calls must not overlap:
// adding and updating look the item up first.
class SecretServiceKeychainItem final : public KeychainItem
{
public:
    SecretServiceKeychainItem(QString service, QString account);

    QCoro::Task<ReadResult> read() override;
    QCoro::Task<int> add(QByteArray data) override;
    QCoro::Task<int> update(QByteArray data) override;
    QCoro::Task<int> remove() override;

private:
    QCoro::Task<int> write(QByteArray data);

    QString m_service;
    QString m_account;
};
