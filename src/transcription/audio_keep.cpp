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
#include <QTimeZone>

#include <unistd.h>

namespace {

constexpr auto kAudioFile = "audio.pcm";
constexpr auto kIndexFile = "index.json";
constexpr auto kSetAsideMark = ".unreadable-";
constexpr qint64 kBytesPerMs = 32;
constexpr qint64 kChunkBytes = 1600; // 50 ms, as the capture cuts it
// How far a chunk's capture time may stray from following the piece before it without a gap.
constexpr qint64 kSeamMs = 25;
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
    return QStringLiteral("mixed");
}

AudioSource sourceNamed(const QString &name)
{
    if (name == QLatin1String("microphone"))
        return AudioSource::microphone;
    if (name == QLatin1String("system_audio"))
        return AudioSource::systemAudio;
    return AudioSource::mixed;
}

// A folder only its owner may enter, made when missing.
bool makeOwnFolder(const QString &path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, kOwnerOnlyFolder);
}

} // namespace

AudioKeep::AudioKeep(QString root, QString meetingId)
    : m_root(std::move(root))
    , m_meetingId(std::move(meetingId))
{
}

QString AudioKeep::directory() const
{
    return QDir(m_root).filePath(m_meetingId);
}

bool AudioKeep::exists() const
{
    return QFileInfo::exists(QDir(directory()).filePath(QLatin1String(kIndexFile)));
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
    if (m_meetingId.isEmpty() || m_meetingId.startsWith(QLatin1Char('.')) || m_meetingId.contains(QLatin1Char('/')))
        return fail(QStringLiteral("not a name for a folder"));
    if (!makeOwnFolder(m_root) || !makeOwnFolder(folder.path()))
        return fail(QStringLiteral("its folder cannot be made"));

    QJsonObject index;
    QJsonArray pieces;
    qint64 indexedBytes = 0;
    if (exists()) {
        QFile indexFile(folder.filePath(QLatin1String(kIndexFile)));
        QJsonParseError error{};
        if (indexFile.open(QIODevice::ReadOnly))
            index = QJsonDocument::fromJson(indexFile.readAll(), &error).object();
        pieces = index.value(QStringLiteral("pieces")).toArray();
        for (const QJsonValue &piece : pieces)
            indexedBytes += piece.toArray().at(0).toInteger();
        // What a keep that cannot be read holds is set aside, not written over.
        if (!indexFile.isOpen() || error.error != QJsonParseError::NoError
            || index.value(QStringLiteral("sample_rate")).toInt() != kSampleRate
            || QFileInfo(folder.filePath(QLatin1String(kAudioFile))).size() < indexedBytes) {
            setAside(QStringLiteral("its index or audio is broken"));
            index = {};
            pieces = {};
            indexedBytes = 0;
            if (!makeOwnFolder(folder.path()))
                return fail(QStringLiteral("its folder cannot be made"));
        }
    }

    // The audio first: what lies beyond the index (a piece whose index was never written) is cut off.
    QFile audio(folder.filePath(QLatin1String(kAudioFile)));
    if (!audio.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("its audio cannot be opened: ") + audio.errorString());
    audio.setPermissions(kOwnerOnlyFile);
    if (!audio.resize(indexedBytes) || !audio.seek(indexedBytes))
        return fail(QStringLiteral("its audio cannot be written: ") + audio.errorString());
    for (const AudioChunk &chunk : chunks) {
        if (audio.write(chunk.data) != chunk.data.size())
            return fail(QStringLiteral("its audio cannot be written: ") + audio.errorString());
        // A chunk that follows the last piece without a gap, of the same source, lengthens it.
        const QJsonArray last = pieces.isEmpty() ? QJsonArray() : pieces.last().toArray();
        const qint64 chunkMs = chunk.data.size() / kBytesPerMs;
        if (!last.isEmpty() && last.at(1).toString() == sourceName(chunk.source) && last.at(2).isDouble()
            && chunk.timestamp.isValid()
            && qAbs(chunk.timestamp.toMSecsSinceEpoch() - last.at(2).toInteger() - chunkMs) <= kSeamMs) {
            pieces.replace(pieces.size() - 1,
                           QJsonArray{last.at(0).toInteger() + chunk.data.size(), last.at(1),
                                      chunk.timestamp.toMSecsSinceEpoch()});
            continue;
        }
        pieces.append(
            QJsonArray{qint64(chunk.data.size()), sourceName(chunk.source),
                       chunk.timestamp.isValid() ? QJsonValue(chunk.timestamp.toMSecsSinceEpoch()) : QJsonValue()});
    }
    if (!audio.flush() || ::fsync(audio.handle()) != 0)
        return fail(QStringLiteral("its audio cannot be written to the disk"));
    audio.close();

    index.insert(QStringLiteral("meeting_id"), m_meetingId);
    index.insert(QStringLiteral("sample_rate"), kSampleRate);
    index.insert(QStringLiteral("format"), QStringLiteral("s16le mono"));
    // Each piece: [bytes, source, when its last sample was captured (ms since the epoch) or null].
    index.insert(QStringLiteral("pieces"), pieces);
    QSaveFile indexFile(folder.filePath(QLatin1String(kIndexFile)));
    if (!indexFile.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("its index cannot be opened: ") + indexFile.errorString());
    indexFile.setPermissions(kOwnerOnlyFile);
    indexFile.write(QJsonDocument(index).toJson(QJsonDocument::Compact));
    if (!indexFile.commit())
        return fail(QStringLiteral("its index cannot be written: ") + indexFile.errorString());
    return true;
}

