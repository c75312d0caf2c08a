// The audio kept on disk for the next start: what is written comes back in order with its source
// and capture times, a slice at a time, only its owner may read it, its index is only appended to,
// it holds at most its bound, keeps come back in the order they were made, and a keep that a crash
// or the disk has broken is set aside with a line, the part that can be read kept, instead of read
// wrong; what is set aside goes after a while. The stream writes to it what outgrows its outage
// buffer, 5 s at a time, and what it has not recognised when it closes.
#include "support/diagnostic_capture.h"
#include "support/kept_audio.h"
#include "transcription/audio_keep.h"
#include "transcription/stream_audio_keep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>
#include <utime.h>

namespace {

const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());

// 50 ms of audio whose samples all hold `value`, captured (its last sample) at `endMs` after kStart.
AudioChunk chunk(AudioSource source, qint64 endMs, char value)
{
    return AudioChunk{QByteArray(1600, value), source, kStart.addMSecs(endMs)};
}

QFile::Permissions permissionsOf(const QString &path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

class AudioKeepTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whatIsWrittenComesBackInOrderForItsOwnerOnly()
    {
        QTemporaryDir root;
        const QString keepRoot = root.filePath(QStringLiteral("keep"));
        AudioKeep keep(keepRoot, QStringLiteral("meeting-1"));
        QVERIFY(!keep.exists());
        const std::optional<QList<AudioChunk>> none = readKeptAudio(keep);
        QVERIFY(none && none->isEmpty());
        // Two runs of the microphone's voice with a gap, then the other side, in two writes.
        const QList<AudioChunk> written{chunk(AudioSource::microphone, 50, 1), chunk(AudioSource::microphone, 100, 2),
                                        chunk(AudioSource::microphone, 400, 3), chunk(AudioSource::systemAudio, 450, 4),
                                        chunk(AudioSource::systemAudio, 500, 5)};
        QVERIFY(keep.append(written.mid(0, 2)));
        QVERIFY(keep.append(written.mid(2)));
        QVERIFY(keep.exists());

        const std::optional<QList<AudioChunk>> read = readKeptAudio(AudioKeep(keepRoot, QStringLiteral("meeting-1")));
        QVERIFY(read);
        QCOMPARE(read->size(), written.size());
        for (qsizetype i = 0; i < written.size(); ++i) {
            QCOMPARE(read->at(i).data, written.at(i).data);
            QCOMPARE(read->at(i).source, written.at(i).source);
            QCOMPARE(read->at(i).timestamp, written.at(i).timestamp);
        }
        // A user's speech: only its owner may list, read or write it.
        QCOMPARE(QFileInfo(keepRoot).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(permissionsOf(keep.directory()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &file : {QStringLiteral("audio.pcm"), QStringLiteral("index.jsonl")})
            QCOMPARE(permissionsOf(QDir(keep.directory()).filePath(file)), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(AudioKeep::all(keepRoot).size(), 1);

        keep.remove();
        QVERIFY(!keep.exists());
        QVERIFY(AudioKeep::all(keepRoot).isEmpty());
    }

    // Read back a slice at a time: no slice holds more than asked for, and together they are all
    // that was written, in order.
    void readsASliceAtATime()
    {
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QList<AudioChunk> written;
        for (int i = 0; i < 25; ++i)
            written.append(
                chunk(i % 7 < 4 ? AudioSource::microphone : AudioSource::systemAudio, 50 * (i + 1), char(i)));
        for (qsizetype i = 0; i < written.size(); i += 10)
            QVERIFY(keep.append(written.mid(i, 10)));
        std::optional<KeptAudioReader> reader = keep.open();
        QVERIFY(reader);
        QCOMPARE(reader->totalBytes(), qint64(25 * 1600));
        QList<AudioChunk> read;
        while (!reader->atEnd()) {
            const QList<AudioChunk> slice = reader->next(4 * 1600);
            QVERIFY(!slice.isEmpty() && slice.size() <= 4);
            read.append(slice);
        }
        QVERIFY(!reader->failed());
        QCOMPARE(read.size(), written.size());
        for (qsizetype i = 0; i < written.size(); ++i) {
            QCOMPARE(read.at(i).data, written.at(i).data);
            QCOMPARE(read.at(i).source, written.at(i).source);
            QCOMPARE(read.at(i).timestamp, written.at(i).timestamp);
        }
    }

    // Each write adds to the index; what was written before stays as it was, in the same file.
    void theIndexIsOnlyAddedTo()
    {
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QVERIFY(keep.append({chunk(AudioSource::microphone, 50, 1)}));
        const QString path = QDir(keep.directory()).filePath(QStringLiteral("index.jsonl"));
        QFile index(path);
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray before = index.readAll();
        index.close();
        const auto inode = [&path] {
            struct stat info = {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        const ino_t first = inode();
        QVERIFY(first != 0);
        QVERIFY(keep.append({chunk(AudioSource::systemAudio, 400, 2)}));
        QCOMPARE(inode(), first);
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray after = index.readAll();
        QVERIFY2(after.startsWith(before) && after.size() > before.size(), after.constData());
    }

    // A crash after the audio was written but before its index line, or while that line was
    // written: that piece is not read, and the next write goes on from what the index names.
    void aPieceWithoutIndexIsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("indexTail");
        QTest::newRow("no line") << QByteArray();
        QTest::newRow("a line cut short") << QByteArray("[1000,\"micro");
    }
    void aPieceWithoutIndexIsLeftOut()
    {
        QFETCH(QByteArray, indexTail);
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QVERIFY(keep.append({chunk(AudioSource::microphone, 50, 1)}));
        QFile audio(QDir(keep.directory()).filePath(QStringLiteral("audio.pcm")));
        QVERIFY(audio.open(QIODevice::Append));
        audio.write(QByteArray(1000, 9)); // half a piece, never indexed
        audio.close();
        QFile index(QDir(keep.directory()).filePath(QStringLiteral("index.jsonl")));
        QVERIFY(index.open(QIODevice::Append));
        index.write(indexTail);
        index.close();
        QCOMPARE(readKeptAudio(keep)->size(), 1);
        DiagnosticCapture diagnostics;
        QVERIFY(keep.append({chunk(AudioSource::systemAudio, 90, 2)}));
        const std::optional<QList<AudioChunk>> read = readKeptAudio(keep);
        QVERIFY(read);
        QCOMPARE(read->size(), 2);
        QCOMPARE(read->at(1).data, QByteArray(1600, 2));
        QVERIFY(diagnostics.lines().isEmpty());
    }

    // A keep takes audio up to its bound and no more: what comes after is not kept, with one line.
    void aFullKeepTakesNoMore()
    {
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"), 3 * 1600);
        DiagnosticCapture diagnostics;
        QVERIFY(keep.append({chunk(AudioSource::microphone, 50, 1), chunk(AudioSource::microphone, 100, 2)}));
        QVERIFY(!keep.append({chunk(AudioSource::microphone, 150, 3), chunk(AudioSource::microphone, 200, 4)}));
        QVERIFY(!keep.append({chunk(AudioSource::microphone, 250, 5)}));
        QCOMPARE(diagnostics.lines().size(), 1);
        QVERIFY2(diagnostics.lines().first().contains(QStringLiteral("holds the most it may")),
                 qPrintable(diagnostics.lines().first()));
        const std::optional<QList<AudioChunk>> read = readKeptAudio(keep);
        QVERIFY(read);
        QCOMPARE(read->size(), 3);
        QCOMPARE(read->last().data, QByteArray(1600, 3));
        QVERIFY(AudioKeep::kMaxBytes >= qint64(3) * 3600 * 32'000);
    }

    // What outgrows the stream's outage buffer goes to the keep once there are 5 s of it (any at
    // the end), said once; what the stream has not recognised goes after it, and from then on the
    // keep holds what later turns would carry. What a full keep cannot take comes back as dropped.
    void theStreamWritesWhatItCannotSendOrHasNotRecognised()
    {
        QTemporaryDir root;
        const qsizetype second = PendingAudioBuffer::kBytesPerSecond;
        auto keep = std::make_shared<AudioKeep>(root.path(), QStringLiteral("meeting-1"), 9 * second);
        StreamAudioKeep stream(keep);
        PendingAudioBuffer pending(std::chrono::seconds(1));
        pending.setOverflows(true);
        DiagnosticCapture diagnostics;
        const auto speak = [&pending, second](int seconds, char value) {
            for (int i = 0; i < seconds; ++i)
                pending.append(AudioChunk{QByteArray(second, value), AudioSource::systemAudio, kStart.addSecs(i)});
        };
        const auto keptSeconds = [&keep, second] {
            qsizetype bytes = 0;
            for (const AudioChunk &kept : readKeptAudio(*keep).value_or(QList<AudioChunk>()))
                bytes += kept.data.size();
            return bytes / second;
        };
        speak(5, 1); // 4 s beyond the buffer
        QCOMPARE(stream.spillOverflow(pending, false), 0);
        QVERIFY(!keep->exists());
        speak(1, 2); // 5 s beyond it
        QCOMPARE(stream.spillOverflow(pending, false), 0);
        speak(2, 3);
        QCOMPARE(stream.spillOverflow(pending, true), 0);
        QCOMPARE(keptSeconds(), 7);
        QCOMPARE(diagnostics.lines().size(), 1); // said once
        QVERIFY(!stream.holdsUnrecognised());

        QCOMPARE(stream.keepUnrecognised({AudioChunk{QByteArray(second, 4), AudioSource::microphone, kStart}}), 0);
        QVERIFY(stream.holdsUnrecognised());
        QCOMPARE(keptSeconds(), 8);
        QCOMPARE(stream.keepPending(pending), 0); // the buffer's last second
        QCOMPARE(keptSeconds(), 9);
        speak(2, 5);
        QCOMPARE(stream.keepPending(pending), second); // full
        QCOMPARE(keptSeconds(), 9);

        StreamAudioKeep none;
        speak(1, 6);
        QCOMPARE(none.keepPending(pending), 0);
        QVERIFY(!pending.isEmpty()); // nothing is written without a keep
    }

    // The keep made first comes first, however its folder's time was changed since (a later
    // write to it, a copy, a backup tool).
    void keepsComeInTheOrderTheyWereMade()
    {
        QTemporaryDir root;
        AudioKeep first(root.path(), QStringLiteral("meeting-b"));
        QVERIFY(first.append({chunk(AudioSource::microphone, 50, 1)}));
        // The second is made on a later millisecond.
        const qint64 made = QDateTime::currentMSecsSinceEpoch();
        QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > made);
        AudioKeep second(root.path(), QStringLiteral("meeting-a"));
        QVERIFY(second.append({chunk(AudioSource::microphone, 50, 2)}));
        QVERIFY(first.append({chunk(AudioSource::microphone, 100, 3)}));
        // The first keep's folder now looks the newer of the two.
        const qint64 later = QDateTime::currentSecsSinceEpoch() + 60;
        const utimbuf times{later, later};
        QCOMPARE(::utime(QFile::encodeName(first.directory()).constData(), &times), 0);

        QStringList order;
        for (const AudioKeep &keep : AudioKeep::all(root.path()))
            order.append(keep.meetingId());
        QCOMPARE(order, (QStringList{QStringLiteral("meeting-b"), QStringLiteral("meeting-a")}));
    }

    void anUnreadableKeepIsSetAside_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("written");    // found by a write rather than by the next start's read
        QTest::addColumn<qint64>("readable"); // bytes of it that can be read, kept afresh
        for (const bool written : {false, true}) {
            const char *by = written ? ", then written to" : ", then read";
            QTest::addRow("index not JSON%s", by)
                << QStringLiteral("index.jsonl") << QByteArray("{\"pieces\": [[16") << written << qint64(0);
            QTest::addRow("index of another rate%s", by)
                << QStringLiteral("index.jsonl") << QByteArray("{\"sample_rate\":48000}\n[1600,\"microphone\",1]\n")
                << written << qint64(0);
            QTest::addRow("audio cut short%s", by)
                << QStringLiteral("audio.pcm") << QByteArray(2000, 1) << written << qint64(2000);
        }
        QTest::newRow("index naming no audio, then read")
            << QStringLiteral("index.jsonl") << QByteArray("{\"sample_rate\":16000}\n[-4,\"microphone\",1]\n") << false
            << qint64(0);
        QTest::newRow("a broken line amid the index, then read")
            << QStringLiteral("index.jsonl")
            << QByteArray("{\"sample_rate\":16000}\n[1600,\"microphone\",1]\n[16\n[1600,\"microphone\",2]\n") << false
            << qint64(1600);
    }
    void anUnreadableKeepIsSetAside()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(bool, written);
        QFETCH(qint64, readable);
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QVERIFY(keep.append({chunk(AudioSource::microphone, 50, 1), chunk(AudioSource::systemAudio, 100, 2)}));
        QFile broken(QDir(keep.directory()).filePath(file));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(contents);
        broken.close();

        DiagnosticCapture diagnostics;
        std::optional<QList<AudioChunk>> read;
        if (written)
            QVERIFY(keep.append({chunk(AudioSource::microphone, 900, 7)}));
        else
            read = readKeptAudio(keep);
        QCOMPARE(diagnostics.lines().size(), 1);
        QVERIFY2(diagnostics.lines().first().contains(QStringLiteral("set aside as meeting-1.unreadable-")),
                 qPrintable(diagnostics.lines().first()));
        QCOMPARE(diagnostics.lines().first().contains(QStringLiteral("can be read kept")), readable > 0);
        // Kept whole for whoever looks, never read again nor written over; what of it can be read
        // is kept afresh, and a write goes on from there.
        const bool fresh = written || readable > 0;
        QCOMPARE(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), fresh ? 2 : 1);
        QCOMPARE(AudioKeep::all(root.path()).size(), fresh ? 1 : 0);
        if (!written)
            QCOMPARE(read.has_value(), readable > 0);
        if (fresh) {
            read = readKeptAudio(keep);
            QVERIFY(read);
            QByteArray audio;
            for (const AudioChunk &chunk : std::as_const(*read))
                audio += chunk.data;
            QCOMPARE(audio.size(), readable + (written ? 1600 : 0));
            QVERIFY(audio.startsWith(QByteArray(qsizetype(readable), 1)));
            if (written)
                QVERIFY(audio.endsWith(QByteArray(1600, 7)));
        }
    }

    // A keep whose audio was cut to two thirds (a full disk, a crash of the file system): the two
    // thirds are kept, with their sources and times, and the whole is set aside.
    void theReadablePartOfACutKeepIsKept()
    {
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QList<AudioChunk> written;
        for (int i = 0; i < 30; ++i)
            written.append(chunk(i < 15 ? AudioSource::systemAudio : AudioSource::microphone, 50 * (i + 1), char(i)));
        QVERIFY(keep.append(written.mid(0, 15)));
        QVERIFY(keep.append(written.mid(15)));
        QVERIFY(QFile::resize(QDir(keep.directory()).filePath(QStringLiteral("audio.pcm")), 20 * 1600));

        DiagnosticCapture diagnostics;
        const std::optional<QList<AudioChunk>> read =
            readKeptAudio(AudioKeep(root.path(), QStringLiteral("meeting-1")));
        QVERIFY(read);
        QCOMPARE(read->size(), 20);
        for (qsizetype i = 0; i < read->size(); ++i) {
            QCOMPARE(read->at(i).data, written.at(i).data);
            QCOMPARE(read->at(i).source, written.at(i).source);
            QCOMPARE(read->at(i).timestamp, written.at(i).timestamp);
        }
        QCOMPARE(diagnostics.lines().size(), 1);
        const QStringList aside = QDir(root.path()).entryList({QStringLiteral("meeting-1.unreadable-*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(QDir(root.path()).filePath(aside.first() + QStringLiteral("/audio.pcm"))).size(), 20 * 1600);
    }

    // Only the audio of a broken keep is set aside: a file written beside it (the lines said) stays
    // under the meeting's folder, whether part of the audio can be read or none.
    void whatIsWrittenBesideABrokenKeepStaysWithIt_data()
    {
        QTest::addColumn<qint64>("audioLeft");
        QTest::addColumn<qsizetype>("chunksRead");
        QTest::newRow("audio cut to two thirds") << qint64(20 * 1600) << qsizetype(20);
        QTest::newRow("audio gone") << qint64(0) << qsizetype(0);
    }

    void whatIsWrittenBesideABrokenKeepStaysWithIt()
    {
        QFETCH(qint64, audioLeft);
        QFETCH(qsizetype, chunksRead);
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QList<AudioChunk> written;
        for (int i = 0; i < 30; ++i)
            written.append(chunk(AudioSource::systemAudio, 50 * (i + 1), char(i)));
        QVERIFY(keep.append(written));
        const QByteArray lines = "{\"speaker\":\"Others\",\"text\":\"Send the proposal by Friday.\"}\n";
        QFile beside(QDir(keep.directory()).filePath(QStringLiteral("transcript.jsonl")));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.write(lines);
        beside.close();
        QVERIFY(QFile::resize(QDir(keep.directory()).filePath(QStringLiteral("audio.pcm")), audioLeft));

        DiagnosticCapture diagnostics;
        const std::optional<QList<AudioChunk>> read =
            readKeptAudio(AudioKeep(root.path(), QStringLiteral("meeting-1")));
        QCOMPARE(read ? read->size() : 0, chunksRead);
        QFile kept(QDir(keep.directory()).filePath(QStringLiteral("transcript.jsonl")));
        QVERIFY2(kept.open(QIODevice::ReadOnly), "the lines went with the audio set aside");
        QCOMPARE(kept.readAll(), lines);
        QCOMPARE(AudioKeep::all(root.path()).size(), 1);
    }

    // A keep an earlier version wrote (one index.json, replaced whole at each write) is read, and
    // its index is written in the lines of this version at its next write.
    void anEarlierVersionsKeepIsRead()
    {
        QTemporaryDir root;
        const QDir folder(QDir(root.path()).filePath(QStringLiteral("meeting-1")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QFile audio(folder.filePath(QStringLiteral("audio.pcm")));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write(QByteArray(3200, 1) + QByteArray(1600, 2));
        audio.close();
        QFile index(folder.filePath(QStringLiteral("index.json")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        const QByteArray captured = QByteArray::number(kStart.addMSecs(100).toMSecsSinceEpoch());
        index.write(QByteArray(R"({"meeting_id":"meeting-1","sample_rate":16000,"format":"s16le mono","pieces":)")
                    + QByteArray(R"([[3200,"microphone",)") + captured + QByteArray(R"(],[1600,"system_audio",null]]})"));
        index.close();

        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QVERIFY(keep.exists());
        const std::optional<QList<AudioChunk>> read = readKeptAudio(keep);
        QVERIFY(read);
        QCOMPARE(read->size(), 3);
        QCOMPARE(read->at(1).timestamp, kStart.addMSecs(100));
        QCOMPARE(read->at(2).source, AudioSource::systemAudio);
        QVERIFY(keep.append({chunk(AudioSource::microphone, 900, 7)}));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("index.json"))));
        QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("index.jsonl"))));
        QCOMPARE(readKeptAudio(keep)->size(), 4);
    }

    // What was set aside is removed at a start more than 30 days later; newer ones stay.
    void setAsideKeepsGoAfterThirtyDays()
    {
        QTemporaryDir root;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 day = 24 * 3600 * 1000;
        const QString old = QStringLiteral("meeting-1.unreadable-%1").arg(now - 31 * day);
        const QString recent = QStringLiteral("meeting-2.unreadable-%1").arg(now - 29 * day);
        for (const QString &name : {old, recent}) {
            QVERIFY(QDir(root.path()).mkpath(name));
            QFile audio(QDir(root.path()).filePath(name + QStringLiteral("/audio.pcm")));
            QVERIFY(audio.open(QIODevice::WriteOnly));
        }
        DiagnosticCapture diagnostics;
        QVERIFY(AudioKeep::all(root.path()).isEmpty());
        QCOMPARE(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{recent});
        QCOMPARE(diagnostics.lines().size(), 1);
        QVERIFY2(diagnostics.lines().first().contains(old), qPrintable(diagnostics.lines().first()));
    }
};

QTEST_GUILESS_MAIN(AudioKeepTest)
#include "tst_audio_keep.moc"
