/*
 * Tests three pieces of the streaming transcription code: parse turns one JSON object into a
 * Message alternative (Begin, Turn, Termination or Unknown), decodeFrame accepts a text frame only
 * when it holds a JSON object, and buildStreamingURL checks a base address and builds the full one
 * the client opens. Each test is data-driven: its _data slot declares columns and adds rows, and
 * the slot of the same name fetches each row and compares the whole result, so Message needs
 * equality.
 */
#include "support/diagnostic_capture.h"
#include "transcription/assembly_ai_streaming_client.h"
#include "transcription/assembly_ai_streaming_message.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using namespace AssemblyAIStreamingMessage;

// Registers Message with QMetaType, without which QTest::addColumn<Message> and QFETCH could not
// carry it in a row.
Q_DECLARE_METATYPE(AssemblyAIStreamingMessage::Message)

namespace {

QJsonObject object(const char *json)
{
    // Malformed text or a non-object document gives a null document here, whose object() is empty,
    // so rows never fail while being built.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// What the stream's messages become, the address the client opens, and how it reads frames.
class StreamingMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesMessages_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Message>("expected");

        QTest::newRow("begin") << QByteArray(R"({"type":"Begin","session_id":"s-1","expires_at":1800000000123})")
                               << Message(Begin{QStringLiteral("s-1"), 1800000000123});
        QTest::newRow("begin without expiry") << QByteArray(R"({"type":"Begin","session_id":"s-1"})")
                                              << Message(Begin{QStringLiteral("s-1"), std::nullopt});
        // With only its type, Begin is the default: an empty session id and no expiry, not an
        // Unknown.
        QTest::newRow("begin without session id") << QByteArray(R"({"type":"Begin"})") << Message(Begin{});
        QTest::newRow("turn in full")
            << QByteArray(R"({"type":"Turn","transcript":"Hello there.","turn_order":3,"confidence":0.75,)"
                          R"("turn_is_formatted":true,"end_of_turn":true,"words":[]})")
            << Message(Turn{QStringLiteral("Hello there."), 3, 0.75, true, true});
        // The turn's start and end come from its words: 1230 is the first word's start, 1810 the
        // last word's end.
        QTest::newRow("turn with its words' times")
            << QByteArray(R"({"type":"Turn","transcript":"hi there","end_of_turn":true,"words":[)"
                          R"({"text":"hi","start":1230,"end":1400},{"text":"there","start":1450,"end":1810}]})")
            << Message(Turn{QStringLiteral("hi there"), std::nullopt, std::nullopt, false, true, 1230, 1810,
                            {{QStringLiteral("hi"), 1230, 1400}, {QStringLiteral("there"), 1450, 1810}}});
        // A word that is not an object ("there") still takes its place as a default word, and a
        // word without times keeps both times absent.
        QTest::newRow("words without times")
            << QByteArray(R"({"type":"Turn","words":[{"text":"hi"},"there"]})")
            << Message(Turn{QString(), std::nullopt, std::nullopt, false, false, std::nullopt, std::nullopt,
                            {{QStringLiteral("hi"), std::nullopt, std::nullopt}, {}}});
        QTest::newRow("turn with only its type") << QByteArray(R"({"type":"Turn"})") << Message(Turn{});
        // A turn order of 2.5 is not whole, so it is dropped; the whole number 1 still reads as
        // confidence 1.0.
        QTest::newRow("fractional turn order, whole confidence")
            << QByteArray(R"({"type":"Turn","turn_order":2.5,"confidence":1})")
            << Message(Turn{QString(), std::nullopt, 1.0, false, false});
        // Members of the wrong JSON kind are dropped, never converted: the string "4" gives no
        // turn order and 1 gives no end of turn.
        QTest::newRow("members of the wrong kind")
            << QByteArray(R"({"type":"Turn","transcript":7,"turn_order":"4","confidence":"high",)"
                          R"("turn_is_formatted":"yes","end_of_turn":1})")
            << Message(Turn{});
        QTest::newRow("null members") << QByteArray(R"({"type":"Turn","transcript":null,"turn_order":null})")
                                      << Message(Turn{});
        QTest::newRow("termination") << QByteArray(R"({"type":"Termination","audio_duration_seconds":12.5})")
                                     << Message(Termination{12.5});
        QTest::newRow("termination without duration") << QByteArray(R"({"type":"Termination"})")
                                                      << Message(Termination{});
        // A missing type, a non-string type or a type whose case differs all give Unknown, which
        // keeps the whole object.
        QTest::newRow("no type") << QByteArray(R"({"transcript":"x"})") << Message(Unknown{object(R"({"transcript":"x"})")});
        QTest::newRow("numeric type") << QByteArray(R"({"type":1})") << Message(Unknown{object(R"({"type":1})")});
        QTest::newRow("lower-case type") << QByteArray(R"({"type":"begin"})")
                                         << Message(Unknown{object(R"({"type":"begin"})")});
    }
    void parsesMessages()
    {
        QFETCH(QByteArray, json);
        QFETCH(Message, expected);
        // The bytes go through object() first, since parse takes an already decoded object.
        QCOMPARE(parse(object(json.constData())), expected);
    }

