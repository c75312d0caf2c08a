#pragma once

#include "transcription/assembly_ai_streaming_message.h"

#include <QString>

#include <optional>

class Error;

// The owner of a streaming client: told about the session, its turns, closes and errors, on the
// client's thread.
class AssemblyAIStreamingClientDelegate
{
public:
    virtual ~AssemblyAIStreamingClientDelegate() = default;

    virtual void didConnect(const QString &sessionId) = 0;
    virtual void handleTurn(const AssemblyAIStreamingMessage::Turn &turn) = 0;
    virtual void didDisconnect(int closeCode, const std::optional<QString> &reason) = 0;
    virtual void didEncounterError(const QString &description) = 0;
};
