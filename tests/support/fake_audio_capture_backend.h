#pragma once

#include "platform/audio/audio_capture_backend.h"

#include <QList>
#include <QMap>

#include <memory>
#include <mutex>

// A sound server the tests script: the devices it lists, whether it fails, and the blocks it
// delivers (made by the helpers below: tones, silence, recorded speech, any format).
// deliver() and endStream() call the handlers on the caller's thread. Recorded through itself or
// through clients of its own (clientOf), as several captures record from one real server at once:
// what it delivers goes to every capture started.
class FakeAudioCaptureBackend final : public AudioCaptureBackend
{
public:
    AudioServerSnapshot queryServer() override;
    void start(const AudioCaptureRequest &request, BlockHandler onBlock, EndHandler onEnd) override;
    void stop() override;

    // A capture's own connection to the server.
    static std::shared_ptr<AudioCaptureBackend> clientOf(std::shared_ptr<FakeAudioCaptureBackend> server);

    void setSnapshot(AudioServerSnapshot snapshot);
    // Non-empty: queryServer and start fail with this description.
    void setServerFailure(QString description);
    // Non-empty: only start fails.
    void setStartFailure(QString description);
    void setStopFailure(QString description);

    // Whether a capture runs.
    bool isStarted() const;
    int startCount() const;
    AudioCaptureRequest lastRequest() const;

    // Hands a block to the running captures; false when none runs.
    bool deliver(AudioBlock block);
    // Ends one stream of the running captures as the server would.
    bool endStream(AudioStreamKind stream, const QString &reason);

    // A sine tone (amplitude 0..1 of full scale) in the given format, continuing the phase of
    // earlier calls through `startFrame`.
    static AudioBlock tone(AudioStreamKind stream, AudioBlockFormat format, double frequency, double amplitude,
                           qsizetype frames, qsizetype startFrame = 0);
    static AudioBlock silence(AudioStreamKind stream, AudioBlockFormat format, qsizetype frames);
    // Blocks of `blockFrames` frames cut from a 16-bit or 32-bit float PCM WAV file; empty when it
    // cannot be read.
    static QList<AudioBlock> blocksFromWav(AudioStreamKind stream, const QString &path, qsizetype blockFrames);

private:
    class Client;
    struct Capture
    {
        BlockHandler onBlock;
        EndHandler onEnd;
    };

    // What start and stop do for the client (0: the server's own start and stop).
    void startFor(int client, const AudioCaptureRequest &request, BlockHandler onBlock, EndHandler onEnd);
    void stopFor(int client);

    mutable std::mutex m_mutex;
    AudioServerSnapshot m_snapshot;
    QString m_serverFailure;
    QString m_startFailure;
    QString m_stopFailure;
    AudioCaptureRequest m_request;
    QMap<int, Capture> m_captures; // the started ones, by client
    int m_clients = 0;
    int m_startCount = 0;
};
