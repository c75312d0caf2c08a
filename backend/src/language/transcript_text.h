#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One line of a stored transcript.
struct TranscriptLine
{
    QString speaker;
    QString text;
    qint64 timestampMs = 0;

    // The lines of a transcript in its wire form ({"speaker", "text", "timestamp"} items).
    static QList<TranscriptLine> listFromJson(const QJsonArray &items);
};

// A transcript read sentence by sentence, each sentence knowing who said it and whether that
// speaker is on the user's side of the meeting ("You", the user, colleagues) or the customer's.
class TranscriptText
{
public:
    struct Sentence
    {
        int line = 0; // index of its transcript line
        QString speaker;
        bool ours = false;
        QString text;
        QStringList words;
        QStringList terms; // content terms, repeats kept
        bool unpunctuatedLine = false; // its line carries no sentence punctuation (raw speech)
    };

    // ourSpeakers: the names that speak for the user's side, compared without case; "You"
    // always does.
    TranscriptText(QList<TranscriptLine> lines, const QStringList &ourSpeakers);

    const QList<TranscriptLine> &lines() const { return m_lines; }
    const QList<Sentence> &sentences() const { return m_sentences; }
    bool isOurs(int line) const { return m_lineIsOurs.at(line); }
    // Indexes into sentences() of one line's sentences.
    QList<int> sentencesOfLine(int line) const;

    // How often a content term occurs in the whole transcript.
    int termFrequency(const QString &term) const { return m_termFrequency.value(term); }
    int maxTermFrequency() const { return m_maxTermFrequency; }

    // The customer's speakers in order of first appearance.
    QStringList customerSpeakers() const;
    // Words spoken by one side.
    qint64 wordCount(bool ours) const;

private:
    QList<TranscriptLine> m_lines;
    QList<bool> m_lineIsOurs;
    QList<int> m_firstSentenceOfLine; // one more entry than lines: the end
    QList<Sentence> m_sentences;
    QHash<QString, int> m_termFrequency;
    int m_maxTermFrequency = 0;
};
