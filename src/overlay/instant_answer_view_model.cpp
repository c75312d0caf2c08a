/*
 * Holds what the instant-answer panel shows and runs the requests that fill it. askQuestion
 * snapshots the live transcript and starts fetchAnswer and fetchQuestionOptions side by side under
 * one question number; askFineTunedQuestion asks about a chosen option under a new number. Each
 * reply is applied only if its number is still current (the options reply checks the latest
 * transcript question instead), and every property change goes through a setter that signals only
 * when the value differs.
 */
#include "overlay/instant_answer_view_model.h"

#include "app/failure_description.h"
#include "overlay/instant_answer_api.h"
#include "platform/clock/delay.h"
#include "transcription/live_transcription.h"

namespace {

// Copies the speaker, text and timestamp of a segment into the item the request bodies carry.
TranscriptItem itemFor(const TranscriptSegment &segment)
{
    TranscriptItem item;
    item.speaker = segment.speaker;
    item.text = segment.text;
    item.timestamp = segment.timestamp;
    return item;
}

} // namespace

InstantAnswerViewModel::InstantAnswerViewModel(LiveTranscription *transcription, InstantAnswerAPI &api, Delay &delay,
                                               QObject *parent)
    : QObject(parent)
    , m_transcription(transcription)
    , m_api(api)
    , m_delay(delay)
{
}

// The finished segments in order, then the segment still being spoken, if any, as the last item.
QList<TranscriptItem> InstantAnswerViewModel::transcriptItems() const
{
    QList<TranscriptItem> items;
    for (const TranscriptSegment &segment : m_transcription->transcript())
        items.append(itemFor(segment));
    if (const std::optional<TranscriptSegment> &current = m_transcription->currentSegment())
        items.append(itemFor(*current));
    return items;
}

QCoro::Task<void> InstantAnswerViewModel::askQuestion()
{
    if (!m_transcription) {
        setErrorMessage(QStringLiteral("Transcription not available"));
        co_return;
    }
    if (m_transcription->transcript().isEmpty()) {
        setErrorMessage(QStringLiteral("No transcript available yet. Please wait for the meeting to start."));
        co_return;
    }
    setErrorMessage(std::nullopt);
    setAnswer(std::nullopt);
    setAskedQuestion(std::nullopt);
    setQuestionOptions({});
    // Both counters take the new number, so replies to anything asked earlier are dropped from
    // here on.
    const quint64 question = ++m_latestQuestion;
    m_latestAskedQuestion = question;
    const QUuid requestId = QUuid::createUuid();

    QList<TranscriptItem> items = transcriptItems();
    // The empty-transcript check above leaves at least one item, so constLast and first(size - 1)
    // are valid. With three finished segments and one in progress, the current message is the
    // fourth item and the history is the first three.
    InstantAnswerRequestBody body{requestId, items.constLast(), items.first(items.size() - 1)};
    QCoro::Task<void> answer = fetchAnswer(std::move(body), question);
    QCoro::Task<void> options = fetchQuestionOptions(requestId, std::move(items), question);
    // Both tasks started when they were created, so the two requests already run side by side;
    // these awaits only keep askQuestion from ending before both have.
    co_await answer;
    co_await options;
}