    void decodesOnlyJsonObjects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("object") << QStringLiteral(R"({"type":"Turn"})") << true;
        QTest::newRow("array") << QStringLiteral(R"([{"type":"Turn"}])") << false;
        QTest::newRow("invalid") << QStringLiteral(R"({"type":)") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("scalar") << QStringLiteral("42") << false;
    }
    void decodesOnlyJsonObjects()
    {
        QFETCH(QString, text);
        QFETCH(bool, decoded);
        // Only whether a frame was decoded is checked, not what it holds.
        QCOMPARE(decodeFrame(text).has_value(), decoded);
    }

    void buildsTheAddressWithItsSixItems_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("webRTC");
        QTest::addColumn<QString>("expected"); // empty: no address
        // The query the client builds: six items in this fixed order, with the 16000 passed below
        // as the sample rate; only the end-of-turn silence varies, 400 normally and 800 in WebRTC
        // mode.
        const QString items = QStringLiteral("sample_rate=16000&format_turns=true&speaker_labels=true&"
                                             "min_end_of_turn_silence_when_confident=%1&"
                                             "enable_extra_session_information=true&disable_partial_transcripts=false");
        // clang-format off
        QTest::newRow("wss") << QStringLiteral("wss://stt.example.com/v3/ws") << false << QStringLiteral("wss://stt.example.com/v3/ws?") + items.arg(400);
        QTest::newRow("WebRTC microphone mode") << QStringLiteral("wss://stt.example.com/v3/ws") << true << QStringLiteral("wss://stt.example.com/v3/ws?") + items.arg(800);
        // The base's own query is dropped whole, its token included, not merged with the items.
        QTest::newRow("a query of the base is replaced") << QStringLiteral("wss://stt.example.com/v3/ws?sample_rate=8000&token=x") << false << QStringLiteral("wss://stt.example.com/v3/ws?") + items.arg(400);
        QTest::newRow("ws to the loopback address") << QStringLiteral("ws://127.0.0.1:8787/v3/ws") << false << QStringLiteral("ws://127.0.0.1:8787/v3/ws?") + items.arg(400);
        QTest::newRow("ws to localhost") << QStringLiteral("ws://localhost:8787/v3/ws") << false << QStringLiteral("ws://localhost:8787/v3/ws?") + items.arg(400);
        QTest::newRow("ws to IPv6 loopback") << QStringLiteral("ws://[::1]:8787/v3/ws") << false << QStringLiteral("ws://[::1]:8787/v3/ws?") + items.arg(400);
        QTest::newRow("ws to another machine") << QStringLiteral("ws://stt.example.com/v3/ws") << false << QString();
        QTest::newRow("ws to a look-alike host") << QStringLiteral("ws://127.0.0.1.example.com/v3/ws") << false << QString();
        QTest::newRow("http") << QStringLiteral("https://stt.example.com/v3/ws") << false << QString();
        // A space in the host and a port above 65535 make the address invalid, so nothing is
        // built.
        QTest::newRow("not a URL") << QStringLiteral("wss://exa mple.com:99999/v3/ws") << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
        // clang-format on
    }
    void buildsTheAddressWithItsSixItems()
    {
        QFETCH(QString, base);
        QFETCH(bool, webRTC);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = AssemblyAIStreamingClient::buildStreamingURL(base, webRTC, 16000);
        if (expected.isEmpty()) {
            // On failure the message shows the address that was built when none was expected.
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
            return;
        }
        QVERIFY(url);
        // FullyEncoded gives the query exactly as it goes on the wire, so the comparison is byte
        // for byte.
        QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication: nothing here needs widgets or a
// display.
QTEST_GUILESS_MAIN(StreamingMessageTest)
#include "tst_streaming_message.moc"
