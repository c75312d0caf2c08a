/*
 * Builds and runs the add-meeting sheet: a fixed-size widget holding a toolbar, a scrolling column
 * (header, details card, attendees card, error banner), and an overlay shown while a request is in
 * flight. Field edits write straight into the AddMeetingForm member; the pickers write through
 * setTime(), and each attendee row finds its form entry by id. The busy flag and the error text
 * live on the HomeViewModel. addMeeting() validates, marks the model busy and hands the body to
 * sendManualMeeting(). refresh() runs on every addMeetingStateChanged and turns the model's state
 * back into button states, the overlay and the banner.
 */
#include "home/add_meeting_view.h"

#include "core/date_text.h"
#include "core/error.h"
#include "core/tasks.h"
#include "home/home_api_service.h"
#include "home/home_view_model.h"
#include "ui/busy_indicator.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/motion.h"
#include "ui/scroll_area.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_badge.h"
#include "ui/symbol_icon.h"
#include "ui/symbol_label.h"
#include "ui/text_field_style.h"
#include "ui/text_style.h"
#include "ui/theme_binding.h"
#include "ui/themed_calendar.h"
#include "ui/transition.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCardPadding = 20;
// Bounds, in lines, that GrowingTextEdit clamps the description height to.
constexpr int kDescriptionMinimumLines = 3;
constexpr int kDescriptionMaximumLines = 6;

// The pickers draw their own box too, without a focus colour.
void stylePicker(QDateTimeEdit *picker)
{
    picker->setFont(Font::bodyMedium());
    picker->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ThemeBinding::bindStyleSheet(
        picker,
        QStringLiteral("QDateTimeEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 8px; selection-background-color: %4;"
                       " selection-color: #ffffff; }"
                       // The calendar's button inside the rounded border.
                       "QDateTimeEdit::drop-down { subcontrol-origin: padding;"
                       " subcontrol-position: center right; border: none; width: 20px; }"),
        {Color::cardBackground(), Color::textPrimary(), Color::borderSecondary(), Color::accentPrimary()});
    // The style sheet's padding is not in the picker's size hint: room for the widest text of
    // its format (a late day of every month, a late hour), the padding, the border and the
    // calendar's drop-down button.
    int widest = 0;
    // Day 28 exists in every month and 23:58 gives a two-digit hour and minute, so each month's
    // name or number is measured at its widest likely form in the current locale.
    for (int month = 1; month <= 12; ++month) {
        const QDateTime sample(QDate(2026, month, 28), QTime(23, 58));
        widest = std::max(widest,
                          picker->fontMetrics().horizontalAdvance(QLocale().toString(sample, picker->displayFormat())));
    }
    // Example: if the widest sample is 80 px, a date picker gets 80 + 16 (padding) + 2 (border) +
    // 24 (button) = 122 px, and a time picker, which has no calendar popup, gets 98 px.
    picker->setMinimumWidth(widest + 2 * 8 + 2 + (picker->calendarPopup() ? 24 : 0));
}

// A date or time box is one stop of Tab, with the app's focus ring: Tab and Shift+Tab leave it
// (the stock box steps through its day, month and year first); Left and Right select the part
// before or after the selected one, Up and Down change it, digits type it.
template<typename Edit>
class OneStopPicker : public Edit
{
public:
    OneStopPicker() { FocusRing::attach(this, 8); }

protected:
    // Calls QWidget's version directly, skipping the date-time edit's own override that moves
    // between sections, so Tab always leaves the box.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    void keyPressEvent(QKeyEvent *event) override
    {
        // The keypad flag is masked out so the arrow keys on a numeric keypad count as plain
        // presses.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Only a plain Right gives +1 and a plain Left gives -1. Every other key, and any arrow
        // held with a modifier such as Shift, gets 0 and goes to the stock handling.
        const int step = !plain ? 0 : event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
        if (step == 0) {
            Edit::keyPressEvent(event);
            return;
        }
        // Clamped so the selection never wraps. With day, month and year sections, Right on the
        // year stays at index 2 and Left on the day stays at 0.
        this->setCurrentSectionIndex(std::clamp(this->currentSectionIndex() + step, 0, this->sectionCount() - 1));
        // Selecting the whole section means the next digit typed replaces it instead of inserting
        // into it.
        this->setSelectedSection(this->currentSection());
        event->accept();
    }
};

