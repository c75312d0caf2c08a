#pragma once

#include "api/meeting.h"

#include <QWidget>

// The notes tab of a meeting's page: the notes as Markdown on a card, or a placeholder while the
// backend has not produced them yet, then the knowledge analysis when there is one.
class MeetingNotesTab : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingNotesTab(const Meeting &meeting, QWidget *parent = nullptr);
};
