#pragma once

#include "app/error.h"

#include <QCoro/QCoroTask>

// The microphone's authorisation as the system reports it.
enum class MicrophoneAuthorization {
    notDetermined,
    restricted,
    denied,
    authorized,
};

// Why the list of screens could not be read.
class ShareableContentError final : public Error
{
public:
    ShareableContentError(QString description, int code, QString domain)
        : m_description(std::move(description))
        , m_code(code)
        , m_domain(std::move(domain))
    {
    }
    QString description() const override { return m_description; }
    int code() const { return m_code; }
    QString domain() const { return m_domain; }

private:
    QString m_description;
    int m_code;
    QString m_domain;
};

// What the system lets the app record: the microphone, and the screens (whose capture also
// covers the system audio).
class CapturePermissions
{
public:
    virtual ~CapturePermissions() = default;

    virtual QCoro::Task<MicrophoneAuthorization> microphoneAuthorizationStatus() = 0;
    // Asks the user; true when access was given.
    virtual QCoro::Task<bool> requestMicrophoneAccess() = 0;
    virtual bool preflightScreenCaptureAccess() = 0;
    // Asks the user (or opens the system's settings); true when access is given.
    virtual bool requestScreenCaptureAccess() = 0;
    // The number of screens the app may record; throws ShareableContentError.
    virtual QCoro::Task<int> shareableDisplayCount() = 0;
};
