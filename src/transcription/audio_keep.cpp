/*
 * Keeps a meeting's captured audio on disk so that it survives a crash. Raw samples are appended
 * to audio.pcm, and index.jsonl holds a header line followed by one [bytes, source, last capture
 * ms] line per piece. append writes and syncs the audio before adding the index lines, so the
 * index never names bytes that were not written. load reads a keep back, and settle salvages a
 * broken one by moving the folder aside and copying its readable pieces into a fresh keep.
 * m_indexedBytes and m_indexFileBytes cache what this object last wrote, so later appends skip
 * rereading while the files stay as left; all lists the keeps oldest first and deletes set-aside
 * folders past their lifetime.
 */
#include "transcription/audio_keep.h"

#include "core/diagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr auto kAudioFile = "audio.pcm";
constexpr auto kIndexFile = "index.jsonl";
// An earlier version's index: the same header and pieces as one JSON object, replaced whole.
constexpr auto kWholeIndexFile = "index.json";
constexpr auto kSetAsideMark = ".unreadable-";
constexpr qint64 kBytesPerMs = PendingAudioBuffer::kBytesPerMs;
// How far a chunk's capture time may stray from following the piece before it without a gap.
constexpr qint64 kSeamMs = 25;
// How much of a broken keep's readable part is copied at once.
constexpr qint64 kSalvageSliceBytes = 120 * PendingAudioBuffer::kBytesPerSecond;
// Files are readable and writable only by their owner, and folders are also enterable only by
// their owner.
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString sourceName(AudioSource source)
{
    switch (source) {
    case AudioSource::microphone:
        return QStringLiteral("microphone");
    case AudioSource::systemAudio:
        return QStringLiteral("system_audio");
    case AudioSource::mixed:
        break;
    }
    // Mixed, like any source other than the two named, is written as "mixed".
    return QStringLiteral("mixed");
}

AudioSource sourceNamed(const QString &name)
{
    if (name == QLatin1String("microphone"))
        return AudioSource::microphone;
    if (name == QLatin1String("system_audio"))
        return AudioSource::systemAudio;
    // An unknown or empty name, including one from a damaged line, reads as mixed.
    return AudioSource::mixed;
}

// One line of the index for a piece: [bytes, source, when its last sample was captured or null].
QByteArray pieceLine(const KeptPiece &piece)
{
    const QJsonArray line{piece.bytes, sourceName(piece.source),
                          piece.lastCaptureMs ? QJsonValue(*piece.lastCaptureMs) : QJsonValue()};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

bool writtenToDisk(QFileDevice &file)
{
    // flush moves Qt's buffer into the file and fsync forces it onto the disk; both must succeed
    // before any index line names those bytes.
    return file.flush() && ::fsync(file.handle()) == 0;
}

} // namespace

struct AudioKeep::Index
{
    // none means no index file exists; intact means the index and audio agree; broken means pieces
    // holds only what can be read.
    enum class State { none, intact, broken };
    State state = State::none;
    bool whole = false; // an earlier version's index.json
    qint64 createdMs = 0;
    QList<KeptPiece> pieces; // the ones that can be read, whole or (the last of a broken keep) in part
    qint64 bytes = 0;
    // Used to cut off a partial last line before more lines are appended.
    qint64 indexBytes = 0; // of index.jsonl, through its last line feed
    QString why;           // what is broken
};

AudioKeep::AudioKeep(QString root, QString meetingId, qint64 maxBytes)
    : m_root(std::move(root))
    , m_meetingId(std::move(meetingId))
    , m_maxBytes(maxBytes)
{
}

QString AudioKeep::directory() const
{
    return QDir(m_root).filePath(m_meetingId);
}

bool AudioKeep::exists() const
{
    const QDir folder(directory());
    return QFileInfo::exists(folder.filePath(QLatin1String(kIndexFile)))
        || QFileInfo::exists(folder.filePath(QLatin1String(kWholeIndexFile)));
}