using TimePicker = OneStopPicker<QTimeEdit>;

// A date picker whose calendar button shows a chevron in the secondary text colour, inside the
// rounded border (the style sheet leaves the drop-down without a border or arrow of its own).
class DatePicker : public OneStopPicker<QDateEdit>
{
public:
    explicit DatePicker(const QString &displayFormat)
    {
        // The popup must be switched on before stylePicker() runs, because stylePicker() adds room
        // for the button only when calendarPopup() is true.
        setCalendarPopup(true);
        setCalendarWidget(new ThemedCalendar);
        setDisplayFormat(displayFormat);
        stylePicker(this);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The stock box is drawn first so the chevron lands on top of its drop-down area.
        QDateEdit::paintEvent(event);
        QPainter painter(this);
        // Half opacity matches the faded look of a disabled picker.
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        SymbolIcon::paint(painter, QRectF(calendarButton()), QStringLiteral("chevron.down"), kChevronSize,
                          Color::textSecondary().current());
    }

    // F4, Alt+Down and Alt+Up open the calendar, as in a drop-down list; the arrows alone still
    // change the part of the date under the cursor.
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool alt =
            event->modifiers() == Qt::AltModifier || event->modifiers() == (Qt::AltModifier | Qt::KeypadModifier);
        const bool opens = (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)
            || (alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up));
        if (!opens) {
            OneStopPicker::keyPressEvent(event);
            return;
        }
        // The picker opens its calendar from a press on its button, and from nothing else.
        const QPointF at = QRectF(calendarButton()).center();
        // The press lands at the centre of the same rectangle the chevron is drawn in, so it hits
        // the button the picker tests for.
        QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The handler is called directly rather than through the event queue, so the calendar
        // opens during this key press.
        mousePressEvent(&press);
        event->accept();
    }

private:
    // The rectangle the picker itself lays out and answers clicks in.
    QRect calendarButton() const
    {
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.editable = true;
        option.frame = true;
        option.subControls = QStyle::SC_All;
        // Both the chevron painting and the synthetic press use this one query, so they always
        // agree on where the button is.
        return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    }

    static constexpr int kChevronSize = 16;
};

StyledLabel *label(const QString &text, const QFont &font, const DynamicColor &color)
{
    return (new StyledLabel(text, font))->color(color);
}

Surface *card()
{
    return (new Surface(Color::secondaryBackground(), CardStyle::kCornerRadius))
        ->withCardStyle(CardStyle::shadowMedium());
}

// A description field that grows with its text from 3 to 6 lines and scrolls beyond.
class GrowingTextEdit : public QPlainTextEdit
{
public:
    GrowingTextEdit()
    {
        ScrollArea::style(this);
        // Tab moves on to the next field, as in every other field.
        setTabChangesFocus(true);
        // Runs whenever the document's line count changes, so the box grows or shrinks as lines
        // are typed or deleted.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitHeight(); });
        // Sizes the empty field to the 3-line minimum before it is first shown.
        fitHeight();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // The frame height is read from the current geometry, so each resize recomputes it.
        fitHeight();
    }

private:
    void fitHeight()
    {
        // The plain-text layout measures its document in lines.
        const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()),
                                     kDescriptionMinimumLines, kDescriptionMaximumLines);
        const int frame = height() - viewport()->height();
        // Example: with 20 px line spacing, a 4 px document margin and a 2 px frame, three lines
        // give 60 + 8 + 2 = 70 px. qMax keeps a negative frame, seen before the widget is laid
        // out, from shrinking the box.
        const int height = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + qMax(frame, 0);
        // setFixedHeight causes a resize, which calls fitHeight() again; that second call computes
        // the same height and stops here, which prevents endless recursion.
        if (height != maximumHeight())
            setFixedHeight(height);
    }
};

