// The audio kept on disk for the next start: what is written comes back in order with its source
// and capture times, only its owner may read it, and a keep that a crash or the disk has broken is
// set aside with a line instead of read wrong.
#include "support/diagnostic_capture.h"
#include "transcription/audio_keep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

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
        const std::optional<QList<AudioChunk>> none = keep.read();
        QVERIFY(none && none->isEmpty());
        // Two runs of the microphone's voice with a gap, then the other side, in two writes.
        const QList<AudioChunk> written{chunk(AudioSource::microphone, 50, 1), chunk(AudioSource::microphone, 100, 2),
                                        chunk(AudioSource::microphone, 400, 3), chunk(AudioSource::systemAudio, 450, 4),
                                        chunk(AudioSource::systemAudio, 500, 5)};
        QVERIFY(keep.append(written.mid(0, 2)));
        QVERIFY(keep.append(written.mid(2)));
        QVERIFY(keep.exists());

        const std::optional<QList<AudioChunk>> read = AudioKeep(keepRoot, QStringLiteral("meeting-1")).read();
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
        for (const QString &file : {QStringLiteral("audio.pcm"), QStringLiteral("index.json")})
            QCOMPARE(permissionsOf(QDir(keep.directory()).filePath(file)), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(AudioKeep::all(keepRoot).size(), 1);

        keep.remove();
        QVERIFY(!keep.exists());
        QVERIFY(AudioKeep::all(keepRoot).isEmpty());
    }

    // A crash after the audio was written but before its index: that piece is not read, and the
    // next write goes on from what the index names.
    void aPieceWithoutIndexIsLeftOut()
    {
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QVERIFY(keep.append({chunk(AudioSource::microphone, 50, 1)}));
        QFile audio(QDir(keep.directory()).filePath(QStringLiteral("audio.pcm")));
        QVERIFY(audio.open(QIODevice::Append));
        audio.write(QByteArray(1000, 9)); // half a piece, never indexed
        audio.close();
        QCOMPARE(keep.read()->size(), 1);
        QVERIFY(keep.append({chunk(AudioSource::systemAudio, 90, 2)}));
        const std::optional<QList<AudioChunk>> read = keep.read();
        QVERIFY(read);
        QCOMPARE(read->size(), 2);
        QCOMPARE(read->at(1).data, QByteArray(1600, 2));
    }

    void anUnreadableKeepIsSetAside_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("written"); // found by a write rather than by the next start's read
        for (const bool written : {false, true}) {
            const char *by = written ? ", then written to" : ", then read";
            QTest::addRow("index not JSON%s", by)
                << QStringLiteral("index.json") << QByteArray("{\"pieces\": [[16") << written;
            QTest::addRow("index of another rate%s", by)
                << QStringLiteral("index.json")
                << QByteArray(R"({"sample_rate":48000,"pieces":[[1600,"microphone",1]]})") << written;
            QTest::addRow("audio cut short%s", by) << QStringLiteral("audio.pcm") << QByteArray(2000, 1) << written;
        }
        QTest::newRow("index naming no audio, then read")
            << QStringLiteral("index.json") << QByteArray(R"({"sample_rate":16000,"pieces":[[-4,"microphone",1]]})")
            << false;
    }
    void anUnreadableKeepIsSetAside()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(bool, written);
        QTemporaryDir root;
        AudioKeep keep(root.path(), QStringLiteral("meeting-1"));
        QVERIFY(keep.append({chunk(AudioSource::microphone, 50, 1), chunk(AudioSource::systemAudio, 100, 2)}));
        QFile broken(QDir(keep.directory()).filePath(file));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(contents);
        broken.close();

        DiagnosticCapture diagnostics;
        if (written)
            QVERIFY(keep.append({chunk(AudioSource::microphone, 900, 7)}));
        else
            QVERIFY(!keep.read());
        QCOMPARE(diagnostics.lines().size(), 1);
        QVERIFY2(diagnostics.lines().first().contains(QStringLiteral("set aside as meeting-1.unreadable-")),
                 qPrintable(diagnostics.lines().first()));
        // Kept for whoever looks, never read again nor written over; a write starts a keep afresh.
        QCOMPARE(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), written ? 2 : 1);
        QCOMPARE(AudioKeep::all(root.path()).size(), written ? 1 : 0);
        if (written) {
            const std::optional<QList<AudioChunk>> fresh = keep.read();
            QVERIFY(fresh);
            QCOMPARE(fresh->size(), 1);
            QCOMPARE(fresh->first().data, QByteArray(1600, 7));
        }
    }
};

QTEST_GUILESS_MAIN(AudioKeepTest)
#include "tst_audio_keep.moc"
