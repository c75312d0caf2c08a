/*
 * Builds the service in dependency order: the key store, the endpoints on it, the recogniser
 * factory, then the stream server that uses keys and factory. Without a script the companies'
 * language models are built from the database file's texts and a decoder pool draws on them; with
 * one, a TurnScript makes the recognisers and no language models exist.
 */
#include "speech/speech_to_text_service.h"

#include "speech/pocketsphinx_decoder_pool.h"
#include "speech/stream_options.h"
#include "speech/turn_script.h"
#include "speech_models/company_language_models.h"
#include "speech_models/company_texts.h"
#include "speech_models/domain_language_model.h"
#include "storage/database.h"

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
        // The pool holds a reference to the language models, which are declared before
        // m_recognizers and so are destroyed after it.
        m_recognizers = std::make_unique<PocketsphinxDecoderPool>(options.modelDirectory, *m_languageModels);
    } else {
        m_recognizers = std::make_unique<TurnScript>(options.scriptFile);
    }
    m_endpoints.addRoutes(router);
    m_streams = std::make_unique<StreamServer>(http, m_keys, users, *m_recognizers, clock, options);
}

SpeechToTextService::~SpeechToTextService() = default;