QCoro::Task<void> InstantAnswerViewModel::fetchAnswer(InstantAnswerRequestBody body, quint64 question)
{
    QPointer<InstantAnswerViewModel> self(this);
    setLoadingAnswer(true);
    std::optional<InstantAnswerResponse> reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_api.getAnswer(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    // The view model may be gone or superseded when the reply lands; then nothing is touched, not
    // even the loading flag, which the newer question owns.
    if (!self || question != m_latestQuestion)
        co_return;
    if (reply) {
        setAnswer(reply->responseText);
        if (reply->answeredQuestion && !reply->answeredQuestion->isEmpty())
            setAskedQuestion(reply->answeredQuestion);
    } else {
        setErrorMessage(QStringLiteral("Failed to get answer: ") + describeFailure(failure));
    }
    setLoadingAnswer(false);
}

QCoro::Task<void> InstantAnswerViewModel::fetchQuestionOptions(QUuid requestId, QList<TranscriptItem> items,
                                                               quint64 question)
{
    QPointer<InstantAnswerViewModel> self(this);
    co_await m_delay.wait(kOptionsDelay);
    // A newer transcript question asks for its own options.
    if (!self || question != m_latestAskedQuestion)
        co_return;
    setLoadingOptions(true);
    std::optional<FineTunedQuestionResponse> reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_api.getQuestionOptions(requestId, std::move(items));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || question != m_latestAskedQuestion)
        co_return;
    // Choosing an option moves only the overall counter. After asking (latest 1, asked 1) and then
    // choosing (latest 2, asked 1), the options reply for 1 still sets the list but leaves the
    // chosen question shown and sets no error.
    const bool isLatestQuestion = question == m_latestQuestion;
    if (reply) {
        if (isLatestQuestion && (!m_askedQuestion || m_askedQuestion->isEmpty()) && !reply->answeredQuestion.isEmpty())
            setAskedQuestion(reply->answeredQuestion);
        setQuestionOptions(reply->otherQuestionOptions);
    } else if (isLatestQuestion && !m_errorMessage) {
        setErrorMessage(QStringLiteral("Failed to get question options: ") + describeFailure(failure));
    }
    setLoadingOptions(false);
}

QCoro::Task<void> InstantAnswerViewModel::askFineTunedQuestion(QString question)
{
    // The replaced question goes back to the front of the options and the chosen one leaves them:
    // with A asked and options B, C, choosing B gives options A, C. A is not added twice if it is
    // already listed.
    if (m_askedQuestion && !m_askedQuestion->isEmpty()) {
        const QString previous = *m_askedQuestion;
        QStringList options = m_questionOptions;
        options.removeAll(question);
        if (!options.contains(previous))
            options.prepend(previous);
        setQuestionOptions(std::move(options));
    }
    // Only the overall counter moves, so a pending options reply for the transcript question still
    // lands.
    const quint64 number = ++m_latestQuestion;
    setAskedQuestion(question);
    setAnswer(std::nullopt);
    setErrorMessage(std::nullopt);
    setLoadingAnswer(true);

    QPointer<InstantAnswerViewModel> self(this);
    std::optional<InstantAnswerResponse> reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_api.getAnswerForFineTunedQuestion(question);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || number != m_latestQuestion)
        co_return;
    if (reply)
        setAnswer(reply->responseText);
    else
        setErrorMessage(QStringLiteral("Failed to get answer: ") + describeFailure(failure));
    setLoadingAnswer(false);
}

// Setting the same value again emits nothing, which spares the view a refresh.
void InstantAnswerViewModel::setAskedQuestion(std::optional<QString> question)
{
    if (m_askedQuestion == question)
        return;
    m_askedQuestion = std::move(question);
    Q_EMIT askedQuestionChanged();
}

void InstantAnswerViewModel::setAnswer(std::optional<QString> answer)
{
    if (m_answer == answer)
        return;
    m_answer = std::move(answer);
    Q_EMIT answerChanged();
}

void InstantAnswerViewModel::setQuestionOptions(QStringList options)
{
    if (m_questionOptions == options)
        return;
    m_questionOptions = std::move(options);
    Q_EMIT questionOptionsChanged();
}

void InstantAnswerViewModel::setLoadingAnswer(bool loading)
{
    if (m_isLoadingAnswer == loading)
        return;
    m_isLoadingAnswer = loading;
    Q_EMIT isLoadingAnswerChanged();
}

void InstantAnswerViewModel::setLoadingOptions(bool loading)
{
    if (m_isLoadingOptions == loading)
        return;
    m_isLoadingOptions = loading;
    Q_EMIT isLoadingOptionsChanged();
}

void InstantAnswerViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}
