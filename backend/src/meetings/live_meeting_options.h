#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QCommandLineParser;

// How the backend treats live meetings: the time it takes to process an ended meeting into
// notes, and test knobs that make creating, updating or processing a live meeting fail or
// answer late, so that the app's failure paths can be tried against the real server. The
// knobs are command-line options that the app never passes.
struct LiveMeetingOptions
{
    enum class Operation { Create, Update, Process };

    struct Failure
    {
        int status = 500;
        int times = 0; // how many requests fail before the rest succeed; 0: all of them
    };

    static constexpr qint64 kDefaultProcessingDelaySeconds = 3;
    static constexpr qint64 kMaximumReplyDelayMs = 600'000;

    qint64 processingDelayMs = kDefaultProcessingDelaySeconds * 1000;
    std::map<Operation, Failure> failures;
    std::map<Operation, qint64> replyDelaysMs;
    // A test knob: runs on the background thread as a meeting of the company starts being
    // processed.
    std::function<void(const QString &companyId)> processingStarts;

    static QList<QCommandLineOption> commandLineOptions();
    // Takes the options' values from a parsed command line; the error text when one is bad.
    std::optional<QString> read(const QCommandLineParser &parser);

    // "create", "update" or "process"; none for any other text.
    static std::optional<Operation> operationNamed(const QString &name);
};
