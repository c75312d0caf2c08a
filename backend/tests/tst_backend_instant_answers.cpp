/*
 * Runs the backend's instant-answer endpoints end to end against a fresh TestBackend per test,
 * with users signed in and JSON bodies built by the helpers in the anonymous namespace. Requests
 * go to the answer path, the question-options path and the chosen-question path. The tests check
 * which question is picked from a transcript, which knowledge passages are quoted and in what
 * order, and that answers stay within the caller's company. They also check that malformed or
 * tokenless requests are refused and that answers are logged on the meeting running at that
 * moment. A few tests call AnsweringSentences and AnswerComposer directly, and one drives raw HTTP
 * connections while a ReaderGate holds the search.
 */
#include "support/expectations.h"
#include "support/knowledge_requests.h"
#include "support/raw_connection.h"
#include "support/reader_gate.h"
#include "support/test_backend.h"

#include "knowledge/answer_composer.h"
#include "knowledge/knowledge_search.h"
#include "language/answering_sentences.h"
#include "storage/database.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

namespace {

// The answer path takes an object with request_id, current_message and history, while the options
// path needs a request id appended and takes a bare array of lines.
const QString kAnswerPath = QStringLiteral("/in-meeting-assistant/answer/question-saving");
const QString kOptionsPath = QStringLiteral("/in-meeting-assistant/question-options/");

// Every line carries the same fixed timestamp, so tests that care about time set the backend clock
// instead of this field.
QJsonObject line(const QString &speaker, const QString &text)
{
    // Speaker, text and timestamp are the three fields each transcript line needs; the
    // malformed-request rows remove or retype them one at a time.
    return {{QStringLiteral("speaker"), speaker},
            {QStringLiteral("text"), text},
            {QStringLiteral("timestamp"), QStringLiteral("2026-03-02T10:15:30.250Z")}};
}

// Turns plain texts into transcript lines with alternating speakers, for the options body and for
// answerBody.
QJsonArray lines(const QStringList &texts)
{
    // The array is filled in order, so its size before each append is the index of the line being
    // added.
    QJsonArray items;
    for (const QString &text : texts)
        items.append(line(items.size() % 2 ? QStringLiteral("You") : QStringLiteral("Others"), text));
    return items;
}

// The answer request of the app: the last text is the current message, the others the history.
QJsonObject answerBody(const QStringList &texts,
                       const QString &requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // The default request id is evaluated anew on each call, as an uppercase UUID without braces,
    // so two bodies built without an id never share one.
    QJsonArray history = lines(texts);
    // The last line is taken out of the history and becomes current_message, so answerBody({"Q"})
    // sends "Q" as the current message with an empty history.
    const QJsonValue current = history.takeAt(history.size() - 1);
    return {{QStringLiteral("request_id"), requestId},
            {QStringLiteral("current_message"), current},
            {QStringLiteral("transcription_message_history"), history}};
}

// Sends any JSON body as compact bytes through postRaw, so the caller's token is passed as given,
// including an empty or invalid one.
HttpReply send(TestBackend &backend, const QString &path, const QJsonValue &body, const QString &token)
{
    // QJsonDocument holds only an array or an object; the options endpoint takes an array, so the
    // value's type picks the constructor, and any other value goes through toObject and is sent as
    // an empty object.
    const QJsonDocument document = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    return backend.http().postRaw(path, document.toJson(QJsonDocument::Compact), token);
}

// A value that is not an array yields an empty list, and non-string entries become empty strings.
QStringList textsOf(const QJsonValue &array)
{
    QStringList texts;
    for (const QJsonValue &value : array.toArray())
        texts.append(value.toString());
    return texts;
}

// Returns an empty id for any status but 200, so the caller tests one value for both a failed
// request and a missing field.
QString meetingIdIn(const HttpReply &reply)
{
    // The meeting id is read only from a successful reply.
    return reply.status == 200 ? jsonText(reply.object(), "id") : QString();
}

// A meeting recorded and processed into notes in which the customer asked the question and the
// seller talked past it; whether every request succeeded.
bool recordMeetingWithUnansweredQuestion(TestBackend &backend, const QString &token, const QString &question)
{
    // The meeting is placed 1200 seconds before the backend clock's now, so lines at 5, 30 and 40
    // seconds all fall in the past.
    const QDateTime started = backend.clock().now().addSecs(-1200);
    // at turns an offset in seconds from the start into the wire timestamp format, for example
    // at(30) is the start plus 30 seconds.
    const auto at = [&](int seconds) { return WireFormat::timestamp(started.addSecs(seconds).toMSecsSinceEpoch()); };
    const auto json = [](const QJsonObject &body) { return QJsonDocument(body).toJson(QJsonDocument::Compact); };
    // Creates the live meeting; an empty id stops the recording before any update is sent.
    const QString id =
        meetingIdIn(backend.http().send("POST", QStringLiteral("/meeting/live"),
                                        json({{QStringLiteral("started_datetime_utc"), at(0)},
                                              {QStringLiteral("meeting_application"), QStringLiteral("zoom")}}),
                                        HttpClient::bearer(token)));
    if (id.isEmpty())
        return false;
    // The customer's question at 30 seconds is followed only by a seller line at 40 seconds that
    // moves to another topic, which is the shape the test after it expects the notes to mark as
    // not answered.
    const QJsonArray transcript{
        QJsonObject{{QStringLiteral("speaker"), QStringLiteral("You")},
                    {QStringLiteral("text"), QStringLiteral("Thanks for joining, let me share my screen.")},
                    {QStringLiteral("timestamp"), at(5)}},
        QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Others")},
                    {QStringLiteral("text"), question},
                    {QStringLiteral("timestamp"), at(30)}},
        QJsonObject{
            {QStringLiteral("speaker"), QStringLiteral("You")},
            {QStringLiteral("text"), QStringLiteral("First the dashboards: they show each warehouse at a glance.")},
            {QStringLiteral("timestamp"), at(40)}},
    };
    // The update sends the whole transcript together with an empty answer log.
    const QJsonObject update{{QStringLiteral("transcript"), transcript},
                             {QStringLiteral("instant_answer_logs"), QJsonArray()}};
    // The && short-circuits, so processing is requested only if the transcript update returned
    // 200, and the result is true only when both did.
    return backend.http()
               .send("PUT", QStringLiteral("/meeting/live/") + id, json(update), HttpClient::bearer(token))
               .status
        == 200
        && backend.http()
               .send("POST", QStringLiteral("/meeting/process/") + id, json({}), HttpClient::bearer(token))
               .status
        == 200;
}

} // namespace

