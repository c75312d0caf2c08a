#pragma once

#include "api/meeting.h"

#include <QWidget>

// The transcript tab of a meeting's page: one row per stored line in the stored order, or a
// placeholder when there is no transcript.
class MeetingTranscriptTab : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingTranscriptTab(const Meeting &meeting, QWidget *parent = nullptr);
};
