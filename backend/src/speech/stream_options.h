#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

class QCommandLineParser;

// How the speech-to-text service runs: the lifetime of its temporary keys, how long a silent
// connection is kept, how many streams run at once, how fast a stream may send audio and how much
// of it may wait for its recognition, the recogniser's model, and whether turn texts come from a script instead.
struct StreamOptions
{
    static constexpr qint64 kDefaultKeyLifetime = 300;
    static constexpr qint64 kDefaultIdleTimeout = 30;
    static constexpr int kDefaultStreamsPerUser = 2;
    // A client may send this much audio at once, then keep at most kDefaultAudioPace times real
    // time; the app sends audio kept through an outage at a slower pace (see README).
    static constexpr qint64 kDefaultAudioBurstMs = 30'000;
    static constexpr double kDefaultAudioPace = 4.0;
    // The most the app keeps through an outage; --stt-max-queued-audio may only lower it.
    static constexpr qint64 kDefaultMaxQueuedAudioMs = 120'000;
    // The least --stt-max-queued-audio may leave: after an outage the app sends 10 s of the audio
    // it kept at once, then three times real time; with less room than twice that burst every
    // catch-up would be closed.
    static constexpr qint64 kMinimumMaxQueuedAudioMs = 20'000;
    // What a stream costs: its decoder (about 90 MB), its thread's stack and buffers.
    static constexpr qint64 kStreamMemoryBytes = 128LL * 1024 * 1024;

    StreamOptions();

    qint64 keyLifetime = kDefaultKeyLifetime; // seconds
    qint64 idleTimeout = kDefaultIdleTimeout; // seconds without audio from the client
    int maxStreams = defaultMaxStreams();     // open at once, all users together
    int maxStreamsPerUser = kDefaultStreamsPerUser;
    qint64 audioBurstMs = kDefaultAudioBurstMs;         // audio a stream may send at once
    double audioPace = kDefaultAudioPace;               // times real time, after the burst
    qint64 maxQueuedAudioMs = kDefaultMaxQueuedAudioMs; // received but not yet recognised
    QString modelDirectory;                             // pocketsphinx's US-English model
    QString scriptFile;                                 // empty: recognise with pocketsphinx

    // Four a processor thread, and no more than half the machine's memory (or of the
    // process's address-space limit, when one is set) can hold.
    static int defaultMaxStreams();

    static QList<QCommandLineOption> commandLineOptions();
    // Takes the options' values from a parsed command line; the error text when one is bad.
    std::optional<QString> read(const QCommandLineParser &parser);
};
