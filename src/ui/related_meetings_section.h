#pragma once

#include "api/previous_meeting_note.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The "Related Meetings" section of a detail page's side panel: a header that opens and closes
// the list (it starts open), then, while open, a progress indicator while the page loads the
// list, the rows of the earlier meetings, or a text when there are none. Pressing a row asks the
// page to show that meeting (RelatedMeetingSheet).
//
//     RelatedMeetingsSection::Options options;
//     options.formatDate = [](const QDateTime &start) { return DateText::mediumDate(start); };
//     auto *section = new RelatedMeetingsSection(options);
//     section->setMeetings(notes);
//     connect(section, &RelatedMeetingsSection::meetingSelected, page, &Page::showRelatedMeeting);
class RelatedMeetingsSection : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // The date shown in each row.
        std::function<QString(const QDateTime &start)> formatDate;
        // Shown under an open header when there are no meetings and none are loading; none when empty.
        QString emptyText;
        // The whole header row takes the click; otherwise only its title and its chevron.
        bool wholeHeaderClickable = true;
    };

    explicit RelatedMeetingsSection(Options options, QWidget *parent = nullptr);

    const QList<PreviousMeetingNote> &meetings() const { return m_meetings; }
    void setMeetings(QList<PreviousMeetingNote> meetings);
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool isLoading);
    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void meetingSelected(const PreviousMeetingNote &note);
    void expandedChanged(bool expanded);

private:
    void rebuildBody();

    Options m_options;
    QList<PreviousMeetingNote> m_meetings;
    bool m_isLoading = false;
    bool m_isExpanded = true;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
};
