/*
 * Builds a meeting's notes as Markdown, together with the knowledge analysis and the meeting type.
 * generate wraps the transcript lines in a TranscriptText once and finds the customer questions
 * once. The section builders then append Summary, Customer questions, Next steps and Conversation
 * in that order, and the questions also feed KnowledgeDiscovery. Transcript text and speaker names
 * pass through escapeMarkdown before they enter the Markdown. An empty transcript returns a fixed
 * summary with no analysis and an empty meeting type.
 */
#include "notes/meeting_notes_generator.h"

#include "language/answering_sentences.h"
#include "notes/customer_questions.h"
#include "notes/key_sentences.h"
#include "notes/meeting_type_classifier.h"
#include "notes/next_steps.h"

#include <QSet>

#include <cmath>

namespace {

// Quotes longer than 40 words are cut to their first 40, followed by an ellipsis.
constexpr int kMaximumQuoteWords = 40;
constexpr qint64 kMinuteMs = 60 * 1000;

// Long unpunctuated speech is cut to a readable length.
QString shortened(const QString &text)
{
    // Empty parts are skipped, so runs of spaces collapse in a cut quote; a text of 40 words or
    // fewer is returned exactly as given.
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.size() <= kMaximumQuoteWords)
        return text;
    return words.mid(0, kMaximumQuoteWords).join(u' ') + QStringLiteral(" \u2026");
}

QString quote(const QString &text)
{
    return MeetingNotesGenerator::escapeMarkdown(shortened(text));
}

// Gives "A", "A and B", or "A, B and C"; an empty list gives an empty string.
QString joinedNames(const QStringList &names)
{
    if (names.size() <= 1)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.back();
}

// "Zoom call of 35 minutes with Priya Shah (acme-logistics.example)."
QString overview(const MeetingContext &context, const TranscriptText &transcript)
{
    const QString application = MeetingNotesGenerator::applicationName(context.application);
    QString text = application.isEmpty() ? QStringLiteral("Call") : application + QStringLiteral(" call");
    // Integer division drops part minutes, so a 59-second call gets no length and a 90-second call
    // reads "of 1 minute".
    const qint64 minutes = (context.endMs - context.startMs) / kMinuteMs;
    if (minutes == 1)
        text += QStringLiteral(" of 1 minute");
    else if (minutes > 1)
        text += QStringLiteral(" of %1 minutes").arg(minutes);
    QStringList named;
    for (const QString &speaker : transcript.customerSpeakers()) {
        // A speaker named "Others", in any letter case, is left out of the names; when only such
        // speakers exist, the text says "with the customer" instead.
        if (speaker.compare(QLatin1String("Others"), Qt::CaseInsensitive) != 0)
            named.append(speaker);
    }
    if (!named.isEmpty())
        text += QStringLiteral(" with ") + MeetingNotesGenerator::escapeMarkdown(joinedNames(named));
    else if (!transcript.customerSpeakers().isEmpty())
        text += QStringLiteral(" with the customer");
    if (!context.customerDomains.isEmpty())
        text += QStringLiteral(" (") + MeetingNotesGenerator::escapeMarkdown(context.customerDomains.join(QStringLiteral(", "))) + u')';
    return text + u'.';
}

// An empty speaker is shown as Unknown, and the escaped name is set in bold with the colon inside.
QString speakerLabel(const QString &speaker)
{
    return QStringLiteral("**") + MeetingNotesGenerator::escapeMarkdown(speaker.isEmpty() ? QStringLiteral("Unknown") : speaker)
           + QStringLiteral(":**");
}

QString summarySection(const MeetingContext &context, const TranscriptText &transcript)
{
    QString text = QStringLiteral("## Summary\n") + overview(context, transcript) + u'\n';
    const QList<int> keys = KeySentences::pick(transcript);
    if (!keys.isEmpty()) {
        text += QStringLiteral("\n**Key points**\n\n");
        for (int index : keys) {
            const auto &sentence = transcript.sentences().at(index);
            text += QStringLiteral("- ") + speakerLabel(sentence.speaker) + u' ' + quote(sentence.text) + u'\n';
        }
    }
    return text;
}

// With no questions, returns an empty string so the heading is left out; each question gets one
// nested line giving its outcome.
QString questionsSection(const QList<CustomerQuestions::Question> &questions)
{
    if (questions.isEmpty())
        return {};
    QString text = QStringLiteral("\n## Customer questions\n");
    for (const CustomerQuestions::Question &question : questions) {
        text += QStringLiteral("- ") + speakerLabel(question.askedBy) + u' ' + quote(question.text) + u'\n';
        switch (question.outcome) {
        case CustomerQuestions::Outcome::Answered:
            text += QStringLiteral("  - Answered: ") + quote(question.answer) + u'\n';
            break;
        case CustomerQuestions::Outcome::Promised:
            text += QStringLiteral("  - ") + AnsweringSentences::kAnswerPromised + u'\n';
            break;
        case CustomerQuestions::Outcome::Unanswered:
            text += QStringLiteral("  - ") + AnsweringSentences::kNotAnswered + u'\n';
            break;
        }
    }
    return text;
}

