#pragma once

#include "core/error.h"

// What the streaming client and the transcription session report of their own.
class AssemblyAIStreamingError final : public Error
{
public:
    enum class Kind { invalidURL, notConnected, tokenFetchFailed };

    explicit AssemblyAIStreamingError(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    Kind m_kind;
};

// No session began at the start: the transcription goes on as in an outage.
class TranscriptionSessionCoordinatorError final : public Error
{
public:
    QString description() const override { return QStringLiteral("Failed to connect to transcription service."); }
};
