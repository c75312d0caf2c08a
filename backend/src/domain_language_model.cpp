#include "domain_language_model.h"

#include "ngram_model_builder.h"
#include "spoken_words.h"

#include <QFile>

#include <stdexcept>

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

std::shared_ptr<const DomainLanguageModel> DomainLanguageModel::build(const QStringList &companyTexts)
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
    QFile file(model->arpaPath());
    if (!model->m_directory.isValid() || !file.open(QIODevice::WriteOnly) || file.write(builder.arpa()) < 0)
        throw std::runtime_error("Cannot write the speech recogniser's language model");
    return model;
}
