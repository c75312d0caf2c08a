#pragma once

#include "audio/audio_chunk.h"

#include <QList>
#include <QString>

#include <optional>

// One meeting's speech that could not be sent to the stream, kept on disk until it can be: under
// `root`, a folder named after the meeting (0700) holding audio.pcm, the pieces one after the
// other in the stream's format (16 kHz mono 16-bit little-endian), and index.json naming the
// meeting, the sample rate and each piece (its bytes, its source, when it was captured) (both
// 0600). The audio is written and flushed first, the index after it in one atomic replace: a
// crash while writing loses at most the piece being written (audio beyond the index is
// ignored) and never leaves a broken index. Not thread-safe: one owner at a time.
class AudioKeep
{
public:
    static constexpr int kSampleRate = 16'000;

    AudioKeep(QString root, QString meetingId);

    const QString &meetingId() const { return m_meetingId; }
    QString directory() const;
    bool exists() const;

    // Adds the chunks after what is kept. False, with a line, when they could not be written.
    bool append(const QList<AudioChunk> &chunks);
    // Everything kept, oldest first (empty when nothing is). A keep that cannot be read (index
    // unreadable or naming more audio than the file holds) is set aside with a line, and none is
    // returned.
    std::optional<QList<AudioChunk>> read();
    // Forgets the keep (its audio has been transcribed).
    void remove();

    // The keeps under root, oldest folder first (set-aside ones are not).
    static QList<AudioKeep> all(const QString &root);
    // Where the app keeps them: "audio_keep" in its data folder.
    static QString defaultRoot();

private:
    void setAside(const QString &why);

    QString m_root;
    QString m_meetingId;
};
