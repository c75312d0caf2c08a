// A 60-minute outage kept on disk, as a meeting's stream keeps it: 5 s written at a time (what
// outgrows the 2 minutes in memory), the two sides taking turns every 10 s. Prints the keep's size
// on disk, how long a write takes (the slowest and all of them), and how long reading it back at
// the next start takes, 2 minutes at a time as the recovery sends it, with the memory it needs.
#include "bench_report.h"
#include "process_stats.h"
#include "transcription/audio_keep.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

#include <unistd.h>

namespace {

constexpr int kMinutes = 60;
constexpr int kChunkMs = 50;
constexpr int kWriteSeconds = 5;
constexpr qint64 kSliceBytes = 120 * 32'000; // what one stream of the recovery takes

} // namespace

int main()
{
    QTemporaryDir root;
    AudioKeep keep(root.path(), QStringLiteral("bench-meeting"));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const int chunksPerWrite = kWriteSeconds * 1000 / kChunkMs;
    const int writes = kMinutes * 60 / kWriteSeconds;
    double slowest = 0;
    const auto writing = std::chrono::steady_clock::now();
    for (int write = 0; write < writes; ++write) {
        QList<AudioChunk> chunks;
        for (int i = 0; i < chunksPerWrite; ++i) {
            const qint64 endMs = qint64(write * chunksPerWrite + i + 1) * kChunkMs;
            const AudioSource source = (endMs / 10'000) % 2 ? AudioSource::microphone : AudioSource::systemAudio;
            chunks.append(AudioChunk{QByteArray(1600, char(i)), source, start.addMSecs(endMs)});
        }
        const auto before = std::chrono::steady_clock::now();
        if (!keep.append(chunks)) {
            qWarning("the keep refused a write");
            return 1;
        }
        slowest = std::max(slowest, BenchReport::milliseconds(std::chrono::steady_clock::now() - before));
    }
    const double written = BenchReport::milliseconds(std::chrono::steady_clock::now() - writing);
    qint64 onDisk = 0;
    for (const QFileInfo &file : QDir(keep.directory()).entryInfoList(QDir::Files))
        onDisk += file.size();
    const qint64 index = QFileInfo(QDir(keep.directory()).filePath(QStringLiteral("index.jsonl"))).size();

    const double memoryBefore = peakResidentMegabytes(getpid()).value_or(0);
    const auto reading = std::chrono::steady_clock::now();
    std::optional<KeptAudioReader> reader = AudioKeep(root.path(), keep.meetingId()).open();
    qint64 read = 0;
    while (reader && !reader->atEnd()) {
        for (const AudioChunk &chunk : reader->next(kSliceBytes))
            read += chunk.data.size();
    }
    const double readMs = BenchReport::milliseconds(std::chrono::steady_clock::now() - reading);
    const double memoryGrowth = peakResidentMegabytes(getpid()).value_or(0) - memoryBefore;
    if (read != qint64(kMinutes) * 60 * 32'000) {
        qWarning("read back %lld bytes", read);
        return 1;
    }

    BenchReport::row(QStringLiteral("60-min kept outage: size on disk"), double(onDisk) / 1e6, QStringLiteral("MB"));
    BenchReport::row(QStringLiteral("60-min kept outage: index"), double(index) / 1e3, QStringLiteral("KB"));
    BenchReport::row(QStringLiteral("60-min kept outage: slowest 5 s write"), slowest, QStringLiteral("ms"), 2);
    BenchReport::row(QStringLiteral("60-min kept outage: all %1 writes").arg(writes), written, QStringLiteral("ms"), 0);
    BenchReport::row(QStringLiteral("60-min kept outage: read back in 2-min slices"), readMs, QStringLiteral("ms"), 0);
    BenchReport::row(QStringLiteral("60-min kept outage: memory to read it back"), memoryGrowth, QStringLiteral("MB"));
    return 0;
}