AudioKeep::Index AudioKeep::load() const
{
    Index index;
    const QDir folder(directory());
    QJsonObject header;
    QList<QByteArray> lines;
    QFile file(folder.filePath(QLatin1String(kIndexFile)));
    QFile whole(folder.filePath(QLatin1String(kWholeIndexFile)));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        // Text with no line feed gives 0, so all of it counts as cut short.
        index.indexBytes = text.lastIndexOf('\n') + 1;
        lines = text.split('\n');
        // The last line ends without a line feed: cut short by a crash while it was written, or
        // the empty rest after the last line feed.
        lines.removeLast();
        if (!lines.isEmpty())
            header = QJsonDocument::fromJson(lines.takeFirst()).object();
    } else if (whole.open(QIODevice::ReadOnly)) {
        index.whole = true;
        header = QJsonDocument::fromJson(whole.readAll()).object();
        // The pieces of a whole-object index are re-encoded as lines, so both formats go through
        // the same loop below.
        for (const QJsonValue &piece : header.value(QStringLiteral("pieces")).toArray())
            lines.append(QJsonDocument(piece.toArray()).toJson(QJsonDocument::Compact));
        if (!header.value(QStringLiteral("pieces")).isArray())
            header = {};
    } else {
        return index;
    }
    // The index stays broken until every check passes, so each early return below reports broken,
    // with why set.
    index.state = Index::State::broken;
    if (header.value(QStringLiteral("sample_rate")).toInt() != kSampleRate) {
        index.why = QStringLiteral("its index is not one this version reads");
        return index;
    }
    index.createdMs = header.value(QStringLiteral("created")).toInteger();
    const qint64 audioBytes = QFileInfo(folder.filePath(QLatin1String(kAudioFile))).size();
    for (const QByteArray &line : std::as_const(lines)) {
        const QJsonArray piece = QJsonDocument::fromJson(line).array();
        // Offsets are not stored: each piece starts where the one before ended, accumulated in
        // index.bytes. A missing size reads as -1 and is rejected below.
        KeptPiece kept{index.bytes, piece.at(0).toInteger(-1), sourceNamed(piece.at(1).toString()), std::nullopt};
        if (piece.at(2).isDouble())
            kept.lastCaptureMs = piece.at(2).toInteger();
        // Samples are two bytes each (s16le), so an odd size cannot be a whole piece.
        if (kept.bytes <= 0 || kept.bytes % 2 != 0) {
            index.why = QStringLiteral("its index names a piece of no audio");
            return index;
        }
        if (kept.offset + kept.bytes > audioBytes) {
            // The readable start of the piece, in whole samples, its last one captured earlier.
            const qint64 readable = std::max<qint64>(0, audioBytes - kept.offset) / 2 * 2;
            if (readable > 0) {
                if (kept.lastCaptureMs)
                    *kept.lastCaptureMs -= (kept.bytes - readable) / kBytesPerMs;
                kept.bytes = readable;
                index.pieces.append(kept);
                index.bytes += readable;
            }
            index.why = QStringLiteral("its audio is shorter than its index says");
            return index;
        }
        index.pieces.append(kept);
        index.bytes += kept.bytes;
    }
    index.state = Index::State::intact;
    return index;
}

