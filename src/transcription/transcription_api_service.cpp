/*
 * Backend client for temporary streaming keys. It offers one process-wide instance, a GET whose
 * reply is read for its api_key field, and a factory for fetchers that run that GET on the thread
 * of a given object.
 */
#include "transcription/transcription_api_service.h"

#include "platform/thread/run_task_on_thread.h"

TranscriptionAPIService &TranscriptionAPIService::shared()
{
    static TranscriptionAPIService instance;
    return instance;
}

QCoro::Task<QString> TranscriptionAPIService::fetchStreamingCredentials()
{
    const auto reply = co_await get<AssemblyAICredentialsResponse>(
        QStringLiteral("/in-meeting-assistant/transcription/credentials"));
    co_return reply.apiKey;
}

TranscriptionAPIService::KeyFetcher TranscriptionAPIService::fetcherOnThreadOf(QObject *context,
                                                                               TranscriptionAPIService &service)
{
    // The service is captured by reference, so it must outlive every fetcher made here; the
    // instance from shared() does.
    return [context, &service]() -> QCoro::Task<QString> {
        return runTaskOnThreadOf<QString>(context, [&service] { return service.fetchStreamingCredentials(); });
    };
}