// The trash button of an attendee row: faded while it is disabled.
class RemoveAttendeeButton : public QAbstractButton
{
public:
    RemoveAttendeeButton()
    {
        setObjectName(QStringLiteral("removeAttendee"));
        setFixedSize(32, 32);
        FocusRing::attach(this, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled button, shown while only one row is left, is drawn at 30% opacity.
        painter.setOpacity(isEnabled() ? 1.0 : 0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::danger().withOpacity(0.1).current());
        painter.drawEllipse(QRectF(rect()));
        SymbolIcon::paint(painter, QRectF(rect()), QStringLiteral("trash"), 14, Color::danger().current());
    }
};

// The panel over the content while an addition is in flight.
class AddingOverlay : public QWidget
{
public:
    AddingOverlay()
    {
        setObjectName(QStringLiteral("addingOverlay"));
        auto *layout = new QVBoxLayout(this);
        auto *panel = (new Surface(Color::cardBackground(), 16))->withCardStyle(CardStyle::shadowMedium());
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        auto *spinner = new BusyIndicator(29);
        spinner->setColor(Color::accentPrimary());
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addWidget(label(QStringLiteral("Adding meeting..."), Font::bodyLarge(), Color::textPrimary()), 0,
                          Qt::AlignHCenter);
        layout->addWidget(panel, 0, Qt::AlignCenter);
    }

protected:
    // A translucent black wash (alpha 77 of 255, about 30%) dims the disabled form beneath the
    // panel.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 77)); }
};

// Sends the body, then closes the sheet and reloads the home screen, or shows the failure. Runs
// on the view model alone, so it goes on when the sheet is gone.
QCoro::Task<void> sendManualMeeting(QPointer<HomeViewModel> viewModel, CreateManualCalendarEventBody body)
{
    // The service reference is taken before the await, so the request itself does not depend on
    // the view model living on.
    HomeAPIService &service = viewModel->homeService();
    std::optional<QString> failure;
    try {
        co_await service.addManualCalendarEvent(std::move(body));
    } catch (const Error &error) {
        failure = error.description();
    }
    // The QPointer becomes null if the view model was destroyed during the request, and then
    // nothing more is touched.
    if (!viewModel)
        co_return;
    if (failure) {
        viewModel->setAddMeetingError(failure);
        viewModel->setIsAddingMeeting(false);
        co_return;
    }
    // The sheet closes before the reload, but the busy flag stays set until the meetings have been
    // loaded again.
    viewModel->setShowingAddMeetingSheet(false);
    co_await viewModel->loadMeetings();
    // This is checked again because the reload is a second await during which the view model can
    // go away.
    if (viewModel)
        viewModel->setIsAddingMeeting(false);
}

} // namespace

