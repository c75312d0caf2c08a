#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

class QCommandLineParser;

// How the speech-to-text service runs: the lifetime of its temporary keys, how long a silent
// connection is kept, the recogniser's model, and whether turn texts come from a script instead.
struct StreamOptions
{
    static constexpr qint64 kDefaultKeyLifetime = 300;
    static constexpr qint64 kDefaultIdleTimeout = 30;

    StreamOptions();

    qint64 keyLifetime = kDefaultKeyLifetime; // seconds
    qint64 idleTimeout = kDefaultIdleTimeout; // seconds without a frame from the client
    QString modelDirectory;                   // pocketsphinx's US-English model
    QString scriptFile;                       // empty: recognise with pocketsphinx

    static QList<QCommandLineOption> commandLineOptions();
    // Takes the options' values from a parsed command line; the error text when one is bad.
    std::optional<QString> read(const QCommandLineParser &parser);
};
