// The instant-answer view model over a scripted transcription and backend: what it sends, how
// the two replies of a question fill its state in either order, the errors, the chosen
// questions, and overlapping questions (only the latest question's replies count).
#include "overlay/instant_answer_view_model.h"
#include "overlay_doubles.h"
#include "platform/clock/delay.h"

#include <QtTest>

using Kind = PendingAnswerCall::Kind;

namespace {

// Keeps only each item's text, so comparisons ignore ids, speakers and timestamps.
QStringList textsOf(const QList<TranscriptItem> &items)
{
    QStringList texts;
    for (const TranscriptItem &item : items)
        texts.append(item.text);
    return texts;
}

// Members are declared in dependency order: the model takes a pointer to the transcription and
// references to the API and delay, so these are built before it and destroyed after it.
struct Rig
{
    FakeLiveTranscription transcription;
    FakeInstantAnswerAPI api;
    FakeDelay delay;
    InstantAnswerViewModel model{&transcription, api, delay};

    // Every rig starts with one finished line that ends in a question mark, enough for askQuestion
    // to send both calls.
    Rig() { transcription.setTranscript({liveLine(QStringLiteral("Do you support single sign on?"))}); }

    // Asks, lets the 0.2 seconds pass; the task is left running.
    void ask()
    {
        model.askQuestion();
        elapse(delay);
    }
    // Fires the fake delay, then processes events so that what the elapsed delay resumes has run,
    // and the calls are recorded, by the time this returns.
    static void elapse(FakeDelay &delay)
    {
        delay.elapse();
        QCoreApplication::processEvents();
    }
};

} // namespace

class InstantAnswerViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows fix how the transcript becomes the request. The current message is the line being
    // spoken if there is one, otherwise the last finished line. The history is the finished lines
    // before it, or all of them when a line is in progress. The options call gets the finished
    // lines plus the one in progress. For example finished {a, b} with c? in progress gives
    // message c?, history {a, b} and options {a, b, c?}. Equal texts are kept twice.
    void theTranscriptIsSplitIntoTheCurrentMessageAndItsHistory_data()
    {
        QTest::addColumn<QStringList>("finished");
        QTest::addColumn<QString>("current"); // empty: no segment in progress
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QStringList>("options");

        QTest::newRow("one line") << QStringList{"a?"} << QString() << "a?" << QStringList{} << QStringList{"a?"};
        QTest::newRow("lines") << QStringList{"a", "b?"} << QString() << "b?" << QStringList{"a"}
                               << QStringList{"a", "b?"};
        QTest::newRow("a line being spoken") << QStringList{"a", "b"} << "c?" << "c?" << QStringList{"a", "b"}
                                             << QStringList{"a", "b", "c?"};
        QTest::newRow("being spoken, same text") << QStringList{"a?"} << "a?" << "a?" << QStringList{"a?"}
                                                 << QStringList{"a?", "a?"};
    }

    void theTranscriptIsSplitIntoTheCurrentMessageAndItsHistory()
    {
        QFETCH(QStringList, finished);
        QFETCH(QString, current);
        QFETCH(QString, message);
        QFETCH(QStringList, history);
        QFETCH(QStringList, options);
        Rig rig;
        QList<TranscriptSegment> lines;
        for (const QString &text : finished)
            lines.append(liveLine(text));
        // An empty "current" column stands for no segment in progress.
        rig.transcription.setTranscript(lines, current.isEmpty() ? std::nullopt : std::optional(liveLine(current)));

        rig.model.askQuestion();
        QCOMPARE(rig.api.callsOf(Kind::options).size(), 0); // not before 0.2 seconds
        // The model asks the delay for exactly 200 milliseconds, once, before it sends anything.
        QCOMPARE(rig.delay.requested(), QList<std::chrono::milliseconds>{std::chrono::milliseconds(200)});
        Rig::elapse(rig.delay);
        const auto answer = rig.api.last(Kind::answer);
        const auto optionsCall = rig.api.last(Kind::options);
        QVERIFY(answer && optionsCall);
        QCOMPARE(answer->body->currentMessage.text, message);
        // "Others" is liveLine's default speaker, carried into the request unchanged.
        QCOMPARE(answer->body->currentMessage.speaker, QStringLiteral("Others"));
        QCOMPARE(textsOf(answer->body->transcriptionMessageHistory), history);
        QCOMPARE(textsOf(optionsCall->items), options);
        // Both calls of one question share a request id, which ties the options call to its
        // answer.
        QCOMPARE(optionsCall->requestId, answer->body->requestId);
    }

    void withoutFinishedTranscriptNothingIsAsked()
    {
        Rig rig;
        rig.transcription.setTranscript({}, liveLine(QStringLiteral("Do you")));
        // Only a line in progress is present, so after the delay the model sets an error, sends
        // neither call and does not stay loading.
        rig.ask();
        QCOMPARE(rig.model.errorMessage(), QStringLiteral("No transcript available yet. Please wait for the meeting to start."));
        QVERIFY(rig.api.calls.isEmpty());
        QVERIFY(!rig.model.isLoadingAnswer());
    }

    void aTranscriptionThatIsGoneLeavesTheAnswerInPlace()
    {
        // Built without a Rig so the transcription can be destroyed while the model lives.
        auto transcription = std::make_unique<FakeLiveTranscription>();
        transcription->setTranscript({liveLine(QStringLiteral("Where is our data hosted?"))});
        FakeInstantAnswerAPI api;
        FakeDelay delay;
        InstantAnswerViewModel model(transcription.get(), api, delay);
        model.askQuestion();
        Rig::elapse(delay);
        api.last(Kind::answer)->reply(answerReply(QStringLiteral("In Frankfurt."), QStringLiteral("Where is our data hosted?")));
        api.last(Kind::options)->reply(optionsReply(QStringLiteral("Where is our data hosted?"), {QStringLiteral("SSO?")}));

        // With the transcription gone, a new ask only sets an error: the earlier answer, question
        // and options stay, and the two calls counted below are the first ask's.
        transcription.reset();
        model.askQuestion();
        QCOMPARE(model.errorMessage(), QStringLiteral("Transcription not available"));
        QCOMPARE(model.answer(), QStringLiteral("In Frankfurt."));
        QCOMPARE(model.askedQuestion(), QStringLiteral("Where is our data hosted?"));
        QCOMPARE(model.questionOptions(), QStringList{QStringLiteral("SSO?")});
        QCOMPARE(api.calls.size(), 2);
    }

    void theOptionsReplyNamesTheQuestionUntilTheAnswerNamesIt()
    {
        Rig rig;
        rig.ask();
        QVERIFY(rig.model.isLoadingAnswer());
        QVERIFY(rig.model.isLoadingOptions());
        rig.api.last(Kind::options)->reply(optionsReply(QStringLiteral("Is SSO supported?"), {QStringLiteral("Price?")}));
        QCOMPARE(rig.model.askedQuestion(), QStringLiteral("Is SSO supported?"));
        QVERIFY(!rig.model.isLoadingOptions());
        // The answer's own question replaces the one the options reply supplied.
        rig.api.last(Kind::answer)->reply(answerReply(QStringLiteral("Yes, **SAML**."), QStringLiteral("Do you support SSO?")));
        QCOMPARE(rig.model.askedQuestion(), QStringLiteral("Do you support SSO?"));
        QCOMPARE(rig.model.answer(), QStringLiteral("Yes, **SAML**."));
        QVERIFY(!rig.model.isLoadingAnswer());

        // An answer that names no question leaves it to the options reply.
        rig.ask();
        rig.api.last(Kind::answer)->reply(answerReply(QStringLiteral("Yes."), QString()));
        QVERIFY(!rig.model.askedQuestion());
        rig.api.last(Kind::options)->reply(optionsReply(QStringLiteral("Is SSO supported?"), {}));
        QCOMPARE(rig.model.askedQuestion(), QStringLiteral("Is SSO supported?"));
        QVERIFY(rig.model.questionOptions().isEmpty());
    }

    void failuresLeaveTheAnswersErrorFirst_data()
    {
        // Columns choose which of the two calls fail and which settles first; whenever the answer
        // fails, its error is the one left, in either order.
        QTest::addColumn<bool>("answerFails");
        QTest::addColumn<bool>("optionsFail");
        QTest::addColumn<bool>("optionsFirst");
        QTest::addColumn<QString>("error");
        const QString answerError = QStringLiteral("Failed to get answer: Server error (500): boom");
        const QString optionsError = QStringLiteral("Failed to get question options: Server error (500): boom");
        QTest::newRow("both, answer first") << true << true << false << answerError;
        QTest::newRow("both, options first") << true << true << true << answerError;
        QTest::newRow("only the options") << false << true << false << optionsError;
        QTest::newRow("only the answer") << true << false << true << answerError;
    }

    void failuresLeaveTheAnswersErrorFirst()
    {
        QFETCH(bool, answerFails);
        QFETCH(bool, optionsFail);
        QFETCH(bool, optionsFirst);
        QFETCH(QString, error);
        Rig rig;
        rig.ask();
        const auto answerCall = rig.api.last(Kind::answer);
        const auto optionsCall = rig.api.last(Kind::options);
        const auto settleAnswer = [&] {
            if (answerFails)
                answerCall->fail(APIError::serverError(500, QStringLiteral("boom")));
            else
                answerCall->reply(answerReply(QStringLiteral("An answer")));
        };
        const auto settleOptions = [&] {
            if (optionsFail)
                optionsCall->fail(APIError::serverError(500, QStringLiteral("boom")));
            else
                optionsCall->reply(optionsReply(QStringLiteral("Q?"), {QStringLiteral("R?")}));
        };
        if (optionsFirst) {
            settleOptions();
            settleAnswer();
        } else {
            settleAnswer();
            settleOptions();
        }
        // Only the first 22 characters are compared: the answer error gives "Failed to get answer:
        // " and the options error gives "Failed to get question", so that prefix tells them apart.
        // The full message is printed if the check fails.
        QVERIFY2(rig.model.errorMessage() && rig.model.errorMessage()->startsWith(error.left(22)),
                 qPrintable(rig.model.errorMessage().value_or(QStringLiteral("none"))));
        // A failed call leaves only its own result empty; the other call's result is still
        // applied.
        QCOMPARE(rig.model.answer().has_value(), !answerFails);
        QCOMPARE(rig.model.questionOptions().isEmpty(), optionsFail);
        QVERIFY(!rig.model.isLoadingAnswer() && !rig.model.isLoadingOptions());
    }

    void choosingAQuestionPutsThePreviousOneFirst_data()
    {
        // Rows pin how the option list changes when a question is chosen. For example, asked P
        // with options {A, B} and B chosen gives {P, A}, while with no previous question {A, B} is
        // left as it was.
        QTest::addColumn<QString>("asked"); // empty: none
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("previous put first") << "P" << QStringList{"A", "B"} << "B" << QStringList{"P", "A"};
        QTest::newRow("no previous question") << "" << QStringList{"A", "B"} << "B" << QStringList{"A", "B"};
        QTest::newRow("chosen equals previous") << "P" << QStringList{"P", "A", "P"} << "P" << QStringList{"P", "A"};
        QTest::newRow("previous already listed") << "P" << QStringList{"A", "P", "B"} << "B" << QStringList{"A", "P"};
    }

    void choosingAQuestionPutsThePreviousOneFirst()
    {
        QFETCH(QString, asked);
        QFETCH(QStringList, options);
        QFETCH(QString, chosen);
        QFETCH(QStringList, after);
        Rig rig;
        rig.ask();
        // An empty "asked" column makes the answer name no question.
        rig.api.last(Kind::answer)->reply(answerReply(QStringLiteral("An answer"), asked.isEmpty() ? std::nullopt : std::optional(asked)));
        // An options reply naming no question leaves an absent one absent.
        rig.api.last(Kind::options)->reply(optionsReply(QString(), options));
        QCOMPARE(rig.model.askedQuestion().has_value(), !asked.isEmpty());

        rig.model.askFineTunedQuestion(chosen);
        QCOMPARE(rig.model.questionOptions(), after);
        QCOMPARE(rig.model.askedQuestion(), chosen);
        // Choosing clears the previous answer and starts loading before the chosen-question reply
        // arrives.
        QVERIFY(!rig.model.answer());
        QVERIFY(rig.model.isLoadingAnswer());
        QCOMPARE(rig.api.last(Kind::chosenQuestion)->question, chosen);
        // The question named in the chosen-question reply is ignored; the chosen text stays as the
        // asked question.
        rig.api.last(Kind::chosenQuestion)->reply(answerReply(QStringLiteral("Chosen answer"), QStringLiteral("ignored")));
        QCOMPARE(rig.model.answer(), QStringLiteral("Chosen answer"));
        QCOMPARE(rig.model.askedQuestion(), chosen);
        QVERIFY(!rig.model.isLoadingAnswer());
        // Choosing sends no new options call; the one counted is from the first ask.
        QCOMPARE(rig.api.callsOf(Kind::options).size(), 1);
    }

    // Mend: a reply to an older question never replaces the newer question's state.
    void aLateReplyToAnOlderQuestionIsDropped()
    {
        Rig rig;
        rig.ask();
        const auto firstAnswer = rig.api.last(Kind::answer);
        const auto firstOptions = rig.api.last(Kind::options);
        rig.ask(); // "Refresh Answer" while the first runs
        const auto secondAnswer = rig.api.last(Kind::answer);
        const auto secondOptions = rig.api.last(Kind::options);

        // One reply to the first question succeeds and the other fails, yet none of the loading
        // flags, the answer, the question or the error changes.
        firstAnswer->reply(answerReply(QStringLiteral("old answer"), QStringLiteral("old question")));
        firstOptions->fail(APIError::serverError(500, QStringLiteral("old failure")));
        QVERIFY(rig.model.isLoadingAnswer());
        QVERIFY(rig.model.isLoadingOptions());
        QVERIFY(!rig.model.answer());
        QVERIFY(!rig.model.askedQuestion());
        QVERIFY(!rig.model.errorMessage());

        // The newer question's options reply arrives before its answer, and both are applied.
        secondOptions->reply(optionsReply(QStringLiteral("new question"), {QStringLiteral("other")}));
        secondAnswer->reply(answerReply(QStringLiteral("new answer")));
        QCOMPARE(rig.model.answer(), QStringLiteral("new answer"));
        QCOMPARE(rig.model.askedQuestion(), QStringLiteral("new question"));
        QVERIFY(!rig.model.isLoadingAnswer() && !rig.model.isLoadingOptions());
    }

    void aChosenQuestionIsNotOverwrittenByTheFirstAnswerArrivingLate()
    {
        Rig rig;
        rig.ask();
        const auto firstAnswer = rig.api.last(Kind::answer);
        rig.api.last(Kind::options)->reply(optionsReply(QStringLiteral("Q"), {QStringLiteral("Chosen")}));
        rig.model.askFineTunedQuestion(QStringLiteral("Chosen"));
        rig.api.last(Kind::chosenQuestion)->reply(answerReply(QStringLiteral("chosen answer")));
        // The first ask's answer arrives after the chosen question's answer and replaces neither
        // the answer nor the asked question.
        firstAnswer->reply(answerReply(QStringLiteral("first answer"), QStringLiteral("first question")));
        QCOMPARE(rig.model.answer(), QStringLiteral("chosen answer"));
        QCOMPARE(rig.model.askedQuestion(), QStringLiteral("Chosen"));
        QVERIFY(!rig.model.isLoadingAnswer());
    }

    void aModelGoneWhileWaitingIsLeftAlone()
    {
        FakeLiveTranscription transcription;
        transcription.setTranscript({liveLine(QStringLiteral("Hi?"))});
        FakeInstantAnswerAPI api;
        FakeDelay delay;
        // Built without a Rig so the model can be destroyed while its delay is still pending.
        auto model = std::make_unique<InstantAnswerViewModel>(&transcription, api, delay);
        model->askQuestion();
        model.reset(); // the panel closed
        Rig::elapse(delay);
        // The model was destroyed before the delay fired, so no options call is made.
        QCOMPARE(api.callsOf(Kind::options).size(), 0);
        // The outstanding answer call is settled with no model left to receive it; the test ends
        // once this returns.
        api.last(Kind::answer)->reply(answerReply(QStringLiteral("late")));
    }
};

// Needs no GUI, only a core application and its event loop for the coroutines and the fake delay.
QTEST_GUILESS_MAIN(InstantAnswerViewModelTest)
#include "instant_answer_view_model_test.moc"
