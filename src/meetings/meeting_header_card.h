#pragma once

#include "api/meeting.h"

#include <QWidget>

// The header of a meeting's page: its title (at most three lines), then rows for the long date,
// the time range, the meeting application and, when it has one, the meeting type. No duration.
class MeetingHeaderCard : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingHeaderCard(const Meeting &meeting, QWidget *parent = nullptr);

    // "Google Meet", "Zoom", "Microsoft Teams", "Other".
    static QString applicationName(MeetingPlatform platform);

protected:
    void paintEvent(QPaintEvent *event) override;
};
