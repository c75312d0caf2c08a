#include "domain_language_model.h"

#include "common_words.h"
#include "ngram_model_builder.h"
#include "spoken_words.h"

#include <QFile>

#include <stdexcept>

bool DomainLanguageModel::write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QString DomainLanguageModel::salesTalk()
{
    QFile file(QStringLiteral(":/speech/sales_talk.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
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
    if (!model->m_directory.isValid() || !write(model->arpaPath(), builder.arpa()))
        throw std::runtime_error("Cannot write the speech recogniser's language model");
    if (common) {
        model->m_dictionaryPath = model->m_directory.filePath(QStringLiteral("words.dict"));
        if (!write(model->m_dictionaryPath, common->dictionaryWith(model->m_vocabulary)))
            throw std::runtime_error("Cannot write the speech recogniser's dictionary");
    }
    return model;
}
