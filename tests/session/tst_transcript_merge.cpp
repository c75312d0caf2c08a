// The recovery's merge of lines kept on disk into a meeting's stored transcript: a line's
// identity is exact (its speaker, its capture time to the millisecond, its words), so a line stored
// already is not added again and every other line is, in time order.
#include "session/transcript_merge.h"

#include <QTest>
#include <QTimeZone>

namespace {

// The number after "@" in each row is milliseconds added to this time, and results are turned back
// into that offset with msecsTo.
const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());

// "speaker:text@ms"
TranscriptSegment parsed(const QString &text)
{
    // The speaker ends at the first colon and the words end at the last "@". For
    // "Others:Yes.@1000" the colon is at 6 and "@" at 11, giving speaker "Others", words mid(7, 4)
    // = "Yes." and a time 1000 ms after kStart.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    // Each parse makes a new id, so a row that expects a line to be recognised again relies on
    // speaker, words and time, not on a shared id.
    return TranscriptSegment::finished(QUuid::createUuid(), text.left(colon), text.mid(colon + 1, at - colon - 1),
                                       kStart.addMSecs(text.mid(at + 1).toLongLong()));
}

QList<TranscriptSegment> parsedAll(const QStringList &texts)
{
    QList<TranscriptSegment> lines;
    for (const QString &text : texts)
        lines.append(parsed(text));
    return lines;
}

} // namespace

class TranscriptMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLineIsStoredOnce_data()
    {
        // Each row holds the stored transcript, the lines from disk, the expected merge in order,
        // and how many lines the merge reports as added.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("merged");
        QTest::addColumn<int>("added");
        QTest::newRow("the same line again")
            << QStringList{QStringLiteral("Others:Yes.@1000")} << QStringList{QStringLiteral("Others:Yes.@1000")}
            << QStringList{QStringLiteral("Others:Yes.@1000")} << 0;
        // The stored spelling is kept and nothing is added, so words that differ only in letter
        // case and punctuation count as the same line.
        QTest::newRow("the same line in other case and marks")
            << QStringList{QStringLiteral("Others:We can start Monday.@1000")}
            << QStringList{QStringLiteral("Others:we can start monday@1000")}
            << QStringList{QStringLiteral("Others:We can start Monday.@1000")} << 0;
        // The same speaker and words 1200 ms apart make two lines, so no time window joins them.
        QTest::newRow("\"Yes.\" said again 1.2 s later")
            << QStringList{QStringLiteral("Others:Yes.@1000")} << QStringList{QStringLiteral("Others:Yes.@2200")}
            << QStringList{QStringLiteral("Others:Yes.@1000"), QStringLiteral("Others:Yes.@2200")} << 1;
        QTest::newRow("\"Yes.\" said twice, both kept")
            << QStringList() << QStringList{QStringLiteral("Others:Yes.@1000"), QStringLiteral("Others:Yes.@2200")}
            << QStringList{QStringLiteral("Others:Yes.@1000"), QStringLiteral("Others:Yes.@2200")} << 2;
        QTest::newRow("two parts of a turn 240 ms apart")
            << QStringList{QStringLiteral("Others:How many users do you have?@1000")}
            << QStringList{QStringLiteral("Others:How many users do you have?@1000"),
                           QStringLiteral("Others:Ten.@1240")}
            << QStringList{QStringLiteral("Others:How many users do you have?@1000"),
                           QStringLiteral("Others:Ten.@1240")}
            << 1;
        // A single millisecond of difference is enough for the line to count as new.
        QTest::newRow("a millisecond apart")
            << QStringList{QStringLiteral("You:Thanks.@1000")} << QStringList{QStringLiteral("You:Thanks.@1001")}
            << QStringList{QStringLiteral("You:Thanks.@1000"), QStringLiteral("You:Thanks.@1001")} << 1;
        // Speaker and words each take part in identity: change either one and the line is added
        // beside the stored one at the same time.
        QTest::newRow("the same words and time, the other speaker")
            << QStringList{QStringLiteral("You:Thanks.@1000")} << QStringList{QStringLiteral("Others:Thanks.@1000")}
            << QStringList{QStringLiteral("You:Thanks.@1000"), QStringLiteral("Others:Thanks.@1000")} << 1;
        QTest::newRow("the same time and speaker, other words")
            << QStringList{QStringLiteral("You:Thanks.@1000")} << QStringList{QStringLiteral("You:Great.@1000")}
            << QStringList{QStringLiteral("You:Thanks.@1000"), QStringLiteral("You:Great.@1000")} << 1;
        // Repeats among the new lines are dropped too, so added counts distinct new lines: 1 here,
        // not 2.
        QTest::newRow("a line twice among the new ones")
            << QStringList() << QStringList{QStringLiteral("You:Thanks.@1000"), QStringLiteral("You:Thanks.@1000")}
            << QStringList{QStringLiteral("You:Thanks.@1000")} << 1;
        // The new line lands between the stored ones by time, not at the end.
        QTest::newRow("in time order") << QStringList{QStringLiteral("You:Hello.@1000"),
                                                      QStringLiteral("You:Bye.@9000")}
                                       << QStringList{QStringLiteral("Others:Hi.@2000")}
                                       << QStringList{QStringLiteral("You:Hello.@1000"),
                                                      QStringLiteral("Others:Hi.@2000"),
                                                      QStringLiteral("You:Bye.@9000")}
                                       << 1;
    }
    void aLineIsStoredOnce()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, merged);
        QFETCH(int, added);
        // The printed form speaker:text@ms makes the result comparable with the expected rows,
        // while added is checked on its own.
        const TranscriptMerge::Merged result = TranscriptMerge::merge(parsedAll(stored), parsedAll(lines));
        QStringList texts;
        for (const TranscriptSegment &line : result.transcript)
            texts.append(QStringLiteral("%1:%2@%3").arg(line.speaker, line.text).arg(kStart.msecsTo(line.timestamp)));
        QCOMPARE(texts, merged);
        QCOMPARE(result.added, added);
    }
};

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TranscriptMergeTest)
#include "tst_transcript_merge.moc"
