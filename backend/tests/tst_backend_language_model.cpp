#include "support/made_up_text.h"

#include "speech/pocketsphinx_decoder_pool.h"
#include "speech_models/british_pronunciation.h"
#include "speech_models/common_words.h"
#include "speech_models/company_language_models.h"
#include "speech_models/domain_language_model.h"
#include "speech_models/ngram_model_builder.h"
#include "speech_models/pronunciation_guesser.h"
#include "speech_models/spoken_words.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QWaitCondition>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// An ARPA model read back: log10 probabilities and backoff weights by n-gram.
struct ArpaModel
{
    QHash<QString, std::pair<double, double>> entries;

    static ArpaModel read(const QByteArray &text)
    {
        ArpaModel model;
        for (const QByteArray &line : text.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 2)
                model.entries.insert(QString::fromUtf8(fields.at(1)),
                                     {fields.at(0).toDouble(), fields.size() > 2 ? fields.at(2).toDouble() : 0.0});
        }
        return model;
    }

    // P(word | history) as a decoder computes it, backing off to shorter histories.
    double probability(QStringList history, const QString &word) const
    {
        double backoff = 0.0;
        while (true) {
            const QString key = (history + QStringList{word}).join(QLatin1Char(' '));
            if (const auto found = entries.constFind(key); found != entries.cend())
                return std::pow(10.0, backoff + found->first);
            if (history.isEmpty())
                return 0.0;
            backoff += entries.value(history.join(QLatin1Char(' '))).second;
            history.removeFirst();
        }
    }
};

const QHash<QString, QString> kDictionary{
    {QStringLiteral("hub"), QStringLiteral("HH AH B")},
    {QStringLiteral("spot"), QStringLiteral("S P AA T")},
    {QStringLiteral("dashboard"), QStringLiteral("D AE SH B AO R D")},
    {QStringLiteral("chart"), QStringLiteral("CH AA R T")},
};

// The knowledge of each company as the model builder reads it, changed by the test meanwhile;
// the reading of one company's may be held until the test lets it go.
class CompanyKnowledge
{
public:
    void set(const QString &companyId, const QStringList &texts)
    {
        const QMutexLocker lock(&m_mutex);
        m_texts.insert(companyId, texts);
    }
    void breakReading(bool broken)
    {
        const QMutexLocker lock(&m_mutex);
        m_broken = broken;
    }
    void hold(const QString &companyId)
    {
        const QMutexLocker lock(&m_mutex);
        m_held = companyId;
    }
    void letGo()
    {
        const QMutexLocker lock(&m_mutex);
        m_held.clear();
        m_released.wakeAll();
    }
    // Whether a reading of the held company's knowledge waits.
    bool holding()
    {
        const QMutexLocker lock(&m_mutex);
        return m_holding;
    }
    CompanyLanguageModels::TextSource source()
    {
        return [this](const QString &companyId) {
            QMutexLocker lock(&m_mutex);
            if (m_held == companyId) {
                m_holding = true;
                while (m_held == companyId)
                    m_released.wait(&m_mutex);
                m_holding = false;
            }
            if (m_broken)
                throw std::runtime_error("the knowledge cannot be read");
            return m_texts.value(companyId);
        };
    }

private:
    QMutex m_mutex;
    QWaitCondition m_released;
    QHash<QString, QStringList> m_texts;
    QString m_held;
    bool m_holding = false;
    bool m_broken = false;
};

// The memory this process holds resident now, in megabytes.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

// The counts of an ARPA model's header, by order.
QList<qint64> ngramCounts(const QString &arpaPath)
{
    QFile file(arpaPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<qint64> counts;
    for (QByteArray line = file.readLine(); !line.startsWith("\\1-grams:") && !file.atEnd(); line = file.readLine()) {
        if (line.startsWith("ngram "))
            counts.append(line.mid(line.indexOf('=') + 1).trimmed().toLongLong());
    }
    return counts;
}

} // namespace

