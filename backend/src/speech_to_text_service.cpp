/*
 * Wires up speech to text: keys, their HTTP endpoints, and a stream server that passes audio to a
 * single recogniser. Without a script file, recognition uses a pool of pocketsphinx decoders with
 * per-company language models built from the company texts in the database file; with one, a
 * TurnScript read from that file takes its place.
 */
#include "speech_to_text_service.h"

#include "company_language_models.h"
#include "company_texts.h"
#include "database.h"
#include "domain_language_model.h"
#include "pocketsphinx_decoder_pool.h"
#include "stream_options.h"
#include "turn_script.h"

SpeechToTextService::SpeechToTextService(const Database &database, const UserDirectory &users,
                                         const Authenticator &authenticator, const Clock &clock,
                                         const StreamOptions &options, Router &router, BackendServer &http)
    : m_keys(database, clock, options.keyLifetime)
    , m_endpoints(m_keys, authenticator)
{
    if (options.scriptFile.isEmpty()) {
        m_languageModels = std::make_unique<CompanyLanguageModels>(
            CompanyTexts::fromFile(database.filePath(), DomainLanguageModel::kMaxCompanyCharacters),
            options.modelDirectory);
        // The pool is given a reference to the language models, so they are built first.
        m_recognizers = std::make_unique<PocketsphinxDecoderPool>(options.modelDirectory, *m_languageModels);
    } else {
        m_recognizers = std::make_unique<TurnScript>(options.scriptFile);
    }
    m_endpoints.addRoutes(router);
    m_streams = std::make_unique<StreamServer>(http, m_keys, users, *m_recognizers, clock, options);
}

SpeechToTextService::~SpeechToTextService() = default;
