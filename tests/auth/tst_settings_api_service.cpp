/*
 * Tests SettingsAPIService::sendDeleteRequest against a FakeBackend that answers with queued
 * FakeReply values. The data-driven cases sort replies into those that count as success and those
 * that come back as an APIError. A last case checks that no request leaves without tokens.
 * sendDelete builds a new network manager and service for each call and runs the returned task to
 * its end with TestTasks::run.
 */
#include "api/api_error.h"
#include "auth/settings_api_service.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace {
// Sends one deletion to the backend, signed in with "Bearer token-1".
TestTasks::Outcome<void> sendDelete(const FakeBackend &backend, const QString &path)
{
    // auth is never handed to the service; it is only in scope while the request is built and run.
    FakeAuthorizationSource auth(QStringLiteral("Bearer token-1"));
    QNetworkAccessManager network;
    SettingsAPIService service(network, backend.baseURL());
    return TestTasks::run(service.sendDeleteRequest(path));
}
} // namespace

class SettingsAPIServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void repliesThatCountAsSuccess_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // Success rows: 204 with no body, and 200 with any JSON body, so both an empty object and
        // an object with fields pass.
        QTest::newRow("204 without body") << FakeReply::empty(204);
        QTest::newRow("200 with an empty object") << FakeReply::json(200, QByteArray("{}"));
        QTest::newRow("200 with any JSON") << FakeReply::json(200, QByteArray(R"({"deleted": true})"));
    }

    void repliesThatCountAsSuccess()
    {
        QFETCH(FakeReply, reply);
        FakeBackend backend;
        backend.enqueue(reply);

        const auto outcome = sendDelete(backend, QStringLiteral("/settings/user"));

        QVERIFY(outcome.succeeded());
        // Exactly one DELETE reaches the given path, carrying the bearer header and an empty body.
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(backend.lastRequest().method, QByteArray("DELETE"));
        QCOMPARE(backend.lastRequest().path, QStringLiteral("/settings/user"));
        QCOMPARE(backend.lastRequest().header("Authorization"), QByteArray("Bearer token-1"));
        QVERIFY(backend.lastRequest().body.isEmpty());
    }

    void failuresComeBackAsTheirAPIError_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("descriptionStart");
        // Only the non-JSON 2xx row names a prefix. The other rows give an empty QString, which
        // startsWith matches for any description, so those rows only require that an APIError came
        // back.
        QTest::newRow("2xx that is not JSON") << FakeReply::text(200, "deleted") << QStringLiteral("Response decoding failed: ");
        QTest::newRow("forbidden") << FakeReply::json(403, QByteArray(R"({"detail":"no"})")) << QString();
        QTest::newRow("server error") << FakeReply::json(500, QByteArray("{}")) << QString();
    }

    void failuresComeBackAsTheirAPIError()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, descriptionStart);
        FakeBackend backend;
        backend.enqueue(reply);

        const auto outcome = sendDelete(backend, QStringLiteral("/settings/company"));

        // finished makes sure the task completed before its error is read.
        QVERIFY(outcome.finished);
        const auto error = outcome.error<APIError>();
        QVERIFY(error.has_value());
        QVERIFY(error->description().startsWith(descriptionStart));
    }

    void withoutTokensNothingIsSent()
    {
        FakeBackend backend;
        // With no tokens, the call fails with the exact authentication description and the backend
        // records no request at all.
        FakeAuthorizationSource auth(std::nullopt);
        QNetworkAccessManager network;
        SettingsAPIService service(network, backend.baseURL());

        const auto outcome = TestTasks::run(service.sendDeleteRequest(QStringLiteral("/settings/user")));

        const auto error = outcome.error<APIError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->description(), QStringLiteral("Authentication required or token expired"));
        QVERIFY(backend.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(SettingsAPIServiceTest)
#include "tst_settings_api_service.moc"