// The recogniser's domain language model: text as spoken words, the n-gram model estimated from
// them, and pronunciations for the words the dictionary lacks.
class TestBackendLanguageModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textBecomesSpokenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");
        // clang-format off
        QTest::newRow("amount") << "The Business plan is $1,450 per month." << QStringList{"the business plan is one thousand four hundred fifty dollars per month"};
        QTest::newRow("percent and ordinal") << "Take 15 % off until the 31st of March." << QStringList{"take fifteen percent off until the thirty first of march"};
        QTest::newRow("decimal and hyphen") << "Uptime is 99.9 on the follow-up call." << QStringList{"uptime is ninety nine point nine on the follow up call"};
        QTest::newRow("sentences and lines") << "Hello there! Is SSO & SCIM included?\nYes" << QStringList{"hello there", "is sso and scim included", "yes"};
        QTest::newRow("twelfth and twentieth") << "12th 20th 2nd" << QStringList{"twelfth twentieth second"};
        // clang-format on
    }

    void textBecomesSpokenWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        QStringList spoken;
        for (const QStringList &words : SpokenWords::of(text).sentences)
            spoken.append(words.join(QLatin1Char(' ')));
        QCOMPARE(spoken, sentences);
    }

    void acronymsAreTheWordsWrittenInCapitals()
    {
        const auto acronyms = SpokenWords::of(QStringLiteral("Our CRM and SSO; I think It works. OK")).acronyms;
        QCOMPARE(acronyms, QSet<QString>({QStringLiteral("crm"), QStringLiteral("sso"), QStringLiteral("ok")}));
    }

    // Whatever follows a history, the probabilities of all words after it add up to one, through
    // seen n-grams and backoff alike.
    void theModelIsAProbabilityDistribution()
    {
        NgramModelBuilder builder;
        for (const char *sentence : {"we can offer a discount", "we can send the contract", "can you send the quote",
                                     "the contract renews every year", "we can"})
            builder.addSentence(QString::fromLatin1(sentence).split(QLatin1Char(' ')));
        const QByteArray arpa = builder.arpa();
        QVERIFY(arpa.startsWith("\\data\\\nngram 1=15\n"));
        const ArpaModel model = ArpaModel::read(arpa);
        QStringList next = builder.vocabulary();
        next.append(QStringLiteral("</s>"));
        for (const QStringList &history :
             {QStringList{"<s>"}, QStringList{"<s>", "we"}, QStringList{"we", "can"}, QStringList{"the"},
              QStringList{"send", "the"}, QStringList{"year"}, QStringList{"discount", "can"}}) {
            double sum = 0.0;
            for (const QString &word : std::as_const(next))
                sum += model.probability(history, word);
            QVERIFY2(std::abs(sum - 1.0) < 1e-4,
                     qPrintable(history.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::number(sum)));
        }
        // What was seen after a history is likelier than what was not.
        QVERIFY(model.probability({"we", "can"}, "offer") > model.probability({"we", "can"}, "quote"));
        NgramModelBuilder reversed;
        for (const char *sentence : {"we can", "the contract renews every year", "can you send the quote",
                                     "we can send the contract", "we can offer a discount"})
            reversed.addSentence(QString::fromLatin1(sentence).split(QLatin1Char(' ')));
        QCOMPARE(reversed.arpa(), arpa);
    }

    void missingWordsGetPronunciations_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("acronym");
        QTest::addColumn<QString>("phones");
        QTest::newRow("acronym") << "crm" << true << "S IY AA R EH M";
        QTest::newRow("no vowel") << "sql" << false << "EH S K Y UW EH L";
        QTest::newRow("two known words") << "hubspot" << false << "HH AH B S P AA T";
        QTest::newRow("plural") << "dashboards" << false << "D AE SH B AO R D Z";
        QTest::newRow("plural after a voiceless sound") << "charts" << false << "CH AA R T S";
        QTest::newRow("rules") << "okta" << false << "AA K T AE";
        QTest::newRow("rules: digraphs") << "sharepoint" << false << "SH AA R EH P OY N T";
        QTest::newRow("rules: soft c, silent e") << "cite" << false << "S IH T";
        QTest::newRow("rules: doubled letters") << "zoomm" << false << "Z UW M";
    }

    void missingWordsGetPronunciations()
    {
        QFETCH(QString, word);
        QFETCH(bool, acronym);
        QFETCH(QString, phones);
        const PronunciationGuesser guesser([](const QString &known) { return kDictionary.value(known); });
        QCOMPARE(guesser.guess(word, acronym), phones);
    }

    // A model brings the dictionary of the words to listen for: the generic model's common words
    // and the model's own, with every pronunciation of each; a rare word of neither is left out.
    // The model's own words are all pronounced there, once, as the model is built: a guess for a
    // word the US-English dictionary lacks, British alternates after the US pronunciations.
    void theDictionaryHoldsTheCommonWordsAndTheModelsOwn()
    {
        const CommonWords common = CommonWords::load(PocketsphinxDecoderPool::installedModel());
        const auto model = DomainLanguageModel::build(
            {QStringLiteral("Our Zephyr plan renews in May, QXV and Hubspot included.")}, &common);
        QFile file(model->dictionaryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QHash<QString, QStringList> pronunciations;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype blank = line.indexOf(' ');
            if (blank > 0)
                pronunciations[QString::fromUtf8(line.left(blank)).section(QLatin1Char('('), 0, 0)].append(
                    QString::fromLatin1(line.mid(blank + 1)));
        }
        QCOMPARE(pronunciations.value(QStringLiteral("read")),
                 QStringList({"R EH D", "R IY D"})); // common, no alternates of its own
        QCOMPARE(pronunciations.value(QStringLiteral("zephyr")),
                 QStringList({"Z EH F ER", "Z EH F AH"}));                         // rare, the company's
        QCOMPARE(pronunciations.value(QStringLiteral("questionnaire")).size(), 2); // rare, the sales talk's
        QCOMPARE(pronunciations.value(QStringLiteral("qxv")), QStringList{"K Y UW EH K S V IY"}); // guessed
        QCOMPARE(pronunciations.value(QStringLiteral("hubspot")).constFirst(), QStringLiteral("HH AH B S P AA T"));
        QVERIFY(!pronunciations.contains(QStringLiteral("aardvark")));
        QVERIFY(pronunciations.size() > CommonWords::kCount / 2);
        QVERIFY(pronunciations.size() < CommonWords::kCount + model->vocabulary().size());
        QVERIFY(DomainLanguageModel::build()->dictionaryPath().isEmpty());
    }

    // The British alternates of US pronunciations, by the word's spelling and its US phones;
    // none where the rules change nothing.
    void britishVariantsOfUsPronunciations_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("us");
        QTest::addColumn<QString>("british");
        // clang-format off
        QTest::newRow("er at the end") << "water" << "W AO T ER" << "W AO T AH";
        QTest::newRow("er before a consonant") << "person" << "P ER S AH N" << "P AH S AH N";
        QTest::newRow("er before a vowel, and at the end") << "erringer" << "ER IH NG ER" << "ER IH NG AH";
        QTest::newRow("r after another vowel stays") << "very" << "V EH R IY" << "";
        QTest::newRow("r after a before a consonant stays") << "cart" << "K AA R T" << "";
        QTest::newRow("r after ih becomes a schwa") << "years" << "Y IH R Z" << "Y IH AH Z";
        QTest::newRow("r after eh at the end") << "there" << "DH EH R" << "DH EH AH";
        QTest::newRow("r after uh") << "sure" << "SH UH R" << "SH UH AH";
        QTest::newRow("r after eh before a vowel stays") << "area" << "EH R IY AH" << "";
        QTest::newRow("open a") << "plan" << "P L AE N" << "P L AA N";
        QTest::newRow("open a at the end") << "sa" << "S AE" << "S AA";
        QTest::newRow("every a of a word, and its er") << "calendar" << "K AE L AE N D ER" << "K AA L AA N D AH";
        QTest::newRow("open a before a vowel") << "aa" << "AE AH" << "AA AH";
        QTest::newRow("no change") << "data" << "D EY T AH" << "";
        QTest::newRow("nothing") << "" << "" << "";
        QTest::newRow("y before a u after t") << "student" << "S T UW D AH N T" << "S T Y UW D AH N T";
        QTest::newRow("y before a u after d") << "produce" << "P R AH D UW S" << "P R AH D Y UW S";
        QTest::newRow("y before an ew after n") << "news" << "N UW Z" << "N Y UW Z";
        QTest::newRow("y before the u of during") << "during" << "D UH R IH NG" << "D Y UH R IH NG";
        QTest::newRow("y, and the er before it") << "opportunity" << "AA P ER T UW N AH T IY" << "AA P AH T Y UW N AH T IY";
        QTest::newRow("no y where the spelling has an o") << "to" << "T UW" << "";
        QTest::newRow("no y where the spelling has oo") << "noon" << "N UW N" << "";
        QTest::newRow("no second y") << "due" << "D Y UW" << "";
        QTest::newRow("no y after another consonant") << "blue" << "B L UW" << "";
        QTest::newRow("unstressed ary") << "january" << "JH AE N Y UW EH R IY" << "JH AA N Y UW AH R IY";
        QTest::newRow("unstressed ory") << "mandatory" << "M AE N D AH T AO R IY" << "M AA N D AH T AH R IY";
        QTest::newRow("unstressed ories") << "categories" << "K AE T AH G AO R IY Z" << "K AA T AH G AH R IY Z";
        QTest::newRow("a short word keeps its stressed vowel") << "story" << "S T AO R IY" << "";
        QTest::newRow("ary not at the end") << "aryan" << "EH R IY AH N" << "";
        QTest::newRow("ization") << "organization" << "AO R G AH N AH Z EY SH AH N" << "AO R G AH N AY Z EY SH AH N";
        QTest::newRow("izations") << "customizations" << "K AH S T AH M IH Z EY SH AH N Z" << "K AH S T AH M AY Z EY SH AH N Z";
        QTest::newRow("ation spelt without an i") << "accusation" << "AE K Y AH Z EY SH AH N" << "AA K Y AH Z EY SH AH N";
        QTest::newRow("ation after a consonant") << "cessation" << "S EH S EY SH AH N" << "";
        // clang-format on
    }

    void britishVariantsOfUsPronunciations()
    {
        QFETCH(QString, word);
        QFETCH(QString, us);
        QFETCH(QString, british);
        QCOMPARE(BritishPronunciation::variant(word, us), british);
    }

    // A company's own product words join its model (as words the recogniser can hear, acronyms
    // spelt out), not the model of the sales talk nor another company's.
    void aCompanysKnowledgeJoinsItsModelOnly()
    {
        CompanyKnowledge knowledge;
        knowledge.set(QStringLiteral("acme"), {QStringLiteral("Zephyrlux syncs with your QXV ledger every night.")});
        knowledge.set(QStringLiteral("globex"), {QStringLiteral("Our plans renew every year.")});
        CompanyLanguageModels models(knowledge.source());
        const auto salesOnly = models.model({});
        QVERIFY(!salesOnly->vocabulary().contains(QStringLiteral("zephyrlux")));
        // The first stream of a company does not wait for its model.
        QCOMPARE(models.model(QStringLiteral("acme")), salesOnly);
        models.model(QStringLiteral("globex"));
        models.waitForRebuilds();
        const auto acme = models.model(QStringLiteral("acme"));
        QVERIFY(acme->vocabulary().contains(QStringLiteral("zephyrlux")));
        QVERIFY(acme->vocabulary().contains(QStringLiteral("qxv")));
        QVERIFY(acme->isAcronym(QStringLiteral("qxv")));
        QVERIFY(acme->vocabulary().contains(QStringLiteral("pricing"))); // the sales talk stays in it
        QVERIFY(!models.model(QStringLiteral("globex"))->vocabulary().contains(QStringLiteral("zephyrlux")));
        QVERIFY(!salesOnly->vocabulary().contains(QStringLiteral("zephyrlux")));
    }

    // A change in the company's knowledge rebuilds its model in the background; streams opened
    // meanwhile get the last model. Unchanged knowledge, or knowledge that cannot be read,
    // keeps the model as it is.
    void aChangeOfKnowledgeRebuildsTheModel()
    {
        CompanyKnowledge knowledge;
        const QString acmeId = QStringLiteral("acme");
        knowledge.set(acmeId, {QStringLiteral("Zephyrlux syncs every night.")});
        CompanyLanguageModels models(knowledge.source());
        models.model(acmeId);
        models.waitForRebuilds();
        const auto first = models.model(acmeId);
        models.waitForRebuilds();
        QCOMPARE(models.model(acmeId), first);
        models.waitForRebuilds();

        knowledge.set(acmeId,
                      {QStringLiteral("Zephyrlux syncs every night."), QStringLiteral("Quorvane ships in May.")});
        QCOMPARE(models.model(acmeId), first);
        models.waitForRebuilds();
        const auto second = models.model(acmeId);
        models.waitForRebuilds();
        QVERIFY(second != first);
        QVERIFY(second->vocabulary().contains(QStringLiteral("quorvane")));
        QVERIFY(!first->vocabulary().contains(QStringLiteral("quorvane")));

        knowledge.breakReading(true);
        models.model(acmeId);
        models.waitForRebuilds();
        QCOMPARE(models.model(acmeId), second);
    }

    // Companies' models are built side by side: while one company's text is still being read
    // for its new model, a stream of the company starts on the model it had before, and another
    // company's model is built meanwhile.
    void aStreamStartsWhileItsCompanysModelBuilds()
    {
        CompanyKnowledge knowledge;
        const QString acmeId = QStringLiteral("acme");
        const QString globexId = QStringLiteral("globex");
        knowledge.set(acmeId, {QStringLiteral("Zephyrlux syncs every night.")});
        knowledge.set(globexId, {QStringLiteral("Quorvane ships in May.")});
        CompanyLanguageModels models(knowledge.source(), PocketsphinxDecoderPool::installedModel());
        PocketsphinxDecoderPool pool(PocketsphinxDecoderPool::installedModel(), models);
        models.refresh(acmeId);
        models.waitForRebuilds();
        const auto before = models.current(acmeId);
        QVERIFY(before->vocabulary().contains(QStringLiteral("zephyrlux")));

        knowledge.set(acmeId, {QStringLiteral("Zephyrlux syncs every night."), QStringLiteral("Brightwater renews.")});
        knowledge.hold(acmeId);
        const auto letGo = qScopeGuard([&knowledge] { knowledge.letGo(); }); // before the models wait
        QVERIFY(pool.create(acmeId) != nullptr);
        QTRY_VERIFY(knowledge.holding());
        QCOMPARE(models.current(acmeId), before);
        models.refresh(globexId);
        QTRY_VERIFY(models.current(globexId)->vocabulary().contains(QStringLiteral("quorvane")));
        QVERIFY(knowledge.holding());

        knowledge.letGo();
        models.waitForRebuilds();
        QVERIFY(models.current(acmeId)->vocabulary().contains(QStringLiteral("brightwater")));
    }

    // Companies come and go (a sign-up registers one, writes its knowledge and leaves): of the
    // models no stream holds, only those of the companies asked for last are kept, the others
    // freed with their folders; a stream's model stays, and a company whose model was freed gets
    // it built again with its next stream.
    void modelsOfCompaniesNoLongerAskedForAreFreed()
    {
        CompanyKnowledge knowledge;
        CompanyLanguageModels models(knowledge.source());
        const auto salesOnly = models.model({});
        const QString streamingId = QStringLiteral("streaming");
        knowledge.set(streamingId, {QStringLiteral("Zephyrlux syncs every night.")});
        models.model(streamingId);
        models.waitForRebuilds();
        const auto streamsModel = models.model(streamingId);
        models.waitForRebuilds();
        QVERIFY(streamsModel != salesOnly);

        constexpr int kCompanies = CompanyLanguageModels::kIdleModelsKept + 4;
        std::vector<std::weak_ptr<const DomainLanguageModel>> built;
        std::vector<QString> folders;
        for (int index = 0; index < kCompanies; ++index) {
            const QString companyId = QStringLiteral("company-%1").arg(index);
            knowledge.set(companyId, {QStringLiteral("Quorvane %1 ships in May.").arg(index)});
            models.refresh(companyId);
            models.waitForRebuilds();
            const auto model = models.current(companyId);
            QVERIFY(model != salesOnly);
            built.push_back(model);
            folders.push_back(QFileInfo(model->arpaPath()).path());
        }
        const auto alive = [&built](int first, int end) {
            return std::count_if(built.begin() + first, built.begin() + end,
                                 [](const auto &model) { return !model.expired(); });
        };
        const int forgotten = kCompanies - CompanyLanguageModels::kIdleModelsKept;
        QCOMPARE(alive(0, forgotten), 0);
        QCOMPARE(alive(forgotten, kCompanies), CompanyLanguageModels::kIdleModelsKept);
        QVERIFY(!QFileInfo::exists(folders.front()));
        QVERIFY(QFileInfo::exists(folders.back()));
        QCOMPARE(models.current(streamingId), streamsModel);

        const QString firstId = QStringLiteral("company-0");
        QCOMPARE(models.current(firstId), salesOnly);
        models.model(firstId);
        models.waitForRebuilds();
        QVERIFY(models.current(firstId)->vocabulary().contains(QStringLiteral("quorvane")));
    }

    // Each change of a company's knowledge brings a new model, and its next stream a decoder of
    // it; the decoders of older models are freed as the pool lets them go, with everything they
    // loaded: over rounds of a new model and a stream of it, the memory held stays flat (each
    // decoder left about 30 MB behind before).
    void freedDecodersLeaveNoMemoryBehind()
    {
        const CommonWords common = CommonWords::load(PocketsphinxDecoderPool::installedModel());
        CompanyLanguageModels models;
        PocketsphinxDecoderPool pool(PocketsphinxDecoderPool::installedModel(), models);
        constexpr int kRounds = 9;
        constexpr int kSettledRound = 3; // the pool keeps kIdleDecoders by then
        double settled = 0.0;
        for (int round = 1; round <= kRounds; ++round) {
            const auto model = DomainLanguageModel::build(
                {QStringLiteral("Zephyrlux release %1 syncs your ledger every night.").arg(round)}, &common);
            pool.release(model, pool.acquire(model));
            if (round == kSettledRound)
                settled = residentMegabytes();
        }
        const double grown = residentMegabytes() - settled;
        QVERIFY2(grown < 60.0,
                 qPrintable(QStringLiteral("%1 MB more after %2 further decoders")
                                .arg(grown, 0, 'f', 0)
                                .arg(kRounds - kSettledRound)));
    }

    // A company's model stays within its bounds at the largest text its knowledge holds, five
    // items at the cap of two million characters with a million distinct words in all: the sales
    // talk's words and the company's most said ones, a bounded number of n-grams, and every word
    // pronounced in its dictionary, so that a decoder reads a bounded number of entries and
    // guesses nothing when it loads.
    void aCompanysModelIsBoundedWhateverItsText()
    {
        const CommonWords common = CommonWords::load(PocketsphinxDecoderPool::installedModel());
        const auto salesOnly = DomainLanguageModel::build({}, &common);
        QRandomGenerator random(44);
        QStringList texts;
        for (quint64 item = 0; item < 5; ++item) {
            const QString text = MadeUpText::sentences(item * 200'000, 200'000, 2'000'000, random);
            for (qsizetype start = 0; start < text.size(); start += 1000)
                texts.append(text.mid(start, 1000));
            texts.append(QStringLiteral("Zephyrlux syncs your ledger every night.").repeated(40));
        }
        const auto model = DomainLanguageModel::build(texts, &common);

        const QStringList vocabulary = model->vocabulary();
        QVERIFY2(vocabulary.size() <= salesOnly->vocabulary().size() + DomainLanguageModel::kMaxCompanyWords,
                 qPrintable(QString::number(vocabulary.size())));
        const QSet<QString> words(vocabulary.cbegin(), vocabulary.cend());
        for (const QString &word : salesOnly->vocabulary())
            QVERIFY2(words.contains(word), qPrintable(word));
        QVERIFY(words.contains(QStringLiteral("zephyrlux")));

        const QList<qint64> ngrams = ngramCounts(model->arpaPath());
        QCOMPARE(ngrams.size(), 3);
        QCOMPARE(ngrams.at(0), vocabulary.size() + 2); // and "<s>", "</s>"
        QVERIFY2(ngrams.at(1) + ngrams.at(2) <= DomainLanguageModel::kMaxNgrams,
                 qPrintable(QString::number(ngrams.at(1) + ngrams.at(2))));
        QVERIFY(QFileInfo(model->arpaPath()).size() < 16'000'000);

        QFile file(model->dictionaryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QSet<QString> pronounced;
        qsizetype entries = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            ++entries;
            pronounced.insert(QString::fromUtf8(line.left(line.indexOf(' '))));
        }
        for (const QString &word : vocabulary)
            QVERIFY2(pronounced.contains(word), qPrintable(word));
        QVERIFY2(entries + ngrams.at(0) + ngrams.at(1) + ngrams.at(2) < 450'000, qPrintable(QString::number(entries)));
    }
};

QTEST_GUILESS_MAIN(TestBackendLanguageModel)
#include "tst_backend_language_model.moc"
