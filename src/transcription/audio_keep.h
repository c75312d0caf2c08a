#pragma once

#include "audio/audio_chunk.h"
#include "transcription/kept_audio_reader.h"
#include "transcription/pending_audio_buffer.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// One meeting's speech that could not be sent to the stream, kept on disk until it can be: under
// `root`, a folder named after the meeting (0700) holding audio.pcm, the pieces one after the
// other in the stream's format (16 kHz mono 16-bit little-endian), and index.jsonl, a line naming
// the meeting, the sample rate and when the keep was made, then a line for each piece (its bytes,
// its source, when its last sample was captured) (both 0600). Each write adds the audio, flushed
// to the disk, then the lines of its pieces: the index is only ever appended to, and a crash
// while writing loses at most the pieces being written (audio beyond the index and a last line
// cut short are ignored). A keep holds at most `maxBytes` of audio; what comes beyond is not
// kept. A keep that cannot be read whole is set aside, and what of it can be read is kept afresh.
// Not thread-safe: one owner at a time.
class AudioKeep
{
public:
    static constexpr int kSampleRate = 16'000;
    // Three hours of audio (346 MB), as long as a stream's session may last.
    static constexpr qint64 kMaxBytes = 3 * 3600 * PendingAudioBuffer::kBytesPerSecond;
    // A keep set aside is removed this long after, at a later start.
    static constexpr std::chrono::hours kSetAsideLifetime{30 * 24};

    AudioKeep(QString root, QString meetingId, qint64 maxBytes = kMaxBytes);

    const QString &meetingId() const { return m_meetingId; }
    QString directory() const;
    bool exists() const;

    // Adds the chunks after what is kept. False, with a line, when not all of them could be
    // written (the keep is full, or the disk refused).
    bool append(const QList<AudioChunk> &chunks);
    // Opens what is kept for reading, oldest first (nothing when there is no keep). A keep that
    // cannot be read whole (an index that is not this format's, audio shorter than its index says)
    // is set aside with a line, and the part of it that can be read is kept afresh and opened;
    // none when no part can be read.
    std::optional<KeptAudioReader> open();
    // Forgets the keep (its audio has been transcribed).
    void remove();
    // Forgets the audio alone: what else is kept beside it (the lines recognised from it) stays.
    void removeAudio();

    // The keeps under root, the one made first first (set-aside ones are not); removes those set
    // aside more than kSetAsideLifetime ago.
    static QList<AudioKeep> all(const QString &root);
    // Where the app keeps them: "audio_keep" in its data folder.
    static QString defaultRoot();
    // Whether a meeting's identifier can name its keep's folder: a plain name, not a path.
    static bool namesAFolder(const QString &meetingId);
    // Makes a folder of the keeps (or makes it its owner's alone again): only its owner may enter.
    static bool makeOwnFolder(const QString &path);

private:
    struct Index;

    // What the files hold, as far as it can be read.
    Index load() const;
    // Writes the index afresh, in one atomic replace: its header, then these pieces.
    bool startIndex(qint64 createdMs, const QList<KeptPiece> &pieces);
    // Reads the keep; one that cannot be read whole is salvaged, then read again. False when it
    // was set aside and nothing of it could be kept.
    bool settle(Index &index);
    // Sets the keep aside as it is, with a line, and keeps what of it can be read afresh. True
    // when something was kept.
    bool salvage(const Index &index);
    void bringBackWhatIsNotAudio(const QString &aside) const;
    void forget();
    qint64 createdMs() const;

    QString m_root;
    QString m_meetingId;
    qint64 m_maxBytes;
    // What this keep knows it wrote, to check that nobody else changed the files meanwhile.
    std::optional<qint64> m_indexedBytes;
    qint64 m_indexFileBytes = 0;
    bool m_toldFull = false;
};