AddMeetingView::AddMeetingView(HomeViewModel *viewModel, const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_form(now)
{
    setObjectName(QStringLiteral("AddMeetingView"));
    setFixedSize(kWidth, kHeight);
    // The whole sheet, under the scroll bar too, is on the app's background.
    setAutoFillBackground(true);
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar sits outside the scroll area, so it stays in place while the form scrolls.
    layout->addWidget(buildToolbar());

    m_scroll = new ScrollArea;
    m_scroll->setObjectName(QStringLiteral("addMeetingContent"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    column->addWidget(buildHeader());
    column->addWidget(buildDetailsCard());
    column->addWidget(buildAttendeesCard());
    column->addWidget(buildErrorBanner());
    column->addStretch();
    m_scroll->setContent(content);
    layout->addWidget(m_scroll, 1);

    // The sheet opens with no field focused: it holds the keyboard itself (Escape closes it, Tab
    // goes to its controls) and is no Tab stop.
    setFocusPolicy(Qt::ClickFocus);

    m_addingOverlay = new AddingOverlay;
    // The overlay is parented without being added to a layout, so it floats above its siblings.
    // resizeEvent() and refresh() place it by hand over the scroll area.
    m_addingOverlay->setParent(this);

    // The form comes on screen with one empty row to type an attendee in, laid out before it is
    // first drawn.
    appendAttendeeRow();
    // Pickers are filled with their signals blocked, so showing the form's initial instants does
    // not write back through setTime().
    showTimes();

    connect(viewModel, &HomeViewModel::addMeetingStateChanged, this, &AddMeetingView::refresh);
    // Run once here so the Add button, overlay and banner start out matching the model's current
    // state.
    refresh();
}

QWidget *AddMeetingView::buildToolbar()
{
    auto *toolbar = new QWidget;
    toolbar->setAutoFillBackground(true);
    ThemeBinding::bindPalette(toolbar, QPalette::Window, Color::secondaryBackground());
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(16, 10, 16, 10);

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setFlat(true);
    m_cancel->setFont(Font::bodyMedium());
    ThemeBinding::bindStyleSheet(
        m_cancel, QStringLiteral("QPushButton { border: none; padding: 6px 8px; color: %1; outline: none; }"),
        {Color::textSecondary()});
    FocusRing::attach(m_cancel, 4);
    connect(m_cancel, &QPushButton::clicked, this, &AddMeetingView::cancel);

    m_add = new QPushButton(QStringLiteral("Add Meeting"));
    m_add->setObjectName(QStringLiteral("addMeeting"));
    m_add->setFont(TextStyle::weighted(Font::bodyMedium(), QFont::DemiBold));
    ThemeBinding::bindStyleSheet(
        m_add,
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       " padding: 6px 14px; outline: none; } QPushButton:disabled { background: %2; }"),
        {Color::accentPrimary(), Color::accentPrimary().withOpacity(0.4)});
    FocusRing::attach(m_add, 6);
    // The click returns at once; the add task is launched separately under a name and runs on its
    // own.
    connect(m_add, &QPushButton::clicked, this,
            [this] { Tasks::launch(QStringLiteral("Adding a meeting"), addMeeting()); });

    row->addWidget(m_cancel);
    row->addStretch();
    row->addWidget(label(QStringLiteral("Add Meeting"), TextStyle::headline(), Color::textPrimary()));
    row->addStretch();
    row->addWidget(m_add);
    return toolbar;
}

QWidget *AddMeetingView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(QStringLiteral("calendar.badge.plus"), 24, Color::accentPrimary()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(QStringLiteral("Add New Meeting"), Font::heading3(), Color::textPrimary()));
    texts->addWidget(
        label(QStringLiteral("Create a new meeting in your calendar"), Font::bodyMedium(), Color::textSecondary()));
    row->addLayout(texts);
    row->addStretch();
    return header;
}

QWidget *AddMeetingView::buildDetailsCard()
{
    Surface *details = card();
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(16);
    column->addWidget(label(QStringLiteral("Meeting Details"), Font::subheading(), Color::textPrimary()));

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(4);
    titleBlock->addWidget(label(QStringLiteral("Title"), Font::labelSmall(), Color::textSecondary()));
    m_title = TextFieldStyle::lineField(QStringLiteral("Enter meeting title"), 12, Font::bodyLarge(),
                                        Color::cardBackground());
    m_title->setObjectName(QStringLiteral("title"));
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_form.title = text;
        // refresh() keeps the Add Meeting button's enabled state in step with whether a title is
        // present.
        refresh();
    });
    titleBlock->addWidget(m_title);
    column->addLayout(titleBlock);

    auto *descriptionBlock = new QVBoxLayout;
    descriptionBlock->setSpacing(4);
    descriptionBlock->addWidget(label(QStringLiteral("Description"), Font::labelSmall(), Color::textSecondary()));
    m_description = new GrowingTextEdit;
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(QStringLiteral("Enter meeting description (optional)"));
    TextFieldStyle::apply(m_description, QStringLiteral("QPlainTextEdit"), 12, Font::bodyLarge(),
                          Color::cardBackground());
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_form.description = m_description->toPlainText(); });
    descriptionBlock->addWidget(m_description);
    column->addLayout(descriptionBlock);

    auto *dateTime = new QVBoxLayout;
    dateTime->setSpacing(20);
    dateTime->addWidget(label(QStringLiteral("Date & Time"), Font::labelSmall(), Color::textSecondary()));
    dateTime->addWidget(buildDateTimeGroup(QStringLiteral("Start"), true));
    auto *divider = new QHBoxLayout;
    divider->setContentsMargins(0, 4, 0, 4);
    // Builds a 1 px rule; the two copies below share the width on both sides of the arrow with
    // equal stretch.
    const auto line = [] {
        auto *rule = new Surface(Color::borderTertiary(), 0);
        rule->setFixedHeight(1);
        return rule;
    };
    divider->addWidget(line(), 1);
    divider->addSpacing(8);
    divider->addWidget(new SymbolLabel(QStringLiteral("arrow.down"), 11, Color::textTertiary()));
    divider->addSpacing(8);
    divider->addWidget(line(), 1);
    dateTime->addLayout(divider);
    dateTime->addWidget(buildDateTimeGroup(QStringLiteral("End"), false));
    column->addLayout(dateTime);
    return details;
}

