#pragma once

#include "audio/audio_chunk.h"

#include <QList>
#include <QString>

#include <optional>

// A stretch of one source's audio in a keep's audio file.
struct KeptPiece
{
    qint64 offset = 0; // where it begins in the file
    qint64 bytes = 0;
    AudioSource source = AudioSource::mixed;
    std::optional<qint64> lastCaptureMs; // when its last sample was captured, ms since the epoch
};

// Reads the audio of a keep back in order a slice at a time, so that an hour kept is never all in
// memory: in chunks of the capture's size (50 ms), each with its source and timed when its last
// sample was captured. Opens the file for each slice; copies share nothing.
class KeptAudioReader
{
public:
    KeptAudioReader(QString audioPath, QList<KeptPiece> pieces);

    qint64 totalBytes() const { return m_totalBytes; }
    bool atEnd() const { return m_piece >= m_pieces.size(); }
    // True once a slice came short of what the pieces name (the file changed under the reader);
    // the reader is at its end then.
    bool failed() const { return m_failed; }
    // The next chunks, at most `maxBytes` of them (at least one); none at the end.
    QList<AudioChunk> next(qint64 maxBytes);

private:
    QString m_audioPath;
    QList<KeptPiece> m_pieces;
    qint64 m_totalBytes = 0;
    qsizetype m_piece = 0; // the piece read next
    qint64 m_inPiece = 0;  // how much of it is read already
    bool m_failed = false;
};
