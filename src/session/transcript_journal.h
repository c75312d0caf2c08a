#pragma once

#include "session/live_meeting_metadata.h"
#include "transcription/transcript_segment.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One meeting's finished transcript lines on disk as they are made, beside its kept audio: in the
// meeting's keep folder (0700), "transcript.jsonl" (0600), one JSON object a line, each appended
// with a single write and flushed to the disk before append returns, so a line survives the app's
// or the display's sudden end. A line is {"speaker":…,"text":…,"timestamp":…} (when its first
// word was captured, ISO 8601 with milliseconds in UTC); the end the user asked for is
// {"ended":…}. The meeting itself comes first, from its start, as its creation on the backend
// would tell it, {"meeting":{"started_datetime_utc":…,"meeting_application":…,…}}, and its
// backend identifier once it exists, {"meeting_id":…}: a meeting the backend never created is
// created from it at a later start. Reading skips a record that is not whole (the last one, torn by a crash, or one a
// full disk cut short). Not thread-safe: one owner at a time.
class TranscriptJournal
{
public:
    static constexpr auto kFileName = "transcript.jsonl";

    struct Contents
    {
        std::optional<LiveMeetingMetadata> meeting; // what the meeting is, when written
        std::optional<QString> meetingId;           // its backend identifier, once written
        QList<TranscriptSegment> lines;             // in the order they were written, finished and formatted
        std::optional<QDateTime> ended;             // the last end written, if any
        qsizetype unreadable = 0;                   // records skipped
    };

    // folder: the meeting's keep folder (AudioKeep::directory()).
    explicit TranscriptJournal(QString folder);

    QString path() const;
    bool exists() const;
    // Adds what the meeting is, as its start. False, with a line in the log, when it could not be
    // written.
    bool appendMeeting(const LiveMeetingMetadata &meeting);
    // Adds the meeting's backend identifier. False, with a line in the log, when it could not be
    // written.
    bool appendMeetingId(const QString &meetingId);
    // Adds the finished line. False, with a line in the log, when it could not be written.
    bool append(const TranscriptSegment &line);
    // Adds the meeting's end. False, with a line in the log, when it could not be written.
    bool appendEnd(const QDateTime &ended);
    // What the journal holds; nothing when there is none.
    Contents read() const;
    // Forgets the journal (everything in it is stored); the folder goes too when nothing else is in it.
    void remove();

private:
    bool appendRecord(const QByteArray &record);

    QString m_folder;
};
