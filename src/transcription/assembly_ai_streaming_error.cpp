/*
 * Maps each error kind to the fixed text that the client logs and passes to its delegate.
 */
#include "transcription/assembly_ai_streaming_error.h"

QString AssemblyAIStreamingError::description() const
{
    switch (m_kind) {
    case Kind::invalidURL:
        return QStringLiteral("Invalid WebSocket URL");
    case Kind::notConnected:
        return QStringLiteral("Not connected to streaming service");
    case Kind::tokenFetchFailed:
        return QStringLiteral("Failed to fetch API token");
    }
    return {};
}
