#pragma once

#include "api/previous_meeting_note.h"
#include "ui/outlined_card_button.h"

// One earlier meeting with the customer in a related-meetings list: its title (at most two
// lines), its date and, when it has one, its meeting type, on a card with a faint outline.
class RelatedMeetingRow : public OutlinedCardButton
{
    Q_OBJECT

public:
    RelatedMeetingRow(const PreviousMeetingNote &note, const QString &dateText, QWidget *parent = nullptr);

    const PreviousMeetingNote &note() const { return m_note; }

private:
    PreviousMeetingNote m_note;
};
