/*
 * Builds a domain model by counting the sales talk and a company's text into an n-gram builder,
 * then writes the ARPA file and, with common words, the dictionary into a temporary folder. The
 * folder belongs to the model object, so it is removed when the last shared pointer to the model
 * goes. Its name carries the process id, which lets removeAbandoned() delete the folders of
 * processes no longer running.
 */
#include "speech_models/domain_language_model.h"

#include "speech_models/common_words.h"
#include "speech_models/model_dictionary.h"
#include "speech_models/ngram_model_builder.h"
#include "speech_models/spoken_words.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <signal.h>
#include <stdexcept>

namespace {

// A model's folder is named after the process that made it.
const QString kFolderPrefix = QStringLiteral("verbalo-speech-model-");

// Whether the process has ended but its parent has not waited for it yet (a program killed
// outright whose starter has not looked): it runs no more.
bool hasEnded(qint64 processId)
{
    // When the file cannot be opened the process does not count as ended on this ground.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "<pid> (<name>) <state> ...": the name may hold spaces and parentheses, the state follows the last one.
    const QByteArray line = stat.readAll();
    // In "12 (a) b) Z 1", the last ") " is the one after "b", so the state read is "Z".
    const qsizetype nameEnd = line.lastIndexOf(") ");
    return nameEnd >= 0 && line.mid(nameEnd + 2, 1) == "Z";
}

bool isRunning(qint64 processId)
{
    // Signal 0 only tests that the process exists. EPERM means it exists under another user, so it
    // still counts as running. A zombie still answers kill(), which is why hasEnded() is also
    // asked.
    return (::kill(pid_t(processId), 0) == 0 || errno == EPERM) && !hasEnded(processId);
}

} // namespace

// QTemporaryDir replaces the "XXXXXX" with random characters. When the folder cannot be made,
// isValid() is false and build() throws.
DomainLanguageModel::DomainLanguageModel()
    : m_directory(
        QDir(QDir::tempPath())
            .filePath(kFolderPrefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")))
{
}

void DomainLanguageModel::removeAbandoned()
{
    // captured(1) is the process id. Folders of another shape are left alone, as are those of this
    // running process.
    static const QRegularExpression kName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kFolderPrefix) + QStringLiteral("([0-9]+)-[A-Za-z0-9]+")));
    QDir temporary(QDir::tempPath());
    const QStringList folders =
        temporary.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        const QRegularExpressionMatch match = kName.match(folder);
        if (match.hasMatch() && !isRunning(match.captured(1).toLongLong()))
            QDir(temporary.filePath(folder)).removeRecursively();
    }
}

bool DomainLanguageModel::write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // False when the file cannot be opened or not every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QString DomainLanguageModel::salesTalk()
{
    QFile file(QStringLiteral(":/speech/sales_talk.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // Lines starting with "#" are dropped; blank lines are kept.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('#')))
            lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

std::shared_ptr<const DomainLanguageModel> DomainLanguageModel::build(const QStringList &companyTexts,
                                                                      const CommonWords *common, std::stop_token stop)
{
    std::shared_ptr<DomainLanguageModel> model(new DomainLanguageModel);
    NgramModelBuilder builder;
    QSet<QString> acronyms;
    // Acronyms collect over every text added, and are narrowed to the vocabulary afterwards.
    const auto add = [&](const QString &text) {
        SpokenWords::Text spoken = SpokenWords::of(text);
        for (const QStringList &sentence : std::as_const(spoken.sentences))
            builder.addSentence(sentence);
        acronyms.unite(spoken.acronyms);
    };
    add(salesTalk());
    // Taken before any company text, so limitVocabulary() always keeps exactly the sales talk's
    // words.
    const QSet<QString> salesWords = builder.wordsSeen();
    qsizetype characters = 0;
    for (const QString &text : companyTexts) {
        if (stop.stop_requested())
            return nullptr;
        characters += text.size();
        // The characters are counted before adding, so the text that crosses the limit and every
        // text after it are dropped whole. For example, with texts of 8 and 5 million characters,
        // only the first is read.
        if (characters > kMaxCompanyCharacters)
            break;
        add(text);
    }
    builder.limitVocabulary(salesWords, kMaxCompanyWords);
    model->m_vocabulary = builder.vocabulary();
    for (const QString &word : std::as_const(model->m_vocabulary)) {
        if (acronyms.contains(word))
            model->m_acronyms.insert(word);
    }
    // Checked again before the writing. A model returned as none has its folder removed with it.
    if (stop.stop_requested())
        return nullptr;
    if (!model->m_directory.isValid() || !write(model->arpaPath(), builder.arpa(kMaxNgrams)))
        throw std::runtime_error("Cannot write the speech recogniser's language model");
    // Without common words dictionaryPath stays empty.
    if (common) {
        model->m_dictionaryPath = model->m_directory.filePath(QStringLiteral("words.dict"));
        const QByteArray dictionary =
            ModelDictionary::of(common->dictionaryWith(model->m_vocabulary), model->m_vocabulary, model->m_acronyms);
        if (!write(model->m_dictionaryPath, dictionary))
            throw std::runtime_error("Cannot write the speech recogniser's dictionary");
    }
    return model;
}