QWidget *AddMeetingView::buildDateTimeGroup(const QString &caption, bool isStart)
{
    auto *group = new QWidget;
    group->setObjectName(isStart ? QStringLiteral("startGroup") : QStringLiteral("endGroup"));
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(label(caption, Font::labelSmall(), Color::textPrimary()));

    // The date uses the locale's short format; stylePicker() in the constructor measures this
    // exact format, so the format is set first.
    auto *date = new DatePicker(QLocale().dateFormat(QLocale::ShortFormat));
    date->setObjectName(QStringLiteral("date"));
    auto *time = new TimePicker;
    time->setObjectName(QStringLiteral("time"));
    time->setDisplayFormat(DateText::shortTimeFormat());
    // Called after setDisplayFormat() because the minimum width is measured from the display
    // format.
    stylePicker(time);
    (isStart ? m_startDate : m_endDate) = date;
    (isStart ? m_startTime : m_endTime) = time;

    // Both pickers show one instant: the date picker changes its day, the time picker its hour
    // and minute; what they do not show (seconds, fractions) stays.
    connect(date, &QDateEdit::dateChanged, this, [this, isStart](const QDate &day) {
        // Changes only the day, in local time. Example: a start of 10 March 14:30:15 with 12 March
        // picked becomes 12 March 14:30:15.
        const QDateTime local = (isStart ? m_form.startTime : m_form.endTime).toLocalTime();
        setTime(isStart, QDateTime(day, local.time()));
    });
    connect(time, &QTimeEdit::timeChanged, this, [this, isStart](const QTime &shown) {
        const QDateTime local = (isStart ? m_form.startTime : m_form.endTime).toLocalTime();
        const QTime kept = local.time();
        // Example: with the form at 14:30:15.250 and the picker showing 09:05, the result is
        // 09:05:15.250, so the seconds and milliseconds are kept.
        setTime(isStart, QDateTime(local.date(), QTime(shown.hour(), shown.minute(), kept.second(), kept.msec())));
    });

    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    for (const auto &[pickerCaption, picker] : {std::pair<QString, QWidget *>{QStringLiteral("Date"), date},
                                                std::pair<QString, QWidget *>{QStringLiteral("Time"), time}}) {
        auto *stack = new QVBoxLayout;
        stack->setSpacing(4);
        stack->addWidget(label(pickerCaption, Font::labelTiny(), Color::textTertiary()));
        stack->addWidget(picker);
        pickers->addLayout(stack);
    }
    // The stretch keeps both pickers at their minimum width, aligned to the left.
    pickers->addStretch();
    column->addLayout(pickers);
    return group;
}

QWidget *AddMeetingView::buildAttendeesCard()
{
    Surface *attendees = card();
    auto *column = new QVBoxLayout(attendees);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Attendees"), Font::subheading(), Color::textPrimary()));
    header->addStretch();
    auto *add = new QPushButton(QStringLiteral("Add Attendee"));
    // Kept as the focus target in removeAttendee() when no remove button can take the focus.
    m_addAttendee = add;
    add->setObjectName(QStringLiteral("addAttendee"));
    add->setFont(Font::labelSmall());
    ThemeBinding::bindIcon(add, QStringLiteral("plus"), 11, Color::accentPrimary());
    ThemeBinding::bindStyleSheet(
        add,
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 8px 12px; outline: none; }"),
        {Color::accentSubtle(), Color::accentPrimary(), Color::accentPrimary().withOpacity(0.3)});
    FocusRing::attach(add, 8);
    connect(add, &QPushButton::clicked, this, &AddMeetingView::addAttendee);
    header->addWidget(add);
    column->addLayout(header);

    // The column that appendAttendeeRow() fills; rows are added and deleted in it by id.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(12);
    column->addLayout(m_rows);
    return attendees;
}

