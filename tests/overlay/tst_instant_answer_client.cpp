// The instant answers against the local backend: the view model and its client ask about a
// transcript and get the answer the seeded knowledge gives, the other questions, the answer to a
// chosen question, and a stale token renewed and the request sent again.
#include "overlay/instant_answer_api_service.h"
#include "overlay/instant_answer_view_model.h"
#include "overlay_doubles.h"
#include "support/fake_authorization_source.h"
#include "support/fake_delay.h"
#include "support/access_token_sign_in.h"
#include "support/local_backend.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

namespace {

// Account name that initTestCase gives to the sign-in page; every test that signs in reuses the
// one token this yields.
constexpr auto kDemoAdmin = "alex.morgan@northwind-analytics.example";

// Builds a transcript line said by "Others" and stamped with the current UTC time, for tests that
// call the client directly instead of going through a fake transcription.
TranscriptItem item(const QString &text)
{
    TranscriptItem line;
    line.speaker = QStringLiteral("Others");
    line.text = text;
    line.timestamp = QDateTime::currentDateTimeUtc();
    return line;
}

} // namespace

class InstantAnswerClientTest : public QObject
{
    Q_OBJECT

private:
    // One network manager, shared by the sign-in and by every client the tests build.
    QNetworkAccessManager m_network;
    // Held by pointer so the backend starts once in initTestCase and stops in cleanupTestCase, and
    // outlives every test in between.
    std::unique_ptr<LocalBackend> m_server;
    // The whole header value, "Bearer " followed by the token, set once; each test wraps it in a
    // FakeAuthorizationSource.
    QString m_authorization;

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<LocalBackend>();
        // An empty url means the backend did not come up; the failure message then shows what it
        // printed.
        QVERIFY2(!m_server->url().isEmpty(), m_server->output().constData());
        const QString token = accessTokenThroughSignInPage(m_network, m_server->url(), QString::fromLatin1(kDemoAdmin));
        QVERIFY(!token.isEmpty());
        m_authorization = QStringLiteral("Bearer ") + token;
    }

    void cleanupTestCase() { m_server.reset(); }

    // The panel's whole question: the answer quotes the seeded pricing sheet and names it, the
    // question is the one asked, and the other questions arrive.
    void aQuestionInTheTranscriptIsAnsweredFromTheKnowledge()
    {
        // The client is never handed this source, yet it stays in scope until the test ends and so
        // covers every request made below.
        FakeAuthorizationSource authorization(m_authorization);
        InstantAnswerAPIService client(m_network, m_server->url());
        FakeLiveTranscription transcription;
        // The last line holds the question to ask, with spoken filler in front; the first line's
        // question should come back among the other options.
        transcription.setTranscript({liveLine(QStringLiteral("Do you support single sign on?")),
                                     liveLine(QStringLiteral("Thanks for joining.")),
                                     liveLine(QStringLiteral("yes and so what does the business plan cost per month"))});
        FakeDelay delay;
        InstantAnswerViewModel model(&transcription, client, delay);
        // The task is made first and the fake delay elapsed before the task runs, so the view
        // model's wait is already over when it starts.
        auto asking = model.askQuestion();
        delay.elapse();
        QVERIFY(TestTasks::run(std::move(asking)).finished);

        // errorMessage is optional; value_or gives qPrintable a string even when there is none.
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
        QVERIFY(model.answer());
        QVERIFY2(model.answer()->contains(QLatin1String("$1,450 per month")), qPrintable(*model.answer()));
        QVERIFY2(model.answer()->contains(QLatin1String("Source: **Pricing sheet 2025**")), qPrintable(*model.answer()));
        // The asked question comes back without the leading "yes and so", capitalised and without
        // a question mark.
        QCOMPARE(model.askedQuestion(), QStringLiteral("What does the business plan cost per month"));
        QVERIFY2(model.questionOptions().contains(QStringLiteral("Do you support single sign on?")),
                 qPrintable(model.questionOptions().join(QLatin1Char('|'))));
        // Both loading flags must be down once the options and the answer have both arrived.
        QVERIFY(!model.isLoadingAnswer() && !model.isLoadingOptions());
        // What was asked and answered stays out of the backend's log.
        QVERIFY(!m_server->output().contains("business plan"));
    }

    void theOptionsMayComeBeforeTheAnswer()
    {
        FakeAuthorizationSource authorization(m_authorization);
        InstantAnswerAPIService client(m_network, m_server->url());
        // One request id ties the options call to the answer call, so the answer can be checked
        // against the question the options picked.
        const QUuid requestId = QUuid::createUuid();
        const QList<TranscriptItem> lines{item(QStringLiteral("Do you support single sign-on?")),
                                          item(QStringLiteral("We use Okta today.")),
                                          item(QStringLiteral("Okay. And is customer data encrypted at rest?"))};
        const auto options = TestTasks::run(client.getQuestionOptions(requestId, lines));
        QVERIFY(options.succeeded());
        QCOMPARE(options.value->answeredQuestion, QStringLiteral("Is customer data encrypted at rest?"));
        QVERIFY2(options.value->otherQuestionOptions.contains(QStringLiteral("Where is our data hosted?")),
                 qPrintable(options.value->otherQuestionOptions.join(QLatin1Char('|'))));

        // The answer request gets the same id, the last line as the question line and the first
        // two lines as earlier context.
        const auto answer = TestTasks::run(client.getAnswer({requestId, lines.constLast(), lines.first(2)}));
        QVERIFY(answer.succeeded());
        QCOMPARE(answer.value->answeredQuestion, options.value->answeredQuestion);
        QVERIFY2(answer.value->responseText.contains(QLatin1String("AES-256")), qPrintable(answer.value->responseText));
    }

    void aChosenQuestionIsAnswered()
    {
        FakeAuthorizationSource authorization(m_authorization);
        InstantAnswerAPIService client(m_network, m_server->url());
        // A chosen question needs no transcript; the answer quotes the seeded FAQ and names it in
        // bold.
        const auto answer = TestTasks::run(client.getAnswerForFineTunedQuestion(QStringLiteral("Do you have a SOC 2 report?")));
        QVERIFY(answer.succeeded());
        QVERIFY2(answer.value->responseText.contains(QLatin1String("SOC 2 Type II report")), qPrintable(answer.value->responseText));
        QVERIFY(answer.value->responseText.contains(QLatin1String("**Security and compliance FAQ**")));
    }

    // A token the backend no longer takes: renewed after the 401, and the request sent again.
    void aStaleTokenIsRenewedAndTheRequestSentAgain()
    {
        // The first header is refused; a refresh then yields the real token from initTestCase.
        FakeAuthorizationSource authorization(QStringLiteral("Bearer stale-token"));
        authorization.setValueAfterRefresh(m_authorization);
        InstantAnswerAPIService client(m_network, m_server->url());
        const auto answer = TestTasks::run(client.getAnswerForFineTunedQuestion(QStringLiteral("Where is our data hosted?")));
        QVERIFY(answer.succeeded());
        // Exactly one refresh: the first attempt is rejected with 401 and the retry with the
        // renewed token succeeds.
        QCOMPARE(authorization.refreshCount(), 1);
        QVERIFY(!answer.value->responseText.isEmpty());

    }

    void signedOutNothingIsSent()
    {
        // Default-constructed, the source holds no value; the call must fail with the same
        // description as APIError::unauthorized().
        FakeAuthorizationSource signedOut;
        InstantAnswerAPIService client(m_network, m_server->url());
        const auto refused = TestTasks::run(client.getAnswerForFineTunedQuestion(QStringLiteral("Where is our data hosted?")));
        QVERIFY(refused.error<APIError>());
        QCOMPARE(refused.error<APIError>()->description(), APIError::unauthorized().description());
    }
};

// Runs without a GUI application, since no widgets are built here.
QTEST_GUILESS_MAIN(InstantAnswerClientTest)
#include "tst_instant_answer_client.moc"
