#pragma once

#include "home/add_meeting_form.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class HomeViewModel;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ScrollArea;
class QTimeEdit;
class QVBoxLayout;
class Surface;

// The sheet that adds a meeting to the calendar by hand: title, description, start and end,
// attendees. "Add Meeting" sends it through the home screen's calendar client; on success the
// sheet closes and the home screen reloads, on failure the sheet stays with the error. While an
// addition is in flight nothing in the sheet takes input and neither "Cancel" nor Escape closes it.
//
// The sheet keeps what is typed; the state the home screen sees (sending, error, open) lives in
// the home view model. Closing clears the view model's showingAddMeetingSheet, and the home
// screen removes the sheet.
class AddMeetingView : public QWidget
{
    Q_OBJECT

public:
    // Its size where the window has room for it (a sheet never exceeds the window: the content
    // scrolls inside it).
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 700;
    // Attendee rows come and go over this time, easing in and out.
    static constexpr int kAttendeeRowMilliseconds = 200;

    // Starts at `now`; the view model is not owned.
    AddMeetingView(HomeViewModel *viewModel, const QDateTime &now, QWidget *parent = nullptr);

    const AddMeetingForm &form() const { return m_form; }

    // "Add Meeting": checks the times, then sends, closes and reloads; never throws. What follows
    // the sending happens also when the sheet has gone meanwhile.
    QCoro::Task<void> addMeeting();
    // "Add Attendee": a new row at the end, with the keyboard in its "Name" field.
    void addAttendee();
    // A row's remove button, enabled while another row remains.
    void removeAttendee(const QUuid &id);
    // "Cancel" and Escape: close unless an addition is in flight.
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildHeader();
    QWidget *buildDetailsCard();
    QWidget *buildDateTimeGroup(const QString &caption, bool isStart);
    QWidget *buildAttendeesCard();
    QWidget *buildErrorBanner();
    QWidget *buildAddingOverlay();
    QWidget *buildAttendeeRow(const QUuid &id);
    // A new empty row at the end of the form and the list; returns the list's row.
    QWidget *appendAttendeeRow();
    void enableRemoveButtons();
    void setTime(bool isStart, const QDateTime &time);
    // Both pickers of one instant show it, without reporting a change.
    static void showTime(QDateEdit *date, QTimeEdit *time, const QDateTime &instant);
    void showTimes();
    void refresh();

    QPointer<HomeViewModel> m_viewModel;
    AddMeetingForm m_form;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_add = nullptr;
    ScrollArea *m_scroll = nullptr;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QDateEdit *m_startDate = nullptr;
    QTimeEdit *m_startTime = nullptr;
    QDateEdit *m_endDate = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QPushButton *m_addAttendee = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QHash<QUuid, QWidget *> m_rowWidgets;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_addingOverlay = nullptr;
};