QString nextStepsSection(const QList<NextSteps::Step> &steps)
{
    if (steps.isEmpty())
        return {};
    QString text = QStringLiteral("\n## Next steps\n");
    for (const NextSteps::Step &step : steps) {
        // The parenthesis holds the owner and the due date joined by a comma, or either one alone,
        // and is omitted when both are empty.
        QString who = step.owner;
        if (!step.due.isEmpty())
            who += (who.isEmpty() ? QString() : QStringLiteral(", ")) + step.due;
        text += QStringLiteral("- [ ] ") + quote(step.text);
        if (!who.isEmpty())
            text += QStringLiteral(" (") + MeetingNotesGenerator::escapeMarkdown(who) + u')';
        text += u'\n';
    }
    return text;
}

QString conversationSection(const TranscriptText &transcript, const QList<CustomerQuestions::Question> &questions)
{
    QStringList speakers;
    // Speakers are listed in order of first appearance, once each; sentences without a speaker are
    // skipped.
    for (const auto &sentence : transcript.sentences()) {
        if (!sentence.speaker.isEmpty() && !speakers.contains(sentence.speaker))
            speakers.append(sentence.speaker);
    }
    QString text = QStringLiteral("\n## Conversation\n- Speakers: ") + MeetingNotesGenerator::escapeMarkdown(speakers.join(QStringLiteral(", "))) + u'\n';
    const qint64 ours = transcript.wordCount(true);
    const qint64 theirs = transcript.wordCount(false);
    if (ours > 0 && theirs > 0) {
        // Our share is rounded and the customer gets the rest, so the two always add up to 100: 2
        // words against 1 give 67 and 33. The line appears only when both sides spoke.
        const int ourShare = int(std::lround(100.0 * double(ours) / double(ours + theirs)));
        text += QStringLiteral("- Talk share by words: your side %1 %, customer %2 %\n").arg(ourShare).arg(100 - ourShare);
    }
    if (!questions.isEmpty()) {
        const auto answered = std::count_if(questions.begin(), questions.end(), [](const auto &question) {
            return question.outcome == CustomerQuestions::Outcome::Answered;
        });
        text += QStringLiteral("- Customer questions: %1, %2 answered\n").arg(questions.size()).arg(answered);
    }
    return text;
}

} // namespace

GeneratedNotes MeetingNotesGenerator::generate(const MeetingContext &context, const QList<TranscriptLine> &transcript)
{
    // Built once here and shared by every section and analysis below.
    const TranscriptText text(transcript, context.ourSpeakers);
    if (text.sentences().isEmpty()) {
        return {QStringLiteral("## Summary\nNo transcript was recorded for this meeting, so there is nothing to "
                               "summarise.\n"),
                {},
                QStringLiteral("")};
    }
    const QList<CustomerQuestions::Question> questions = CustomerQuestions::find(text);
    // A customer name is derived only from exactly one customer domain; with none or several, the
    // customer's "we" stays as spoken.
    const QString customerName =
        context.customerDomains.size() == 1 ? organisationName(context.customerDomains.first()) : QString();
    GeneratedNotes notes;
    notes.markdown = summarySection(context, text) + questionsSection(questions)
                     + nextStepsSection(NextSteps::find(text)) + conversationSection(text, questions);
    notes.analysis = KnowledgeDiscovery::analyse(text, questions, context.companyName, customerName);
    notes.meetingType = MeetingTypeClassifier::classify(text);
    return notes;
}

QString MeetingNotesGenerator::applicationName(const QString &application)
{
    if (application == QLatin1String("google_meet"))
        return QStringLiteral("Google Meet");
    if (application == QLatin1String("zoom"))
        return QStringLiteral("Zoom");
    if (application == QLatin1String("microsoft_teams"))
        return QStringLiteral("Microsoft Teams");
    return {};
}

QString MeetingNotesGenerator::organisationName(const QString &domain)
{
    static const QSet<QString> kSecondLevel{QStringLiteral("co"), QStringLiteral("com"), QStringLiteral("org"),
                                            QStringLiteral("net"), QStringLiteral("ac"), QStringLiteral("gov")};
    // Lower-cases the domain, drops the top-level label and then one more if it is a common second
    // level such as co or com, and title-cases the hyphen-separated words of the label left.
    // Example: "acme-logistics.example" gives labels acme-logistics and example, then
    // acme-logistics, then "Acme Logistics". A single label is kept as it is.
    QStringList labels = domain.trimmed().toLower().split(u'.', Qt::SkipEmptyParts);
    if (labels.size() > 1)
        labels.removeLast();
    if (labels.size() > 1 && kSecondLevel.contains(labels.back()))
        labels.removeLast();
    if (labels.isEmpty())
        return {};
    // Empty parts are skipped, so every word has a first character to upper-case.
    QStringList words = labels.back().split(u'-', Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word.at(0).toUpper();
    return words.join(u' ');
}

QString MeetingNotesGenerator::escapeMarkdown(const QString &text)
{
    QString escaped;
    // Reserves an eighth more room for the backslashes a typical text gains.
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        // Line breaks become spaces, so a quote cannot end a list item early or start a heading.
        if (c == u'\n' || c == u'\r') {
            escaped += u' ';
            continue;
        }
        // A backslash goes before each character that Markdown or embedded HTML could read as
        // markup, the backslash itself included.
        if (QStringLiteral("\\`*_[]{}<>#|~&!").contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}
