#pragma once

#include "documents/document_reader.h"
#include "http/connection_limits.h"
#include "knowledge/pending_uploads.h"
#include "knowledge/upload_quota.h"
#include "meetings/live_meeting_options.h"
#include "speech/stream_options.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

// What the backend is started with.
struct BackendOptions
{
    static constexpr quint16 kDefaultPort = 8787;
    static constexpr qint64 kDefaultAccessTokenLifetime = 3600;
    static constexpr int kDefaultMeetingPrepDelay = 4000;
    static constexpr qint64 kDefaultDemoMeetingLead = 180;

    QHostAddress host = QHostAddress(QHostAddress::LocalHost);
    bool allowRemote = false;           // --host may be other than loopback
    quint16 port = kDefaultPort;        // 0 picks a free port
    QString dataDirectory;              // holds the SQLite file
    bool fresh = false;                 // wipe the data and seed again
    qint64 accessTokenLifetime = kDefaultAccessTokenLifetime; // seconds
    int meetingPrepDelay = kDefaultMeetingPrepDelay; // milliseconds until a new preparation is complete
    qint64 demoMeetingLead = kDefaultDemoMeetingLead; // seconds from start until the demo meeting that starts soon
    LiveMeetingOptions liveMeetings;
    ConnectionLimits limits;
    StreamOptions stream; // the speech-to-text service
    DocumentReader::Budget documentReading;     // uploaded files and fetched pages; its program is this executable
    bool allowPrivateFetchTargets = false;      // web items may lead to this machine and its network
    qint64 uploadQuotaBytes = UploadQuota::kDefaultCompanyBytes; // uploaded files a company may keep
    qint64 freeDiskBytes = PendingUploads::kDefaultFreeDiskBytes; // an upload's file leaves this much of the disk free
    int readerThreads = defaultReaderThreads(); // answer requests that only read; 0: none
    // A test knob: runs on a reader thread as a reading of the company starts.
    std::function<void(const QString &company)> readingStarts;
    // A test knob: the bytes free on the disk of the data directory (none: what its file system says).
    std::function<qint64(const QString &directory)> diskRoom;

    // Half the processor's threads, from one to four.
    static int defaultReaderThreads();

    // Whether only this machine can reach the backend.
    bool isLoopbackOnly() const { return host.isLoopback(); }

    // What to print instead of starting: the help text (exit code 0) or an error (exit code 2).
    struct Message
    {
        QString text;
        int exitCode = 0;
    };

    // The options of a command line (program name first).
    static std::variant<BackendOptions, Message> parse(const QStringList &arguments);
};