QWidget *AddMeetingView::buildAttendeeRow(const QUuid &id)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("attendeeRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(
        new SymbolBadge({QStringLiteral("person.fill"), 16, Color::textSecondary(), Color::cardBackground(), 40}));

    // Looks up the form entry on every edit instead of keeping a pointer, because adding or
    // removing rows can move the list's elements. After the row leaves the form, the lookup
    // returns null and the edit is dropped.
    const auto input = [this, id]() -> AddMeetingForm::AttendeeInput * {
        for (AddMeetingForm::AttendeeInput &attendee : m_form.attendees) {
            if (attendee.id == id)
                return &attendee;
        }
        return nullptr;
    };
    auto *fields = new QVBoxLayout;
    fields->setSpacing(8);
    QLineEdit *name = TextFieldStyle::lineField(QStringLiteral("Name"), 8, Font::bodyMedium(), Color::cardBackground());
    name->setObjectName(QStringLiteral("attendeeName"));
    connect(name, &QLineEdit::textChanged, this, [input](const QString &text) {
        if (auto *attendee = input())
            attendee->name = text;
    });
    QLineEdit *email =
        TextFieldStyle::lineField(QStringLiteral("Email (optional)"), 8, Font::bodyMedium(), Color::cardBackground());
    email->setObjectName(QStringLiteral("attendeeEmail"));
    // These are hints for input methods and on-screen keyboards; they do not validate the address.
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(email, &QLineEdit::textChanged, this, [input](const QString &text) {
        if (auto *attendee = input())
            attendee->email = text;
    });
    fields->addWidget(name);
    fields->addWidget(email);
    layout->addLayout(fields, 1);

    auto *remove = new RemoveAttendeeButton;
    // The row is removed by id, not by position, because positions shift as other rows come and
    // go.
    connect(remove, &QAbstractButton::clicked, this, [this, id] { removeAttendee(id); });
    layout->addWidget(remove);
    // Keeps the widget by id so removeAttendee() and enableRemoveButtons() can find it.
    m_rowWidgets.insert(id, row);
    return row;
}

QWidget *AddMeetingView::buildErrorBanner()
{
    auto *banner =
        (new Surface(Color::danger().withOpacity(0.1), 12))->withOutline(Color::danger().withOpacity(0.3), 1);
    banner->setObjectName(QStringLiteral("addMeetingError"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 16, Color::danger()));
    m_errorText = label(QString(), Font::bodyMedium(), Color::danger())->wrapped();
    m_errorText->setObjectName(QStringLiteral("errorText"));
    row->addWidget(m_errorText, 1);
    // Left visible here; refresh() decides whether it shows, and the constructor calls refresh()
    // before the sheet appears.
    m_errorBanner = banner;
    return banner;
}

QCoro::Task<void> AddMeetingView::addMeeting()
{
    // A second click while a request is in flight, or a press without a title, does nothing.
    if (!m_viewModel || m_viewModel->isAddingMeeting() || !m_form.hasTitle())
        co_return;
    if (const std::optional<QString> error = m_form.validationError()) {
        // The error goes through the model, and refresh() shows it; the busy flag is never set on
        // this path.
        m_viewModel->setAddMeetingError(error);
        co_return;
    }
    // The body is taken before anything else changes, so the request carries exactly what was
    // typed at the moment of the click.
    CreateManualCalendarEventBody body = m_form.body();
    m_viewModel->setIsAddingMeeting(true);
    // A leftover failure from an earlier attempt is cleared before the new one starts.
    m_viewModel->setAddMeetingError(std::nullopt);
    // From here on only the view model is used: the sheet closes on success.
    co_await sendManualMeeting(m_viewModel, std::move(body));
}

QWidget *AddMeetingView::appendAttendeeRow()
{
    // The form entry comes first so the row's lookups can find its id from the start.
    const QUuid id = m_form.addAttendee();
    QWidget *row = buildAttendeeRow(id);
    m_rows->addWidget(row);
    // Runs after the add, so going from one row to two enables both remove buttons.
    enableRemoveButtons();
    return row;
}

void AddMeetingView::addAttendee()
{
    QWidget *row = appendAttendeeRow();
    Transition::reveal(row, Motion::easeInOut(kAttendeeRowMilliseconds));
    // Focus goes to the new row's name field, so typing can start at once.
    row->findChild<QLineEdit *>(QStringLiteral("attendeeName"))->setFocus(Qt::OtherFocusReason);
}

