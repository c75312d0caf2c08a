#pragma once

#include <QString>

#include <exception>

// The base of every error this app throws (APIError, OAuthError, the streaming error, ...).
// Each carries the fixed description its area defines. Tasks started from a slot or a timer
// catch it at their top: no exception may reach the event loop.
class Error : public std::exception
{
public:
    ~Error() override = default;
    virtual QString description() const = 0;
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};
