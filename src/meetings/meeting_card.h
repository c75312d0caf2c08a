#pragma once

#include "api/meeting.h"
#include "ui/plain_button.h"

class QVariantAnimation;
class TranscriptFinishingLine;

// One recorded meeting in the meetings list: the application's icon, the title, the date,
// time range and duration, and badges for attendees, notes and transcript. The whole card takes
// the click; its fill turns elevated while the pointer is over it.
class MeetingCard : public PlainButton
{
    Q_OBJECT

public:
    explicit MeetingCard(const Meeting &meeting, QWidget *parent = nullptr);

    const Meeting &meeting() const { return m_meeting; }
    bool isHovered() const { return m_hovered; }
    // A line under the badges saying that the meeting's transcript is still being finished from
    // speech an earlier run kept on disk (hidden at first).
    void setFinishing(bool finishing);

    // "person.2.fill" for Microsoft Teams, "video.fill" for the others.
    static QString platformSymbol(MeetingPlatform platform);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool hovered);
    QWidget *buildDetails();

    Meeting m_meeting;
    bool m_hovered = false;
    qreal m_hoverProgress = 0; // 0 normal fill, 1 elevated
    QVariantAnimation *m_hoverAnimation;
    TranscriptFinishingLine *m_finishing = nullptr;
};