void AddMeetingView::removeAttendee(const QUuid &id)
{
    // The last row is never removed; its button is disabled too, but a click that arrives anyway
    // is stopped here.
    if (!m_form.canRemoveAttendee())
        return;
    const auto removed = std::find_if(m_form.attendees.cbegin(), m_form.attendees.cend(),
                                      [&id](const AddMeetingForm::AttendeeInput &row) { return row.id == id; });
    // The position is taken before removal so the focus can go to the row that moves into it.
    const qsizetype index = removed - m_form.attendees.cbegin();
    m_form.removeAttendee(id);
    QWidget *row = m_rowWidgets.take(id);
    if (!row)
        return;
    enableRemoveButtons();
    // The keyboard stays with the list, never falling through to what comes after it (the
    // toolbar's "Cancel", where the next Space would throw the form away): on the remove button
    // that takes the removed one's place, else on "Add Attendee".
    if (row->isAncestorOf(window()->focusWidget())) {
        // Example: with rows A, B and C, removing C (index 2) leaves two rows, min(2, 1) = 1 picks
        // B; removing A (index 0) picks B, now at index 0. At least one row is always left, since
        // removal needs two.
        const QUuid neighbour = m_form.attendees.at(std::min(index, m_form.attendees.size() - 1)).id;
        auto *remove = m_rowWidgets.value(neighbour)->findChild<QWidget *>(QStringLiteral("removeAttendee"));
        (remove->isEnabled() ? remove : m_addAttendee)->setFocus(Qt::OtherFocusReason);
    }
    // The row goes at once; a picture of it closes up.
    Transition::conceal(row, Motion::easeInOut(kAttendeeRowMilliseconds));
    // Deleting the widget also takes it out of the rows layout and destroys its fields along with
    // their connections.
    delete row;
}

void AddMeetingView::enableRemoveButtons()
{
    // The same rule that guards removal decides whether every remove button is enabled.
    const bool removable = m_form.canRemoveAttendee();
    for (QWidget *row : std::as_const(m_rowWidgets))
        row->findChild<QWidget *>(QStringLiteral("removeAttendee"))->setEnabled(removable);
}

void AddMeetingView::cancel()
{
    // Cancelling is refused while a request is in flight, for the toolbar button and for Escape
    // alike.
    if (m_viewModel && !m_viewModel->isAddingMeeting())
        m_viewModel->setShowingAddMeetingSheet(false);
}

void AddMeetingView::keyPressEvent(QKeyEvent *event)
{
    // Escape is handled when the key reaches the sheet itself; all other keys go to the stock
    // handling.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddMeetingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay covers only the scroll area, never the toolbar.
    m_addingOverlay->setGeometry(m_scroll->geometry());
}

void AddMeetingView::setTime(bool isStart, const QDateTime &time)
{
    // The picker that changed shows it already. The other instant stays: a day typed digit by
    // digit passes through other days, and a start past the end is caught by "Add Meeting".
    (isStart ? m_form.startTime : m_form.endTime) = time;
}

void AddMeetingView::showTime(QDateEdit *date, QTimeEdit *time, const QDateTime &instant)
{
    const QDateTime local = instant.toLocalTime();
    // The blockers stop the setDate and setTime calls from firing the change handlers and writing
    // back into the form. Both release at the end of the scope.
    const QSignalBlocker blockDate(date);
    const QSignalBlocker blockTime(time);
    date->setDate(local.date());
    time->setTime(local.time());
}

void AddMeetingView::showTimes()
{
    showTime(m_startDate, m_startTime, m_form.startTime);
    showTime(m_endDate, m_endTime, m_form.endTime);
}

void AddMeetingView::refresh()
{
    const bool adding = m_viewModel && m_viewModel->isAddingMeeting();
    // Only the form content is disabled here; the toolbar buttons are switched separately below.
    m_scroll->widget()->setEnabled(!adding);
    m_addingOverlay->setGeometry(m_scroll->geometry());
    m_addingOverlay->setVisible(adding);
    // The scroll area is a sibling laid out in the same widget, so the overlay is raised on every
    // refresh to stay above it.
    m_addingOverlay->raise();
    m_cancel->setEnabled(!adding);
    m_add->setEnabled(!adding && m_form.hasTitle());
    const std::optional<QString> error = m_viewModel ? m_viewModel->addMeetingError() : std::nullopt;
    // Example: error "X" arriving while the banner is hidden counts as new, the same "X" already
    // shown does not and causes no rescroll, and a different text counts as new.
    const bool newError = error && (!m_errorBanner->isVisibleTo(this) || m_errorText->text() != *error);
    m_errorBanner->setVisible(error.has_value());
    // With no error, the text is emptied as the banner hides.
    m_errorText->setText(error.value_or(QString()));
    // The banner lies under the form: a new failure is scrolled into view.
    if (newError) {
        // Once the form has grown by the banner.
        QMetaObject::invokeMethod(
            this, [this] { m_scroll->ensureWidgetVisible(m_errorBanner, 0, 24); }, Qt::QueuedConnection);
    }
}

#include "moc_add_meeting_view.cpp"
