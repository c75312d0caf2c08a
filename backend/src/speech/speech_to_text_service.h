#pragma once

#include "speech/stream_server.h"
#include "speech/transcription_endpoints.h"
#include "speech/transcription_key_store.h"

#include <memory>

class Authenticator;
class BackendServer;
class Clock;
class CompanyLanguageModels;
class Database;
class Router;
class SpeechRecognizerFactory;
class UserDirectory;
struct StreamOptions;

// The speech-to-text service of the backend: the temporary-key endpoint and the stream,
// recognising with pocketsphinx, each stream with the speech model of its user's company, or,
// when the options name a script, with its turn texts.
class SpeechToTextService
{
public:
    // Throws std::runtime_error when the script cannot be read.
    SpeechToTextService(const Database &database, const UserDirectory &users, const Authenticator &authenticator,
                        const Clock &clock, const StreamOptions &options, Router &router, BackendServer &http);
    ~SpeechToTextService();

    StreamServer &streams() { return *m_streams; }
    // The companies' speech models; none when the turns come from a script.
    CompanyLanguageModels *languageModels() { return m_languageModels.get(); }

private:
    TranscriptionKeyStore m_keys;
    TranscriptionEndpoints m_endpoints;
    std::unique_ptr<CompanyLanguageModels> m_languageModels;
    std::unique_ptr<SpeechRecognizerFactory> m_recognizers;
    // Last, so it goes first: it waits for the recognition threads that use the recognisers.
    std::unique_ptr<StreamServer> m_streams;
};
