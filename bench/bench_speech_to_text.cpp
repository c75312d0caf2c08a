// The local speech-to-text service measured as the app meets it: sentences spoken by espeak-ng
// are streamed in real time (one 50 ms chunk every 50 ms); the word error rate of the turns
// that come back, and the latency from the end of each sentence's speech to its formatted
// final turn. Also: how long a session takes to begin, and how fast recognition runs. What was
// said and heard goes to standard error, the figures are rows of the benchmark table.
#include "bench_report.h"
#include "support/speech_audio.h"
#include "support/stream_client.h"
#include "support/test_backend.h"
#include "support/test_paths.h"
#include "support/word_error_rate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QStringList kSentences{
    QStringLiteral("hello how are you today"),
    QStringLiteral("we would like to schedule a meeting next week"),
    QStringLiteral("can you send me the contract"),
    QStringLiteral("our customers love the new dashboard"),
    QStringLiteral("i will send the proposal after lunch"),
    QStringLiteral("how many users do you have"),
    QStringLiteral("the integration takes about two weeks"),
    QStringLiteral("thank you for your time"),
};
constexpr int kGapMs = 1500;

double percentile(QList<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return 0.0;
    const qsizetype index = std::min<qsizetype>(values.size() - 1, qsizetype(fraction * double(values.size())));
    return values.at(index);
}

