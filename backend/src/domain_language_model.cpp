/*
 * Builds the speech recogniser's language model from the built-in sales talk and the companies'
 * texts. Their spoken sentences feed an n-gram builder, whose ARPA text is written into a
 * temporary folder of the model's own. When common words are given, a dictionary of the model's
 * vocabulary is written beside it. Folders are named after the process that made them, so
 * removeAbandoned can delete those whose process no longer runs.
 */
#include "domain_language_model.h"

#include "common_words.h"
#include "ngram_model_builder.h"
#include "spoken_words.h"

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

bool isRunning(qint64 processId)
{
    // Signal 0 only tests the process; EPERM means it exists under another user, so it counts as
    // running.
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
}

} // namespace

DomainLanguageModel::DomainLanguageModel()
    : m_directory(
        QDir(QDir::tempPath())
            .filePath(kFolderPrefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")))
{
}

void DomainLanguageModel::removeAbandoned()
{
    static const QRegularExpression kName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kFolderPrefix) + QStringLiteral("([0-9]+)-[A-Za-z0-9]+")));
    QDir temporary(QDir::tempPath());
    const QStringList folders =
        temporary.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        const QRegularExpressionMatch match = kName.match(folder);
        // A folder whose process id has since been taken by another running process is kept.
        if (match.hasMatch() && !isRunning(match.captured(1).toLongLong()))
            QDir(temporary.filePath(folder)).removeRecursively();
    }
}

bool DomainLanguageModel::write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QString DomainLanguageModel::salesTalk()
{
    QFile file(QStringLiteral(":/speech/sales_talk.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Lines starting with # are notes in the resource and stay out of the model.
        if (!line.startsWith(QLatin1Char('#')))
            lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

std::shared_ptr<const DomainLanguageModel> DomainLanguageModel::build(const QStringList &companyTexts,
                                                                      const CommonWords *common)
{
    std::shared_ptr<DomainLanguageModel> model(new DomainLanguageModel);
    NgramModelBuilder builder;
    for (const QString &text : QStringList{salesTalk()} + companyTexts) {
        const SpokenWords::Text spoken = SpokenWords::of(text);
        for (const QStringList &sentence : spoken.sentences)
            builder.addSentence(sentence);
        model->m_acronyms.unite(spoken.acronyms);
    }
    model->m_vocabulary = builder.vocabulary();
    // Either failure throws, and the model is not returned.
    if (!model->m_directory.isValid() || !write(model->arpaPath(), builder.arpa()))
        throw std::runtime_error("Cannot write the speech recogniser's language model");
    // Without common words no dictionary is written.
    if (common) {
        model->m_dictionaryPath = model->m_directory.filePath(QStringLiteral("words.dict"));
        if (!write(model->m_dictionaryPath, common->dictionaryWith(model->m_vocabulary)))
            throw std::runtime_error("Cannot write the speech recogniser's dictionary");
    }
    return model;
}
