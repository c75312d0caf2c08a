#pragma once

#include "api/base_api_service.h"
#include "api/json_record.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QObject;

// The backend client for the speech-to-text service's temporary keys. Every failure is an APIError.
class TranscriptionAPIService : public BaseAPIService
{
public:
    // The reply of the key request.
    struct AssemblyAICredentialsResponse
    {
        QString apiKey;

        static constexpr auto jsonFields()
        {
            return std::tuple{jsonField("api_key", &AssemblyAICredentialsResponse::apiKey)};
        }
    };

    // Fetches a key; made to be called on the thread of the service's caller.
    using KeyFetcher = std::function<QCoro::Task<QString>()>;

    static TranscriptionAPIService &shared();

    using BaseAPIService::BaseAPIService;

    // GET "/in-meeting-assistant/transcription/credentials": a new temporary key, as the backend
    // returned it. Never printed.
    QCoro::Task<QString> fetchStreamingCredentials();

    // A fetcher that may be called on any thread: the request runs on the thread `context`
    // lives on (this client's thread, where its network access manager lives).
    static KeyFetcher fetcherOnThreadOf(QObject *context, TranscriptionAPIService &service);
};