// The sentences of one half of the sales-talk set in bench/, one a line.
QStringList salesTalk(const char *half)
{
    QFile file(TestPaths::sourceDir() + QStringLiteral("/bench/sales_talk_%1.txt").arg(QLatin1String(half)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The word error rate of sentences spoken by a voice and sent to a stream all at once, with what
// was heard on standard error.
WordErrorRate recognised(TestBackend &backend, const QString &accessToken, const QStringList &sentences,
                         const QString &voice)
{
    QByteArray audio = SpeechAudio::silence(500);
    for (const QString &sentence : sentences)
        audio += SpeechAudio::trimmed(SpeechAudio::speak(sentence, voice)) + SpeechAudio::silence(kGapMs);
    StreamClient client(backend.http().base());
    client.open(StreamClient::fetchKey(backend.http(), accessToken));
    if (!client.waitForBegin())
        return {};
    client.sendAudio(audio);
    client.terminate();
    client.waitFor([&] { return client.isClosed(); }, 600000);
    QStringList heard;
    for (const QJsonObject &turn : client.finalTurns())
        heard.append(turn.value(QLatin1String("transcript")).toString());
    std::fprintf(stderr, "\nVoice %s heard:\n  %s\n", qPrintable(voice), qPrintable(heard.join(QStringLiteral("\n  "))));
    return WordErrorRate::between(sentences.join(QLatin1Char(' ')), heard.join(QLatin1Char(' ')));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stderr, nullptr, _IOLBF, 0);

    // The stream: each sentence followed by a pause; where each sentence's speech ends.
    QByteArray audio = SpeechAudio::silence(500);
    QList<qsizetype> speechEnds;
    for (const QString &sentence : kSentences) {
        const QByteArray spoken = SpeechAudio::trimmed(SpeechAudio::speak(sentence));
        audio += spoken;
        speechEnds.append(audio.size());
        audio += SpeechAudio::silence(kGapMs);
    }

    // The sales talk goes to its streams all at once, far more than the backend lets a client
    // send at once or queue: the limits are raised so that the recogniser gets all of it.
    TestBackend backend([](BackendOptions &options) {
        options.stream.maxQueuedAudioMs = 600000;
        options.stream.audioBurstMs = 600000;
    });
    const QString accessToken = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;

    // Session start: the first loads a decoder, the next reuses it.
    for (const char *which : {"first session, loads the model", "next session, decoder kept"}) {
        StreamClient client(backend.http().base());
        QElapsedTimer timer;
        timer.start();
        client.open(StreamClient::fetchKey(backend.http(), accessToken));
        if (!client.waitForBegin()) {
            std::fprintf(stderr, "The stream did not begin: %s\n", qPrintable(client.closeReason()));
            return 1;
        }
        BenchReport::row(QStringLiteral("Speech-to-text: Begin after the start of a %1").arg(QLatin1String(which)),
                         double(timer.elapsed()), QStringLiteral("ms"), 0);
        client.terminate();
        client.waitForClose();
    }

    // Real time: a chunk every 50 ms, as the capture delivers them.
    StreamClient client(backend.http().base());
    client.open(StreamClient::fetchKey(backend.http(), accessToken));
    if (!client.waitForBegin())
        return 1;
    QElapsedTimer clock;
    clock.start();
    QList<qint64> sentAt; // ms, per chunk
    QList<qint64> finalAt; // ms, per formatted final turn
    QObject::connect(&client.socket(), &QWebSocket::textMessageReceived, &client, [&](const QString &text) {
        if (text.contains(QLatin1String("\"end_of_turn\":true")) && text.contains(QLatin1String("\"turn_is_formatted\":true")))
            finalAt.append(clock.elapsed());
    });
    QTimer pacer;
    pacer.setTimerType(Qt::PreciseTimer);
    pacer.setInterval(50);
    qsizetype offset = 0;
    QObject::connect(&pacer, &QTimer::timeout, &client, [&] {
        client.sendAudio(audio.mid(offset, StreamClient::kChunkBytes));
        sentAt.append(clock.elapsed());
        offset += StreamClient::kChunkBytes;
        if (offset >= audio.size()) {
            pacer.stop();
            client.terminate();
        }
    });
    pacer.start();
    client.waitFor([&] { return client.isClosed(); }, 600000);

    const QList<QJsonObject> turns = client.finalTurns();
    WordErrorRate total;
    std::fprintf(stderr, "\n%-48s | %s\n", "said", "heard");
    QStringList heard;
    for (const QJsonObject &turn : turns)
        heard.append(turn.value(QLatin1String("transcript")).toString());
    for (qsizetype i = 0; i < kSentences.size(); ++i)
        std::fprintf(stderr, "%-48s | %s\n", qPrintable(kSentences.at(i)), i < heard.size() ? qPrintable(heard.at(i)) : "");
    for (qsizetype i = kSentences.size(); i < heard.size(); ++i)
        std::fprintf(stderr, "%-48s | %s\n", "", qPrintable(heard.at(i)));
    total += WordErrorRate::between(kSentences.join(QLatin1Char(' ')), heard.join(QLatin1Char(' ')));
    std::fprintf(stderr, "\nWord error rate: %.1f %% (%lld errors in %lld words, %lld sentences, voice %s at %d words/min)\n",
                 total.rate() * 100.0, qint64(total.errors), qint64(total.words), qint64(kSentences.size()),
                 SpeechAudio::kVoice, SpeechAudio::kWordsPerMinute);
    BenchReport::row(QStringLiteral("Speech-to-text: word error rate, %1 spoken sentences").arg(kSentences.size()),
                     total.rate() * 100.0, QStringLiteral("%"), 1);

    if (turns.size() != kSentences.size()) {
        std::fprintf(stderr, "Latency not measured: %lld turns for %lld sentences\n", qint64(turns.size()),
                     qint64(kSentences.size()));
    } else {
        QList<double> latencies;
        for (qsizetype i = 0; i < speechEnds.size(); ++i) {
            // The moment the capture would have delivered the sentence's last sample.
            const qsizetype chunk = (speechEnds.at(i) - 1) / StreamClient::kChunkBytes;
            const double chunkEnd = double((chunk + 1) * StreamClient::kChunkBytes);
            const double spokenAt = double(sentAt.at(chunk)) - (chunkEnd - double(speechEnds.at(i))) / 32.0;
            latencies.append(double(finalAt.at(i)) - spokenAt);
        }
        QStringList each;
        for (const double latency : std::as_const(latencies))
            each.append(QString::number(latency, 'f', 0));
        std::fprintf(stderr, "End of speech -> formatted final turn, each sentence (ms): %s\n",
                     qPrintable(each.join(QLatin1Char(' '))));
        const QString what = QStringLiteral("Speech-to-text: end of speech to the final turn, ");
        BenchReport::row(what + QStringLiteral("p50"), percentile(latencies, 0.5), QStringLiteral("ms"), 0);
        BenchReport::row(what + QStringLiteral("p95"), percentile(latencies, 0.95), QStringLiteral("ms"), 0);
        BenchReport::row(what + QStringLiteral("max"), percentile(latencies, 1.0), QStringLiteral("ms"), 0);
    }

    // Sales talk that the recogniser was tuned on, and talk it was not tuned on, per voice.
    for (const char *half : {"tuning", "held_out"}) {
        const QStringList sentences = salesTalk(half);
        for (const char *voice : {"en-us", "en-us+m3", "en-gb"}) {
            const WordErrorRate errors = recognised(backend, accessToken, sentences, QString::fromLatin1(voice));
            BenchReport::row(QStringLiteral("Speech-to-text: word error rate, sales talk %1 (%2 sentences), voice %3")
                                 .arg(QLatin1String(half) == QLatin1String("tuning") ? QStringLiteral("tuned on")
                                                                                      : QStringLiteral("held out"))
                                 .arg(sentences.size())
                                 .arg(QLatin1String(voice)),
                             errors.rate() * 100.0, QStringLiteral("%"), 1);
        }
    }

    // Recognition speed: the whole stream at once.
    StreamClient burst(backend.http().base());
    burst.open(StreamClient::fetchKey(backend.http(), accessToken));
    if (!burst.waitForBegin())
        return 1;
    QElapsedTimer timer;
    timer.start();
    burst.sendAudio(audio);
    burst.terminate();
    burst.waitFor([&] { return burst.isClosed(); }, 600000);
    BenchReport::row(QStringLiteral("Speech-to-text: recognition of %1 s of audio sent at once")
                         .arg(SpeechAudio::seconds(audio), 0, 'f', 1),
                     double(timer.elapsed()) / 1000.0 / SpeechAudio::seconds(audio), QStringLiteral("x real time"), 2);
    return 0;
}
