#pragma once

#include "api/previous_meeting_note.h"

#include <QWidget>

class SheetOverlay;

// The sheet of one earlier meeting with the customer: its title, date and meeting type over
// its notes (Markdown), 700 by 600 on the app background. The close button asks for it to be
// closed.
class RelatedMeetingSheet : public QWidget
{
    Q_OBJECT

public:
    RelatedMeetingSheet(const PreviousMeetingNote &note, const QString &dateText, QWidget *parent = nullptr);

    // The sheet over a page, closed (and destroyed) by its close button or Escape. The page
    // keeps the returned overlay to know whether a sheet is open.
    static SheetOverlay *present(const PreviousMeetingNote &note, const QString &dateText, QWidget *page);

    const PreviousMeetingNote &note() const { return m_note; }

Q_SIGNALS:
    void closeRequested();

private:
    QWidget *buildHeader(const QString &dateText);
    QWidget *buildNotes();

    PreviousMeetingNote m_note;
};