std::optional<QList<AudioChunk>> AudioKeep::read()
{
    // A folder without index holds at most a piece whose index was never written.
    if (!exists())
        return QList<AudioChunk>();
    const QDir folder(directory());
    QFile indexFile(folder.filePath(QLatin1String(kIndexFile)));
    if (!indexFile.open(QIODevice::ReadOnly)) {
        setAside(QStringLiteral("its index cannot be opened"));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonObject index = QJsonDocument::fromJson(indexFile.readAll(), &error).object();
    const QJsonValue pieces = index.value(QStringLiteral("pieces"));
    if (error.error != QJsonParseError::NoError || !pieces.isArray()
        || index.value(QStringLiteral("sample_rate")).toInt() != kSampleRate) {
        setAside(QStringLiteral("its index is not one this version reads"));
        return std::nullopt;
    }
    QFile audio(folder.filePath(QLatin1String(kAudioFile)));
    if (!audio.open(QIODevice::ReadOnly)) {
        setAside(QStringLiteral("its audio cannot be opened"));
        return std::nullopt;
    }
    QList<AudioChunk> chunks;
    for (const QJsonValue &value : pieces.toArray()) {
        const QJsonArray piece = value.toArray();
        const qint64 bytes = piece.at(0).toInteger(-1);
        if (bytes <= 0 || bytes % 2 != 0) {
            setAside(QStringLiteral("its index names a piece of no audio"));
            return std::nullopt;
        }
        const QByteArray data = audio.read(bytes);
        if (data.size() != bytes) {
            setAside(QStringLiteral("its audio is shorter than its index says"));
            return std::nullopt;
        }
        // Back in chunks of the capture's size, each timed when its last sample was captured.
        for (qint64 start = 0; start < bytes; start += kChunkBytes) {
            AudioChunk chunk;
            chunk.data = data.mid(start, kChunkBytes);
            chunk.source = sourceNamed(piece.at(1).toString());
            if (piece.at(2).isDouble())
                chunk.timestamp = QDateTime::fromMSecsSinceEpoch(
                    piece.at(2).toInteger() - (bytes - start - chunk.data.size()) / kBytesPerMs, QTimeZone::utc());
            chunks.append(chunk);
        }
    }
    return chunks;
}

void AudioKeep::remove()
{
    QDir(directory()).removeRecursively();
}

void AudioKeep::setAside(const QString &why)
{
    const QString aside =
        directory() + QLatin1String(kSetAsideMark) + QString::number(QDateTime::currentMSecsSinceEpoch());
    const bool moved = QDir().rename(directory(), aside);
    Diagnostics::print(QStringLiteral("⚠️ Audio keep of meeting %1 cannot be read (%2); %3")
                           .arg(m_meetingId, why,
                                moved ? QStringLiteral("set aside as ") + QFileInfo(aside).fileName()
                                      : QStringLiteral("and cannot be set aside")));
}

QList<AudioKeep> AudioKeep::all(const QString &root)
{
    QList<AudioKeep> keeps;
    const QFileInfoList folders =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QFileInfo &folder : folders) {
        if (!folder.fileName().contains(QLatin1String(kSetAsideMark)))
            keeps.append(AudioKeep(root, folder.fileName()));
    }
    return keeps;
}

QString AudioKeep::defaultRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("audio_keep"));
}
