#pragma once

#include "api/authorization_source.h"
#include "core/shared_instance.h"

#include <functional>

// A test stand-in for the authentication manager as the request core sees it.
// Registers itself as AuthorizationSource::shared() while it lives.
//
//     FakeAuthorizationSource auth(QStringLiteral("Bearer old"));
//     auth.setValueAfterRefresh(QStringLiteral("Bearer new")); // what a refresh leaves behind
class FakeAuthorizationSource final : public AuthorizationSource
{
public:
    explicit FakeAuthorizationSource(std::optional<QString> value = std::nullopt)
        : m_value(std::move(value))
    {
    }
    FakeAuthorizationSource(const FakeAuthorizationSource &) = delete;
    FakeAuthorizationSource &operator=(const FakeAuthorizationSource &) = delete;

    std::optional<QString> authorizationHeader() const override
    {
        ++m_headerReads;
        return m_value;
    }

    QCoro::Task<void> refreshTokensIfNeeded() override
    {
        ++m_refreshCount;
        if (m_onRefresh)
            m_onRefresh();
        if (m_hasValueAfterRefresh)
            m_value = m_valueAfterRefresh;
        co_return;
    }

    void setValue(std::optional<QString> value) { m_value = std::move(value); }
    // The value that the next refresh leaves (none: the refresh signs out).
    void setValueAfterRefresh(std::optional<QString> value)
    {
        m_valueAfterRefresh = std::move(value);
        m_hasValueAfterRefresh = true;
    }
    void setOnRefresh(std::function<void()> hook) { m_onRefresh = std::move(hook); }

    int refreshCount() const { return m_refreshCount; }
    int headerReads() const { return m_headerReads; }

private:
    std::optional<QString> m_value;
    std::optional<QString> m_valueAfterRefresh;
    bool m_hasValueAfterRefresh = false;
    std::function<void()> m_onRefresh;
    int m_refreshCount = 0;
    mutable int m_headerReads = 0;
    SharedInstance<AuthorizationSource>::Registration m_registration{*this};
};