bool AudioKeep::startIndex(qint64 createdMs, const QList<KeptPiece> &pieces)
{
    const QDir folder(directory());
    // Both the root and the meeting folder are made owner-only before anything is written.
    if (!makeOwnFolder(m_root) || !makeOwnFolder(folder.path()))
        return false;
    const QJsonObject header{{QStringLiteral("meeting_id"), m_meetingId},
                             {QStringLiteral("sample_rate"), kSampleRate},
                             {QStringLiteral("format"), QStringLiteral("s16le mono")},
                             {QStringLiteral("created"), createdMs}};
    QByteArray text = QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
    qint64 bytes = 0;
    for (const KeptPiece &piece : pieces) {
        text += pieceLine(piece);
        bytes += piece.bytes;
    }
    // QSaveFile writes a temporary file and replaces the index on commit, so a crash leaves either
    // the old index or the new one whole.
    QSaveFile file(folder.filePath(QLatin1String(kIndexFile)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(kOwnerOnlyFile);
    file.write(text);
    if (!file.commit())
        return false;
    // The older whole-object index is removed only after the new one is committed, so the folder
    // is never left without an index.
    QFile::remove(folder.filePath(QLatin1String(kWholeIndexFile)));
    m_indexedBytes = bytes;
    // Audio beyond the bytes these pieces name is cut off by the next append.
    m_indexFileBytes = text.size();
    return true;
}

bool AudioKeep::settle(Index &index)
{
    // Returns true for an intact or absent keep; for a broken one, it returns whether salvage kept
    // any audio. index is reloaded to describe the fresh keep.
    index = load();
    if (index.state != Index::State::broken)
        return true;
    const bool kept = salvage(index);
    index = load();
    return kept;
}

bool AudioKeep::salvage(const Index &index)
{
    const QString aside =
        directory() + QLatin1String(kSetAsideMark) + QString::number(QDateTime::currentMSecsSinceEpoch());
    // The whole folder is renamed with the mark and the current time, so all() can delete it once
    // its lifetime has passed.
    const bool moved = QDir().rename(directory(), aside);
    // The cached sizes describe the moved files and would no longer match the keep's folder.
    forget();
    if (moved)
        bringBackWhatIsNotAudio(aside);
    qint64 kept = 0;
    // Copying happens only when the move succeeded and some piece is readable; the fresh index
    // keeps the original creation time.
    if (moved && !index.pieces.isEmpty() && startIndex(index.createdMs, {})) {
        KeptAudioReader reader(QDir(aside).filePath(QLatin1String(kAudioFile)), index.pieces);
        while (!reader.atEnd()) {
            // Reading in slices bounds memory use; an append that fails, for example because the
            // keep is full, stops the copy with what has already been kept.
            const QList<AudioChunk> chunks = reader.next(kSalvageSliceBytes);
            if (chunks.isEmpty() || !append(chunks))
                break;
            for (const AudioChunk &chunk : chunks)
                kept += chunk.data.size();
        }
    }
    QString outcome = moved ? QStringLiteral("set aside as ") + QFileInfo(aside).fileName()
                            : QStringLiteral("and cannot be set aside");
    if (kept > 0)
        outcome += QStringLiteral(", the %1 that can be read kept").arg(PendingAudioBuffer::durationText(kept));
    Diagnostics::print(QStringLiteral("⚠️ Audio keep of meeting %1 cannot be read whole (%2); %3")
                           .arg(m_meetingId, index.why, outcome));
    return kept > 0;
}

void AudioKeep::bringBackWhatIsNotAudio(const QString &aside) const
{
    // Only the audio is set aside: what else was written beside it (the lines said) stays the keep's.
    const QStringList audioFiles{QLatin1String(kAudioFile), QLatin1String(kIndexFile), QLatin1String(kWholeIndexFile)};
    // Hidden files are included, so every file other than the audio and index files goes back.
    QStringList others = QDir(aside).entryList(QDir::Files | QDir::Hidden);
    others.removeIf([&audioFiles](const QString &name) { return audioFiles.contains(name); });
    // With nothing to bring back, no folder is recreated, so the keep stays absent until salvage
    // starts a new index.
    if (others.isEmpty() || !makeOwnFolder(directory()))
        return;
    for (const QString &name : std::as_const(others))
        QFile::rename(QDir(aside).filePath(name), QDir(directory()).filePath(name));
}

void AudioKeep::forget()
{
    m_indexedBytes.reset();
    m_indexFileBytes = 0;
}

bool AudioKeep::append(const QList<AudioChunk> &chunks)
{
    if (chunks.isEmpty())
        return true;
    const QDir folder(directory());
    const auto fail = [this](const QString &what) {
        Diagnostics::print(QStringLiteral("⚠️ Audio keep of meeting %1: %2").arg(m_meetingId, what));
        return false;
    };
    // An empty name, one starting with '.' or one containing '/' is rejected before any file is
    // touched.
    if (!namesAFolder(m_meetingId))
        return fail(QStringLiteral("not a name for a folder"));
    // What this keep wrote last is still there as it left it; else the files are read again.
    if (m_indexedBytes
        && (QFileInfo(folder.filePath(QLatin1String(kIndexFile))).size() != m_indexFileBytes
            || QFileInfo(folder.filePath(QLatin1String(kAudioFile))).size() < *m_indexedBytes))
        forget();
    // With no cache, the files are loaded and salvaged if broken; an intact index.jsonl is
    // adopted, and anything else gets a newly started index.
    if (!m_indexedBytes) {
        Index index;
        settle(index);
        // An intact index.json is not appended to: startIndex rewrites its pieces as index.jsonl.
        if (index.state == Index::State::intact && !index.whole) {
            // A line cut short by a crash is cut off, so that the next one starts a line.
            const QString indexPath = folder.filePath(QLatin1String(kIndexFile));
            if (QFileInfo(indexPath).size() != index.indexBytes && !QFile::resize(indexPath, index.indexBytes))
                return fail(QStringLiteral("its index cannot be written"));
            m_indexedBytes = index.bytes;
            m_indexFileBytes = index.indexBytes;
        } else if (!startIndex(index.state == Index::State::none ? QDateTime::currentMSecsSinceEpoch()
                                                                 : index.createdMs,
                               index.pieces)) {
            return fail(QStringLiteral("its index cannot be written"));
        }
    }

    // The audio first: what lies beyond the index (a piece whose line was never written) is cut off.
    QFile audio(folder.filePath(QLatin1String(kAudioFile)));
    if (!audio.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("its audio cannot be opened: ") + audio.errorString());
    audio.setPermissions(kOwnerOnlyFile);
    // Truncating to the indexed size drops bytes that a crash left after the last indexed piece,
    // and the seek makes the writes append there.
    if (!audio.resize(*m_indexedBytes) || !audio.seek(*m_indexedBytes))
        return fail(QStringLiteral("its audio cannot be written: ") + audio.errorString());
    QList<KeptPiece> pieces;
    qint64 written = 0;
    bool full = false;
    for (const AudioChunk &chunk : chunks) {
        // The batch stops at the first chunk that would pass m_maxBytes; the chunks before it are
        // still written and indexed.
        if (*m_indexedBytes + written + chunk.data.size() > m_maxBytes) {
            full = true;
            break;
        }
        if (audio.write(chunk.data) != chunk.data.size())
            return fail(QStringLiteral("its audio cannot be written: ") + audio.errorString());
        const std::optional<qint64> capturedMs =
            chunk.timestamp.isValid() ? std::optional(chunk.timestamp.toMSecsSinceEpoch()) : std::nullopt;
        // A chunk that follows the last piece without a gap, of the same source, lengthens it.
        KeptPiece *last = pieces.isEmpty() ? nullptr : &pieces.last();
        if (last && last->source == chunk.source && last->lastCaptureMs && capturedMs
            && qAbs(*capturedMs - *last->lastCaptureMs - chunk.data.size() / kBytesPerMs) <= kSeamMs) {
            last->bytes += chunk.data.size();
            last->lastCaptureMs = capturedMs;
        } else {
            pieces.append({*m_indexedBytes + written, chunk.data.size(), chunk.source, capturedMs});
        }
        written += chunk.data.size();
    }
    if (!writtenToDisk(audio))
        return fail(QStringLiteral("its audio cannot be written to the disk"));
    audio.close();

    // Then the pieces' lines, added after the others.
    QByteArray lines;
    for (const KeptPiece &piece : std::as_const(pieces))
        lines += pieceLine(piece);
    QFile index(folder.filePath(QLatin1String(kIndexFile)));
    if (!lines.isEmpty()) {
        if (!index.open(QIODevice::WriteOnly | QIODevice::Append) || index.write(lines) != lines.size()
            || !writtenToDisk(index)) {
            // The cache is dropped, so the next append rereads the files and cuts off audio beyond
            // what the index names.
            forget();
            return fail(QStringLiteral("its index cannot be written: ") + index.errorString());
        }
        *m_indexedBytes += written;
        m_indexFileBytes += lines.size();
    }
    if (full) {
        // std::exchange makes the full message appear once per object, while every append that
        // hits the limit still returns false.
        if (!std::exchange(m_toldFull, true))
            fail(QStringLiteral("it holds the most it may (%1): later audio is not kept")
                     .arg(PendingAudioBuffer::durationText(m_maxBytes)));
        return false;
    }
    return true;
}

std::optional<KeptAudioReader> AudioKeep::open()
{
    Index index;
    if (!settle(index))
        return std::nullopt;
    // The reader covers only the pieces the settled index names.
    return KeptAudioReader(QDir(directory()).filePath(QLatin1String(kAudioFile)), index.pieces);
}

void AudioKeep::remove()
{
    QDir(directory()).removeRecursively();
    forget();
}

void AudioKeep::removeAudio()
{
    const QDir folder(directory());
    // The index first: audio that no index names is no keep.
    for (const char *name : {kIndexFile, kWholeIndexFile, kAudioFile})
        QFile::remove(folder.filePath(QLatin1String(name)));
    forget();
}

qint64 AudioKeep::createdMs() const
{
    const QDir folder(directory());
    QFile file(folder.filePath(QLatin1String(kIndexFile)));
    if (file.open(QIODevice::ReadOnly))
        return QJsonDocument::fromJson(file.readLine()).object().value(QStringLiteral("created")).toInteger();
    // An earlier version's keep: its index was last replaced by its last write.
    const QFileInfo whole(folder.filePath(QLatin1String(kWholeIndexFile)));
    // With no index at all, 0 is returned, so such a folder sorts first in all().
    return whole.exists() ? whole.lastModified().toMSecsSinceEpoch() : 0;
}

bool AudioKeep::namesAFolder(const QString &meetingId)
{
    return !meetingId.isEmpty() && !meetingId.startsWith(QLatin1Char('.')) && !meetingId.contains(QLatin1Char('/'));
}

QList<AudioKeep> AudioKeep::all(const QString &root)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 lifetimeMs = std::chrono::milliseconds(kSetAsideLifetime).count();
    QList<std::pair<qint64, AudioKeep>> found;
    for (const QFileInfo &folder : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = folder.fileName();
        // A folder whose name lacks the mark is treated as a keep, named by its folder.
        const qsizetype mark = name.lastIndexOf(QLatin1String(kSetAsideMark));
        if (mark < 0) {
            AudioKeep keep(root, name);
            found.append({keep.createdMs(), keep});
            continue;
        }
        bool isTime = false;
        // The text after the mark must parse as a whole number; otherwise the folder is left
        // untouched.
        const qint64 setAsideMs = name.mid(mark + qsizetype(qstrlen(kSetAsideMark))).toLongLong(&isTime);
        // Only folders set aside longer than kSetAsideLifetime are deleted, and the message is
        // printed only when the removal succeeds.
        if (isTime && now - setAsideMs > lifetimeMs && QDir(folder.filePath()).removeRecursively())
            Diagnostics::print(QStringLiteral("🗑️ Removed the audio keep %1, set aside more than %2 days ago")
                                   .arg(name)
                                   .arg(std::chrono::duration_cast<std::chrono::days>(kSetAsideLifetime).count()));
    }
    // stable_sort keeps keeps with equal creation times in the name order that entryInfoList
    // returned.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<AudioKeep> keeps;
    for (const auto &[created, keep] : std::as_const(found))
        keeps.append(keep);
    return keeps;
}

QString AudioKeep::defaultRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("audio_keep"));
}

bool AudioKeep::makeOwnFolder(const QString &path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, kOwnerOnlyFolder);
}
