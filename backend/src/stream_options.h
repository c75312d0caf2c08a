#pragma once

#include <QString>

#include <variant>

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

    // The command-line options that set these values.
    class Parser
    {
    public:
        // Adds the options to parser; read() once parser has parsed the command line.
        explicit Parser(QCommandLineParser &parser);

        // The values given, or the text of the error when one is unusable.
        std::variant<StreamOptions, QString> read() const;

    private:
        QCommandLineParser &m_parser;
    };
};
