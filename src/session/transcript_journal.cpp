/*
 * Keeps one meeting's journal as a file of one-line JSON records in its folder: the meeting's
 * metadata, its backend identifier, each finished transcript line and the end time. Each append
 * opens, writes, syncs and closes the file, so every record reaches the disk on its own. read
 * rebuilds the contents from the records that parse and counts the rest. remove deletes the file,
 * then the folder if it is empty.
 */
#include "session/transcript_journal.h"

#include "api/json_date_coding.h"
#include "api/json_record.h"
#include "core/diagnostics.h"
#include "session/create_meeting_body.h"
#include "transcription/audio_keep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kSpeaker = QStringLiteral("speaker");
const QString kText = QStringLiteral("text");
const QString kTimestamp = QStringLiteral("timestamp");
const QString kEnded = QStringLiteral("ended");
const QString kMeeting = QStringLiteral("meeting");
const QString kMeetingId = QStringLiteral("meeting_id");

std::optional<QDateTime> dateIn(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    return value.isString() ? JsonDateCoding::decodeFlexibleDate(value.toString()) : std::nullopt;
}

// What the meeting record says the meeting is; none when it is not one.
std::optional<LiveMeetingMetadata> meetingIn(const QJsonObject &record)
{
    try {
        // Decodes with the same body type appendMeeting writes, so what is stored reads back as
        // the same metadata; a value that fails to decode gives none.
        const auto body = JsonReader(record.value(kMeeting)).decode<CreateMeetingBody>();
        return LiveMeetingMetadata{body.calendarEventId, body.startedDatetimeUtc, body.meetingApplication,
                                   body.meetingTitleOrId};
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace

TranscriptJournal::TranscriptJournal(QString folder)
    : m_folder(std::move(folder))
{
}

QString TranscriptJournal::path() const
{
    return QDir(m_folder).filePath(QLatin1String(kFileName));
}

bool TranscriptJournal::exists() const
{
    return QFileInfo::exists(path());
}

bool TranscriptJournal::appendMeeting(const LiveMeetingMetadata &meeting)
{
    // The metadata is stored as the creation request's body, which meetingIn turns back into
    // metadata.
    const QJsonObject record{{kMeeting, toJsonValue(CreateMeetingBody::from(meeting))}};
    return appendRecord(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

bool TranscriptJournal::appendMeetingId(const QString &meetingId)
{
    const QJsonObject record{{kMeetingId, meetingId}};
    return appendRecord(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

bool TranscriptJournal::append(const TranscriptSegment &line)
{
    const QJsonObject record{
        {kSpeaker, line.speaker}, {kText, line.text}, {kTimestamp, JsonDateCoding::encodeRequestDate(line.timestamp)}};
    return appendRecord(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

bool TranscriptJournal::appendEnd(const QDateTime &ended)
{
    const QJsonObject record{{kEnded, JsonDateCoding::encodeRequestDate(ended)}};
    return appendRecord(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

bool TranscriptJournal::appendRecord(const QByteArray &record)
{
    const auto fail = [this](const QString &what) {
        Diagnostics::print(
            QStringLiteral("⚠️ Transcript journal in %1: %2").arg(QFileInfo(m_folder).fileName(), what));
        return false;
    };
    // The folder and the keeps' folder above it are the user's alone.
    if (!AudioKeep::makeOwnFolder(QFileInfo(m_folder).path()) || !AudioKeep::makeOwnFolder(m_folder))
        return fail(QStringLiteral("its folder cannot be made"));
    const int descriptor =
        ::open(QFile::encodeName(path()).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return fail(QStringLiteral("it cannot be opened"));
    // One write a record: a crash tears at most the record being written, which reading skips. A
    // record starts on a line of its own even after a torn one.
    const QByteArray bytes = '\n' + record + '\n';
    qsizetype written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. It retries
    // on EINTR and stops on any other error or a zero-byte write, which leaves written short.
    while (written < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            break;
        written += step;
    }
    // A short write or a failed fdatasync is a failure; the descriptor is closed either way.
    const bool synced = written == bytes.size() && ::fdatasync(descriptor) == 0;
    ::close(descriptor);
    // fail prints and returns false, so the result is true only when every byte was synced.
    return synced || fail(QStringLiteral("a line cannot be written to the disk"));
}

TranscriptJournal::Contents TranscriptJournal::read() const
{
    Contents contents;
    QFile file(path());
    // A missing or unopenable file reads as empty contents.
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    const QList<QByteArray> records = file.readAll().split('\n');
    for (const QByteArray &text : records) {
        if (text.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonObject record = QJsonDocument::fromJson(text, &error).object();
        if (error.error != QJsonParseError::NoError) {
            ++contents.unreadable;
            continue;
        }
        // A record is judged by its keys in this order: an end with a readable date, a meeting, a
        // non-empty identifier, else a transcript line. A later end, meeting or identifier
        // replaces an earlier one.
        if (const std::optional<QDateTime> ended = dateIn(record, kEnded)) {
            contents.ended = ended;
            continue;
        }
        if (record.contains(kMeeting)) {
            contents.meeting = meetingIn(record);
            // A meeting record that does not decode counts as unreadable and also clears any
            // meeting read before it.
            contents.unreadable += contents.meeting ? 0 : 1;
            continue;
        }
        if (record.value(kMeetingId).isString() && !record.value(kMeetingId).toString().isEmpty()) {
            contents.meetingId = record.value(kMeetingId).toString();
            continue;
        }
        const std::optional<QDateTime> timestamp = dateIn(record, kTimestamp);
        const QString speaker = record.value(kSpeaker).toString();
        const QString words = record.value(kText).toString();
        // A line needs a readable date, a speaker and non-blank text, so {"speaker":"A","text":"
        // "} counts as unreadable.
        if (!timestamp || speaker.isEmpty() || words.trimmed().isEmpty()) {
            ++contents.unreadable;
            continue;
        }
        // Each line gets a new UUID, so two reads of the same file give different identifiers.
        contents.lines.append(TranscriptSegment::finished(QUuid::createUuid(), speaker, words, *timestamp));
    }
    return contents;
}

void TranscriptJournal::remove()
{
    QFile::remove(path());
    // The results of both removals are not checked.
    QDir().rmdir(m_folder); // only when nothing else is kept there
}
