#pragma once

#include "api/transcript_item.h"

#include <QWidget>

// One line of a meeting's transcript: an avatar, the speaker, the time and the text (selectable),
// on a tinted card. The user's lines are tinted in the accent colour, everyone else's in blue.
class TranscriptRow : public QWidget
{
    Q_OBJECT

public:
    explicit TranscriptRow(const TranscriptItem &item, QWidget *parent = nullptr);

    // The app writes the user's lines as "You" and everyone else's as "Others": a line is the
    // user's exactly when its speaker is "You".
    static bool isUserSpeaker(const QString &speaker);

    bool isUserLine() const { return m_isUserLine; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isUserLine;
};
