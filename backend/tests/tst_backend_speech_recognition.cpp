/*
 * Runs end-to-end recognition tests against a TestBackend that uses its real recogniser. Each test
 * signs in the admin, fetches a stream key with that token, opens a StreamClient and waits for
 * "Begin". It then sends audio built from SpeechAudio speech and silence, terminates, and waits
 * for the close before reading the final turns. Recognised turns are checked for closeness to what
 * was said, transcript formatting, confidence range and first-word timing. The last test checks
 * that a missing model closes the stream with 1011 while plain HTTP requests still get answers.
 */
#include "support/speech_audio.h"
#include "support/stream_client.h"
#include "support/test_backend.h"
#include "support/word_error_rate.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

// Real recognition through the stream: sentences spoken by espeak-ng come back as turns whose
// words are close to what was said, in two streams recognised at the same time.
class TestBackendSpeechRecognition : public QObject
{
    Q_OBJECT

    // A word's start lies within two of the recogniser's 10 ms frames and its 25 ms window of
    // the sound's.
    static constexpr qint64 kWordTimeToleranceMs = 50;

private Q_SLOTS:
    void spokenSentencesComeBackAsTheirWords()
    {
        const QStringList sentences{QStringLiteral("what is the price of your product"),
                                    QStringLiteral("please call me tomorrow morning"),
                                    QStringLiteral("do you have any questions")};
        // A 500 ms lead-in, then 1200 ms of silence after each sentence, so that each sentence
        // should end as its own turn; the final count is checked against sentences.size().
        QByteArray audio = SpeechAudio::silence(500);
        for (const QString &sentence : sentences)
            audio += SpeechAudio::speak(sentence) + SpeechAudio::silence(1200);

        TestBackend backend; // recognises with pocketsphinx
        const QString accessToken = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        // Both load a decoder at once.
        StreamClient client(backend.http().base());
        // Both clients use keys fetched with the same access token, so one user holds two streams
        // at once.
        StreamClient other(backend.http().base());
        client.open(StreamClient::fetchKey(backend.http(), accessToken));
        other.open(StreamClient::fetchKey(backend.http(), accessToken));
        QVERIFY2(client.waitForBegin(), qPrintable(client.closeReason()));
        QVERIFY2(other.waitForBegin(), qPrintable(other.closeReason()));
        // The same chunk goes to both streams in turn, so their decoders work side by side; mid()
        // returns a shorter last slice when the audio is not a whole number of chunks.
        for (qsizetype offset = 0; offset < audio.size(); offset += StreamClient::kChunkBytes) {
            client.sendAudio(audio.mid(offset, StreamClient::kChunkBytes));
            other.sendAudio(audio.mid(offset, StreamClient::kChunkBytes));
        }
        client.terminate();
        other.terminate();
        // The condition waits for both streams, though it is polled through client; 120 s leaves
        // room for real decoding.
        QVERIFY(client.waitFor([&] { return client.isClosed() && other.isClosed(); }, 120000));
        QCOMPARE(client.closeCode(), 1000);
        QCOMPARE(other.closeCode(), 1000);
        // Identical audio must give identical turns in both streams, so two decoders at once do
        // not disturb each other.
        QCOMPARE(other.finalTurns(), client.finalTurns());

        QStringList heard;
        for (const QJsonObject &turn : client.finalTurns()) {
            const QString text = turn.value(QLatin1String("transcript")).toString();
            // finalTurns() with no argument yields turns whose text must start with a capital and
            // end in "." or "?".
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z].*[.?]$")).match(text).hasMatch(), qPrintable(text));
            // The -1.0 default makes a missing confidence fail the 0..1 range check below.
            const double confidence = turn.value(QLatin1String("confidence")).toDouble(-1.0);
            QVERIFY(confidence >= 0.0 && confidence <= 1.0);
            heard.append(text);
        }
        // The rate is taken over all sentences and all turns joined, so a sentence split across
        // turns is still compared word by word.
        const WordErrorRate errors = WordErrorRate::between(sentences.join(QLatin1Char(' ')), heard.join(QLatin1Char(' ')));
        qInfo("Word error rate %.1f %% (%lld errors in %lld words); heard: %s", errors.rate() * 100.0,
              qint64(errors.errors), qint64(errors.words), qPrintable(heard.join(QLatin1String(" | "))));
        // The three sentences hold 17 words, so fewer than 8.5 errors pass, that is at most 8.
        QVERIFY2(errors.rate() < 0.5, qPrintable(heard.join(QLatin1String(" | "))));
        // The turn count is checked after the rate, so a wrong count still logs what was heard.
        QCOMPARE(client.finalTurns().size(), sentences.size());
    }

    // Sales questions in voices the recogniser was not tuned for come back as questions with
    // the words that carry them.
    void spokenSalesQuestionsAreHeardAsQuestions_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("keyWords");
        // Each row gives the voice passed to speak(), the question, and lower-case words that must
        // appear in the transcript.
        QTest::newRow("en-us") << "en-us" << "What is the price of the business plan per month"
                               << QStringList{"what", "price"};
        QTest::newRow("en-gb") << "en-gb" << "Is there a discount for a two year contract"
                               << QStringList{"is", "there", "discount"};
    }

    void spokenSalesQuestionsAreHeardAsQuestions()
    {
        QFETCH(QString, voice);
        QFETCH(QString, question);
        QFETCH(QStringList, keyWords);
        TestBackend backend;
        const QString accessToken = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        StreamClient client(backend.http().base());
        client.open(StreamClient::fetchKey(backend.http(), accessToken));
        QVERIFY2(client.waitForBegin(), qPrintable(client.closeReason()));
        client.sendAudio(SpeechAudio::silence(500) + SpeechAudio::speak(question, voice) + SpeechAudio::silence(1200));
        client.terminate();
        QVERIFY(client.waitFor([&] { return client.isClosed(); }, 120000));
        // One question between silences must end as exactly one turn.
        QCOMPARE(client.finalTurns().size(), 1);
        const QString heard = client.finalTurns().constFirst().value(QLatin1String("transcript")).toString();
        QVERIFY2(heard.endsWith(QLatin1Char('?')), qPrintable(heard));
        // The text is lower-cased and "?" removed before splitting on spaces, so contains()
        // matches whole words against the lower-case key words.
        const QStringList words = heard.toLower().remove(QLatin1Char('?')).split(QLatin1Char(' '));
        for (const QString &word : std::as_const(keyWords))
            QVERIFY2(words.contains(word), qPrintable(word + QStringLiteral(" not in: ") + heard));
    }

    // A new decoder's first turn is heard as well as the same words said again after it: the
    // first turn is not heard with the acoustic model's own idea of the audio's cepstral mean.
    void theFirstTurnIsHeardAsWellAsALaterOne()
    {
        const QString sentence = QStringLiteral("What does the professional plan cost per user per month");
        // One recording is reused, so both turns get byte-for-byte identical sound.
        const QByteArray spoken = SpeechAudio::speak(sentence, QStringLiteral("en-us"));
        TestBackend backend; // its first stream loads a new decoder
        const QString accessToken = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        StreamClient client(backend.http().base());
        client.open(StreamClient::fetchKey(backend.http(), accessToken));
        QVERIFY2(client.waitForBegin(), qPrintable(client.closeReason()));
        // The recording is sent twice with 1200 ms of silence after each copy, so two turns are
        // expected.
        client.sendAudio(SpeechAudio::silence(500) + spoken + SpeechAudio::silence(1200) + spoken + SpeechAudio::silence(1200));
        client.terminate();
        QVERIFY(client.waitFor([&] { return client.isClosed(); }, 120000));
        QCOMPARE(client.finalTurns().size(), 2);
        const QString first = client.finalTurns().at(0).value(QLatin1String("transcript")).toString();
        const QString later = client.finalTurns().at(1).value(QLatin1String("transcript")).toString();
        // The first turn may have no more word errors than the repeat; equal counts pass.
        QVERIFY2(WordErrorRate::between(sentence, first).errors <= WordErrorRate::between(sentence, later).errors,
                 qPrintable(first + QStringLiteral(" | ") + later));
    }

    // Each turn's words are timed where they were said in the stream: the first word starts
    // where its sentence's sound starts, also in a stream's later turns and after a long silence.
    void wordsAreTimedWhereTheyWereSaid_data()
    {
        QTest::addColumn<int>("leadingSilenceMs");
        QTest::addColumn<QStringList>("sentences");
        // Half a second of lead-in, with two sentences.
        QTest::newRow("half a second in")
            << 500
            << QStringList{QStringLiteral("we can offer a discount for the first year"),
                           QStringLiteral("please send me the updated proposal by friday")};
        // Three seconds of lead-in, so timing is checked after a long silence too.
        QTest::newRow("three seconds in")
            << 3000
            << QStringList{QStringLiteral("our legal team will need two weeks to review the contract"),
                           QStringLiteral("we need two weeks to set up the pilot")};
    }

    void wordsAreTimedWhereTheyWereSaid()
    {
        QFETCH(int, leadingSilenceMs);
        QFETCH(QStringList, sentences);
        QByteArray audio = SpeechAudio::silence(leadingSilenceMs);
        QList<qint64> startsMs;
        for (const QString &sentence : std::as_const(sentences)) {
            // The start is read before the sentence is appended, from the length of the audio so
            // far. For the first row, the first start is 500 ms and the second is 500 plus the
            // trimmed first sentence plus 1500 ms.
            startsMs.append(qint64(SpeechAudio::seconds(audio) * 1000.0));
            // trimmed() makes the sound begin right at the recorded offset; 1500 ms of silence
            // ends each turn.
            audio += SpeechAudio::trimmed(SpeechAudio::speak(sentence)) + SpeechAudio::silence(1500);
        }
        TestBackend backend;
        const QString accessToken = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        StreamClient client(backend.http().base());
        client.open(StreamClient::fetchKey(backend.http(), accessToken));
        QVERIFY2(client.waitForBegin(), qPrintable(client.closeReason()));
        for (qsizetype offset = 0; offset < audio.size(); offset += StreamClient::kChunkBytes)
            client.sendAudio(audio.mid(offset, StreamClient::kChunkBytes));
        client.terminate();
        QVERIFY(client.waitFor([&] { return client.isClosed(); }, 120000));
        // Plain (unformatted) final turns are read, with their words and word timings.
        const QList<QJsonObject> turns = client.finalTurns(false);
        QCOMPARE(turns.size(), sentences.size());
        // Turns are matched to sentences by index, which relies on the count check above.
        for (qsizetype index = 0; index < turns.size(); ++index) {
            const QJsonArray words = turns.at(index).value(QLatin1String("words")).toArray();
            QVERIFY(!words.isEmpty());
            const qint64 heardMs = words.first().toObject().value(QLatin1String("start")).toInteger();
            qInfo("\"%s\" said at %lld ms, its first word heard from %lld ms", qPrintable(sentences.at(index)),
                  startsMs.at(index), heardMs);
            // The first word's start must lie within kWordTimeToleranceMs (50 ms) of where its
            // sentence's sound begins, on either side.
            QVERIFY2(std::abs(heardMs - startsMs.at(index)) <= kWordTimeToleranceMs,
                     qPrintable(QStringLiteral("\"%1\" was said at %2 ms; its first word is timed from %3 ms")
                                    .arg(sentences.at(index))
                                    .arg(startsMs.at(index))
                                    .arg(heardMs)));
        }
    }

    void aStreamWithoutItsModelIsClosedAndTheServerServesOn()
    {
        // The model directory does not exist, so no decoder can be made for the stream.
        TestBackend backend([](BackendOptions &options) { options.stream.modelDirectory = QStringLiteral("/nonexistent"); });
        const QString accessToken = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        StreamClient client(backend.http().base());
        client.open(StreamClient::fetchKey(backend.http(), accessToken));
        // No waitForBegin here: the stream is expected to close without beginning.
        QVERIFY(client.waitForClose());
        QCOMPARE(client.closeCode(), 1011);
        QCOMPARE(client.closeReason(), QStringLiteral("Speech recogniser unavailable"));
        // An empty message list shows that no "Begin" was sent before the close.
        QVERIFY(client.messages().isEmpty());
        // After the stream fails, an ordinary authenticated request must still return 200.
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify?app_version=1.0.0"), accessToken).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestBackendSpeechRecognition)
#include "tst_backend_speech_recognition.moc"