// The instant answers: questions found in the live transcript, answered from the company's
// knowledge items and meeting notes, other questions to ask, and the log of answers.
class TestBackendInstantAnswers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the transcript, the question expected back in answered_question, and
    // fragments the response text must contain, including its Source line.
    void theQuestionInTheTranscriptIsAnsweredFromTheKnowledgeItems_data()
    {
        QTest::addColumn<QStringList>("transcript");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("quoted");
        // Leading filler is expected to be dropped and the first letter capitalised, while no
        // question mark is added to a question spoken without one.
        QTest::newRow("spoken without punctuation")
            << QStringList{QStringLiteral("Thanks for joining."),
                           QStringLiteral("yes and so what does the business plan cost per month")}
            << "What does the business plan cost per month"
            << QStringList{QStringLiteral("$1,450 per month"),
                           QStringLiteral("Source: **Pricing sheet 2025** · Plans")};
        // The current message here is not a question, so the question must be found earlier in the
        // history.
        QTest::newRow("question earlier in the history")
            << QStringList{QStringLiteral("Is customer data encrypted at rest?"),
                           QStringLiteral("Let me check that for you.")}
            << "Is customer data encrypted at rest?"
            << QStringList{
                   QStringLiteral("encrypted at rest with AES-256"),
                   QStringLiteral("Source: **Security and compliance FAQ** · Is customer data encrypted at rest and "
                                  "in transit?")};
        // The expected source is the notes of an earlier meeting rather than a knowledge item.
        QTest::newRow("from the notes of an earlier meeting")
            << QStringList{QStringLiteral("Which regions did Acme pick for the pilot?")}
            << "Which regions did Acme pick for the pilot?"
            << QStringList{QStringLiteral("North-East and Midlands"),
                           QStringLiteral("Source: notes of **Acme Logistics – pilot scope and pricing**")};
    }

    // Sends the row's transcript as one answer request and checks the chosen question and every
    // quoted fragment.
    void theQuestionInTheTranscriptIsAnsweredFromTheKnowledgeItems()
    {
        QFETCH(QStringList, transcript);
        QFETCH(QString, question);
        QFETCH(QStringList, quoted);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);

        // The whole transcript goes in one request: its last text becomes current_message and the
        // rest becomes history.
        const HttpReply reply = send(backend, kAnswerPath, answerBody(transcript), admin.accessToken);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonText(reply.object(), "answered_question"), question);
        const QString answer = jsonText(reply.object(), "response_text");
        // The full answer is printed on failure so the missing fragment can be seen in context.
        for (const QString &text : quoted)
            QVERIFY2(answer.contains(text), qPrintable(answer));
    }

    // A table row is quoted for the thing the question names: the Business row, not its
    // neighbours, and before passages that only mention the plan.
    void theRowOfTheThingAskedAboutIsQuotedFirst()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // Only the question is sent, so the ranking depends on the seeded pricing table alone.
        const HttpReply reply =
            send(backend, kAnswerPath, answerBody({QStringLiteral("What is the price of the business plan per month?")}),
                 admin.accessToken);
        const QString answer = jsonText(reply.object(), "response_text");
        // section with separator "\n\n> " and index 1 takes the text between the first and second
        // quote marker, which is the first quoted block; with no quote it is empty and the next
        // check fails.
        const QString firstQuote = answer.section(QStringLiteral("\n\n> "), 1, 1);
        QVERIFY2(firstQuote.startsWith(QLatin1String("Plan: Business; Price: $1,450 per month")), qPrintable(answer));
        // The Starter and Enterprise rows stand next to Business in the table, so their absence
        // shows only the asked row was quoted.
        QVERIFY2(!firstQuote.contains(QLatin1String("Starter")) && !firstQuote.contains(QLatin1String("Enterprise")),
                 qPrintable(answer));
    }

    // The notes of an earlier meeting in which the same question was asked and not answered hold
    // all of its words, yet say nothing: what answers it comes first.
    void anEarlierUnansweredQuestionDoesNotRankAboveTheAnswer_data()
    {
        // Each row gives a question and a fragment that must appear in the first quoted block.
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answering");
        QTest::newRow("price") << "What does the business plan cost per month?"
                               << "Plan: Business; Price: $1,450 per month";
        QTest::newRow("discount") << "Is there a discount for annual billing?"
                                  << "Source: **Pricing sheet 2025**";
    }

    void anEarlierUnansweredQuestionDoesNotRankAboveTheAnswer()
    {
        QFETCH(QString, question);
        QFETCH(QString, answering);
        // With the processing delay at zero, the notes can be read right after processing is
        // requested.
        TestBackend backend([](BackendOptions &options) { options.liveMeetings.processingDelayMs = 0; });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // Records the same question as unanswered in an earlier meeting, so the notes hold all of
        // its words.
        QVERIFY(recordMeetingWithUnansweredQuestion(backend, admin.accessToken, question));
        // limit=1 reads only the first listed meeting, which the check after it expects to be the
        // one just recorded.
        const QString notes =
            jsonText(backend.http().get(QStringLiteral("/meeting/user?limit=1"), admin.accessToken).array().first(),
                     "meeting_notes");
        // The notes are expected to hold the question followed by a nested list item with the
        // not-answered sentence, which is what gives the notes every word of the question.
        QVERIFY2(notes.contains(question + QStringLiteral("\n  - ") + AnsweringSentences::kNotAnswered),
                 qPrintable(notes));

        const HttpReply reply = send(backend, kAnswerPath, answerBody({question}), admin.accessToken);
        QCOMPARE(reply.status, 200);
        const QString answer = jsonText(reply.object(), "response_text");
        // The first quoted block must be the passage that answers, ahead of the notes that only
        // repeat the question.
        const QString firstBlock = answer.section(QStringLiteral("\n\n> "), 1, 1);
        QVERIFY2(firstBlock.contains(answering), qPrintable(answer));
        // The unanswered question is quoted, if at all, after every passage that answers.
        const qsizetype unanswered = answer.indexOf(AnsweringSentences::kNotAnswered);
        // If the not-answered sentence appears, no "Source: **" citation may follow it; when it is
        // absent the check passes.
        QVERIFY2(unanswered < 0 || !answer.mid(unanswered).contains(QLatin1String("Source: **")), qPrintable(answer));
    }

    // A passage counts by what it says, not by what it asks or by the notes' outcome lines.
    void onlyAnsweringSentencesCount_data()
    {
        // Each row gives a passage and the answering sentences expected from it; an empty string
        // means nothing in the passage counts.
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("answering");
        // clang-format off
        QTest::newRow("unanswered in the notes") << "Others: What does the business plan cost per month? Not answered in the meeting" << "";
        QTest::newRow("answer promised, question without its mark") << "Others: so what would it cost for three warehouses\nAnswer promised after the meeting" << "";
        QTest::newRow("spoken question among key points") << "Others: what does the business plan cost per month\nYou: First the dashboards." << "You: First the dashboards.";
        QTest::newRow("answered in the notes") << "Others: Can you connect to our ERP?\nAnswered: Yes, through its reporting API." << "Answered: Yes, through its reporting API.";
        QTest::newRow("an FAQ entry") << "Is there a discount? Yes, 10 % for two years." << "Yes, 10 % for two years.";
        QTest::newRow("a table row") << "Plan: Business; Price: $1,450 per month" << "Plan: Business; Price: $1,450 per month";
        QTest::newRow("a labelled statement") << "Note: how we store data is set out below." << "Note: how we store data is set out below.";
        // clang-format on
    }

    void onlyAnsweringSentencesCount()
    {
        QFETCH(QString, passage);
        QFETCH(QString, answering);
        // Calls AnsweringSentences::in directly, with no backend, so only its sentence filtering
        // is checked.
        QCOMPARE(AnsweringSentences::in(passage), answering);
    }

    // Quotes nearly identical passages from different sources only once, while a distinct passage
    // is still quoted.
    void nearlyIdenticalPassagesAreQuotedOnce()
    {
        // Builds a hit whose id and name are both the source text and which matches both search
        // terms, so only the text differs between hits.
        const auto hit = [](const char *source, const char *text) {
            KnowledgeSearch::Hit result;
            result.sourceId = QString::fromLatin1(source);
            result.sourceName = QString::fromLatin1(source);
            result.text = QString::fromLatin1(text);
            result.matchedTerms = 2;
            return result;
        };
        // The first two texts differ only by a comma and the closing mark, while the third uses
        // other words.
        const QList<KnowledgeSearch::Hit> hits{
            hit("Security FAQ", "All customer data is encrypted at rest with AES-256 and in transit with TLS 1.2."),
            hit("Security FAQ (copy)", "All customer data is encrypted at rest with AES-256, and in transit with TLS 1.2!"),
            hit("Trust page", "Encryption keys are rotated every year; customers can bring their own encryption keys."),
        };
        // The two terms passed are the ones the hits were built to match.
        const QString answer = AnswerComposer::compose(hits, {QStringLiteral("encrypted"), QStringLiteral("data")});
        // One of the two near-duplicates is dropped, so "encrypted at rest" appears exactly once.
        QCOMPARE(answer.count(QLatin1String("encrypted at rest")), 1);
        // The Trust page passage, with different words, must still be quoted and cited in bold.
        QVERIFY2(answer.contains(QLatin1String("**Trust page**")), qPrintable(answer));
    }

    // A question with no matching knowledge still gets a 200 reply whose text is exactly the
    // nothing-found message.
    void aQuestionNothingAnswersSaysSo()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const HttpReply reply =
            send(backend, kAnswerPath,
                 answerBody({QStringLiteral("What will the weather be like in Lisbon tomorrow?")}), admin.accessToken);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonText(reply.object(), "response_text"), AnswerComposer::nothingFound());
        // The question is echoed back unchanged even though nothing answers it.
        QCOMPARE(jsonText(reply.object(), "answered_question"),
                 QStringLiteral("What will the weather be like in Lisbon tomorrow?"));
    }

    // Checks that each caller's answers draw only on their own company's knowledge and notes.
    void answersComeOnlyFromTheCallersCompany()
    {
        TestBackend backend;
        // Two callers who are not the seeded admin: the enterprise admin and a second sign-in with
        // another email.
        const auto globex = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        const auto newcomer = backend.signIn().signIn(QStringLiteral("solo.seller@freelance.example"));
        // One sentence asks both for the price and for the pilot regions, so a leak from either
        // the knowledge items or the meeting notes would show.
        const QStringList transcript{
            QStringLiteral("What does the Business plan cost per month, and which regions did Acme pick?")};
        for (const auto &session : {globex, newcomer}) {
            const QString answer = jsonText(
                send(backend, kAnswerPath, answerBody(transcript), session.accessToken).object(), "response_text");
            // "$1,450" comes from the admin's pricing sheet and "Midlands" from the admin's
            // meeting notes.
            QVERIFY2(!answer.contains(QLatin1String("$1,450")) && !answer.contains(QLatin1String("Midlands")),
                     qPrintable(answer));
        }
    }

    // A company with a large index keeps no one else waiting: its answer is searched beside the
    // other clients' requests, which are served while it is (the search is held on its reader
    // thread until the other client has its reply, however the machine schedules them).
    void anotherClientIsServedWhileALargeIndexIsSearched()
    {
        // The gate records each reading that starts, with its company, and can hold readings until
        // it is released.
        ReaderGate gate;
        TestBackend backend([&gate](BackendOptions &options) {
            // Two reader threads let a second search run while the first is held.
            options.readerThreads = 2;
            // The backend calls this hook as each reading starts, passing the company, which lets
            // the gate count and hold it.
            options.readingStarts = [&gate](const QString &company) { gate.starting(company); };
        });
        // The scope guard releases the gate on every exit, so a held reader thread is let go even
        // when a check fails and returns early.
        const auto releaseReader = qScopeGuard([&gate] { gate.release(); });
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        const auto globex = backend.signIn().signIn(TestBackend::kEnterpriseAdmin);
        const QString passage = QStringLiteral("The price per seat for annual enterprise contracts includes volume "
                                               "discounts, onboarding, support and single sign-on.");
        {
            // Written as the indexer writes a large item, through a connection of the test's own.
            Database database(backend.databaseFile());
            // Picks one knowledge item belonging to the admin's company, together with that
            // company's id.
            QSqlQuery item = database.run(QStringLiteral("SELECT k.id, k.company_id FROM knowledge_items k "
                                                         "JOIN users u ON u.company_id = k.company_id "
                                                         "WHERE u.email = ? LIMIT 1"),
                                          {QString::fromLatin1(TestBackend::kAdmin)});
            QVERIFY(item.next());
            const QString itemId = item.value(0).toString();
            const QString companyId = item.value(1).toString();
            // finish ends the active SELECT before the transaction starts writing.
            item.finish();
            Database::Transaction transaction(database);
            // 20,000 copies of one passage with an empty title make the company's index large.
            KnowledgeSearch(database).replaceItemPassages(
                itemId, companyId, QList<PassageSplitter::Passage>(20'000, {QString(), passage}), [] { return true; });
            transaction.commit();
        }
        // Both raw requests need the same Host header for the backend's port.
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(backend.port()) + "\r\n";
        // The question repeats most of the passage's words, so the large index yields matches to
        // quote.
        const QByteArray question =
            QJsonDocument(answerBody({QStringLiteral("What is the price per seat for annual enterprise contracts with "
                                                     "volume discounts, onboarding, support and single sign-on?")}))
                .toJson(QJsonDocument::Compact);
        // The count is taken first, so only the reading started by this request is awaited.
        const qsizetype readingsBefore = gate.started().size();
        // The gate holds before the request is sent, so the search blocks as soon as it starts.
        gate.hold();
        RawConnection asking(backend.port());
        // The request is written by hand on a raw socket, so the reply can be waited for later
        // without blocking the test; Content-Length is the compact body's size.
        asking.send("POST " + kAnswerPath.toLatin1() + " HTTP/1.1\r\n" + host + "Authorization: Bearer "
                    + admin.accessToken.toLatin1() + "\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(question.size()) + "\r\n\r\n" + question);
        // QTRY_VERIFY2 polls until the answer's reading has started on a reader thread.
        QTRY_VERIFY2(gate.started().size() == readingsBefore + 1, "the answer is not searched on a reader thread");
        // A second connection from another company asks for its meetings while the first search is
        // held.
        RawConnection other(backend.port());
        other.send("GET /meeting/user HTTP/1.1\r\n" + host + "Authorization: Bearer " + globex.accessToken.toLatin1()
                   + "\r\n\r\n");
        // This reply must come back while the first search is still held.
        QCOMPARE(other.readReply().status, 200);
        // The asking connection must still be open with no bytes received, which shows its answer
        // is still pending.
        QVERIFY(asking.isConnected());
        QVERIFY2(!asking.hasReceived(), "the answer came before the other client was served");
        // Releasing the gate lets the held search finish, so the first reply can now arrive.
        gate.release();
        const HttpReply answer = asking.readReply();
        QCOMPARE(answer.status, 200);
        // The answer quotes the written passage, which ends with "single sign-on".
        QVERIFY(jsonText(answer.object(), "response_text").contains(QLatin1String("single sign-on")));
    }

    // Checks the options endpoint: which question it answers, which other questions it offers, and
    // that the answer endpoint picks the same question.
    void optionsNameTheOtherQuestionsAndCloseOnesFromTheKnowledge()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // The same single-sign-on question is asked twice, first with a hyphen and later without,
        // and the last line wraps a new question after "Okay. And".
        const QStringList transcript{QStringLiteral("Do you support single sign-on?"),
                                     QStringLiteral("We use Okta today."),
                                     QStringLiteral("Do you support single sign on?"),
                                     QStringLiteral("Okay. And is customer data encrypted at rest?")};
        // One request id is shared by the options call and the later answer call.
        const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

        // The options may be asked before the answer; both see the same question.
        const HttpReply options = send(backend, kOptionsPath + requestId, lines(transcript), admin.accessToken);
        QCOMPARE(options.status, 200);
        // The question is taken from the last line without its leading "Okay. And".
        QCOMPARE(jsonText(options.object(), "answered_question"),
                 QStringLiteral("Is customer data encrypted at rest?"));
        const QStringList others = textsOf(options.object().value(QLatin1String("other_question_options")));
        QVERIFY2(others.size() >= 2, qPrintable(others.join(QLatin1Char('|'))));
        // The later spelling comes first, and the earlier hyphenated one is left out as a repeat.
        QCOMPARE(others.first(), QStringLiteral("Do you support single sign on?"));
        QCOMPARE(others.count(QStringLiteral("Do you support single sign-on?")), 0);
        // The options also include a question from the knowledge that the transcript never asked.
        QVERIFY2(others.contains(QStringLiteral("Where is our data hosted?")),
                 qPrintable(others.join(QLatin1Char('|'))));
        // The knowledge question closest to the chosen one is not offered as an alternative.
        QVERIFY(!others.contains(QStringLiteral("Is customer data encrypted at rest and in transit?")));

        // Sending the same transcript to the answer endpoint with the same id must settle on the
        // same question.
        const HttpReply answer = send(backend, kAnswerPath, answerBody(transcript, requestId), admin.accessToken);
        QCOMPARE(jsonText(answer.object(), "answered_question"), jsonText(options.object(), "answered_question"));

        // A transcript with no question and no knowledge behind it.
        const HttpReply none =
            send(backend, kOptionsPath + requestId, lines({QStringLiteral("Hello there.")}), admin.accessToken);
        QCOMPARE(none.status, 200);
        QCOMPARE(jsonText(none.object(), "answered_question"), QStringLiteral("Hello there."));
        QCOMPARE(none.object().value(QLatin1String("other_question_options")), QJsonValue(QJsonArray()));
    }

    void aChosenQuestionIsAnswered()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // KnowledgeRequests sends a chosen question with the admin's token.
        const KnowledgeRequests requests(backend.http(), admin.accessToken);
        // The leading and trailing spaces are expected to be trimmed from the echoed question.
        const HttpReply reply = requests.ask(QStringLiteral("  Do you have a SOC 2 report? "));
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonText(reply.object(), "answered_question"), QStringLiteral("Do you have a SOC 2 report?"));
        const QString answer = jsonText(reply.object(), "response_text");
        QVERIFY2(answer.contains(QLatin1String("SOC 2 Type II report")), qPrintable(answer));
        QVERIFY(answer.contains(QLatin1String("**Security and compliance FAQ**")));
    }

    // Each row gives a path, a raw body, the expected validation error type and its location as
    // comma-joined parts.
    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("location");
        const auto json = [](const QJsonObject &object) {
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
        // Each body starts as a valid answer request and breaks exactly one field, so each row's
        // error points at that field.
        QJsonObject badId = answerBody({QStringLiteral("Hi?")}, QStringLiteral("not-a-uuid"));
        QJsonObject noCurrent = answerBody({QStringLiteral("Hi?")});
        noCurrent.remove(QStringLiteral("current_message"));
        QJsonObject historyNotList = answerBody({QStringLiteral("Hi?")});
        historyNotList.insert(QStringLiteral("transcription_message_history"), QStringLiteral("Hi?"));
        QJsonObject badTime = answerBody({QStringLiteral("Hi?")});
        // A current message whose timestamp is not a date.
        QJsonObject current = line(QStringLiteral("You"), QStringLiteral("Hi?"));
        current.insert(QStringLiteral("timestamp"), QStringLiteral("yesterday"));
        badTime.insert(QStringLiteral("current_message"), current);
        // The history is replaced by one line that has a speaker and a timestamp but no text, so
        // the expected location ends in index 0 and text.
        QJsonObject historyWithoutText = answerBody({QStringLiteral("Hello"), QStringLiteral("Hi?")});
        QJsonArray history{QJsonObject{{QStringLiteral("speaker"), QStringLiteral("You")},
                                       {QStringLiteral("timestamp"), QStringLiteral("2026-03-02T10:15:30Z")}}};
        historyWithoutText.insert(QStringLiteral("transcription_message_history"), history);
        // The text is the number 42, so the error is a type error rather than a missing field.
        QJsonObject textNotString = answerBody({QStringLiteral("Hi?")});
        textNotString.insert(QStringLiteral("current_message"),
                             QJsonObject{{QStringLiteral("speaker"), QStringLiteral("You")},
                                         {QStringLiteral("text"), 42},
                                         {QStringLiteral("timestamp"), QStringLiteral("2026-03-02T10:15:30Z")}});
        // A valid id in lowercase without braces, so the options rows fail only because of their
        // bodies.
        const QString options = kOptionsPath + QUuid::createUuid().toString(QUuid::WithoutBraces);

        // clang-format off
        QTest::newRow("request id not a UUID") << kAnswerPath << json(badId) << "uuid_parsing" << "body,request_id";
        QTest::newRow("no current message") << kAnswerPath << json(noCurrent) << "missing" << "body,current_message";
        QTest::newRow("history not a list") << kAnswerPath << json(historyNotList) << "list_type" << "body,transcription_message_history";
        QTest::newRow("timestamp not a date") << kAnswerPath << json(badTime) << "datetime_from_date_parsing" << "body,current_message,timestamp";
        QTest::newRow("history line without text") << kAnswerPath << json(historyWithoutText) << "missing" << "body,transcription_message_history,0,text";
        QTest::newRow("text not a string") << kAnswerPath << json(textNotString) << "string_type" << "body,current_message,text";
        QTest::newRow("not JSON") << kAnswerPath << QByteArray("{\"request_id\":") << "json_invalid" << "body,\\d+";
        QTest::newRow("a list instead of an object") << kAnswerPath << QByteArray("[]") << "model_attributes_type" << "body";
        // A bad id in the path is reported at path,request_id rather than in the body.
        QTest::newRow("options: id not a UUID") << kOptionsPath + QStringLiteral("123") << QByteArray("[]") << "uuid_parsing" << "path,request_id";
        // An answer-style object sent where the options endpoint expects a list.
        QTest::newRow("options: not a list") << options << json(noCurrent) << "list_type" << "body";
        QTest::newRow("options: a bare text") << options << QByteArray("\"Hi?\"") << "list_type" << "body";
        QTest::newRow("options: line not an object") << options << QByteArray("[\"Hi?\"]") << "model_attributes_type" << "body,0";
        QTest::newRow("options: not JSON") << options << QByteArray("[1,") << "json_invalid" << "body,\\d+";
        QTest::newRow("chosen question missing") << QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question") << QByteArray("{}") << "missing" << "body,question";
        QTest::newRow("chosen question blank") << QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question") << QByteArray("{\"question\": \" \"}") << "string_too_short" << "body,question";
        // clang-format on
    }

    void malformedRequestsAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, location);
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        // postRaw sends the body bytes as given, so invalid JSON reaches the backend unchanged.
        const HttpReply reply = backend.http().postRaw(path, body, admin.accessToken);
        expectValidationError(reply, type, location);
        // Where the body carries the text "Hi?", the refused reply must not echo it.
        QVERIFY2(!reply.body.contains("Hi?"), reply.body.constData());
    }

    // Checks that all three endpoints refuse a request with no token and a request with an invalid
    // token.
    void callsNeedAToken()
    {
        TestBackend backend;
        const QByteArray body = QJsonDocument(answerBody({QStringLiteral("Hi?")})).toJson();
        // The same answer-shaped body is sent to all three paths, because the token is checked
        // before the body.
        for (const QString &path : {kAnswerPath, kOptionsPath + QUuid::createUuid().toString(QUuid::WithoutBraces),
                                    QStringLiteral("/in-meeting-assistant/answer/for-fine-tuned-question")}) {
            QCOMPARE(backend.http().postRaw(path, body).status, 401);
            QCOMPARE(backend.http().postRaw(path, body, QStringLiteral("not-a-token")).status, 401);
        }
    }

    // Checks that answers are logged on the meeting running at that moment, once per request, and
    // only for the user who asked.
    void answersAreLoggedForTheMeetingTheyFallInto()
    {
        TestBackend backend;
        const auto admin = backend.signIn().signIn(TestBackend::kAdmin);
        QJsonObject discovery;
        QJsonObject review;
        // Two seeded meetings are found by title among up to 100 of the admin's meetings.
        for (const QJsonValue &meeting :
             backend.http().get(QStringLiteral("/meeting/user?limit=100"), admin.accessToken).array()) {
            if (jsonText(meeting, "meeting_title") == QLatin1String("Discovery call with Acme Logistics"))
                discovery = meeting.toObject();
            if (jsonText(meeting, "meeting_title") == QLatin1String("Weekly pipeline review"))
                review = meeting.toObject();
        }
        const QJsonArray storedLogs = discovery.value(QLatin1String("instant_answer_logs")).toArray();
        // The discovery call starts with two stored log entries, which the expected list keeps in
        // order.
        QCOMPARE(storedLogs.size(), 2);

        // Half an hour into the discovery call.
        const QDateTime during = QDateTime::fromString(jsonText(discovery, "start_timestamp_utc"), Qt::ISODateWithMs)
                                     .addSecs(30 * 60)
                                     .addMSecs(7);
        // The backend clock is set before signing in again, so every call below happens at that
        // moment.
        backend.clock().set(during);
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        const QJsonObject body = answerBody({QStringLiteral("Do you have a SOC 2 report?")});
        QCOMPARE(send(backend, kAnswerPath, body, session.accessToken).status, 200);
        // The same body, with the same request_id, is sent a second time.
        QCOMPARE(send(backend, kAnswerPath, body, session.accessToken).status, 200); // a retry of the same request
        // Beside the two answer requests, a chosen question and an options call are also made at
        // the same moment.
        QCOMPARE(KnowledgeRequests(backend.http(), session.accessToken).ask(QStringLiteral("Is SSO supported?")).status,
                 200);
        QCOMPARE(send(backend, kOptionsPath + jsonText(body, "request_id"), lines({QStringLiteral("Hi?")}),
                      session.accessToken)
                     .status,
                 200);

        // The four calls leave two new entries, and each holds only the clock's timestamp.
        const QJsonObject after =
            backend.http().get(QStringLiteral("/meeting/") + jsonText(discovery, "id"), session.accessToken).object();
        const QString stamp = during.toString(Qt::ISODateWithMs);
        QJsonArray expected = storedLogs;
        expected.append(QJsonObject{{QStringLiteral("timestamp"), stamp}});
        expected.append(QJsonObject{{QStringLiteral("timestamp"), stamp}});
        QCOMPARE(after.value(QLatin1String("instant_answer_logs")), QJsonValue(expected));
        // The weekly review does not span the set moment, so its logs stay as they were.
        QCOMPARE(backend.http()
                     .get(QStringLiteral("/meeting/") + jsonText(review, "id"), session.accessToken)
                     .object()
                     .value(QLatin1String("instant_answer_logs")),
                 review.value(QLatin1String("instant_answer_logs")));

        // Another user's answers at the same time are not this meeting's.
        const auto colleague = backend.signIn().signIn(TestBackend::kPlainUser);
        QCOMPARE(send(backend, kAnswerPath, answerBody({QStringLiteral("Hi?")}), colleague.accessToken).status, 200);
        QCOMPARE(backend.http()
                     .get(QStringLiteral("/meeting/") + jsonText(discovery, "id"), session.accessToken)
                     .object()
                     .value(QLatin1String("instant_answer_logs")),
                 QJsonValue(expected));
    }
};

// The tests need no GUI, so the runner starts without one.
QTEST_GUILESS_MAIN(TestBackendInstantAnswers)
#include "tst_backend_instant_answers.moc"
