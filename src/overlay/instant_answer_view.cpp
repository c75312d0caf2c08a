/*
 * Builds the instant-answer panel from glass plates and keeps it in step with its view model. Five
 * model signals rerun refresh, which picks what each area shows; the options signal reruns
 * rebuildOptions, which recreates the option rows and then refreshes. The options list is sized by
 * fitOptionsArea whenever its content is laid out or resized, through the event filter. Two local
 * widgets draw a plate for each option row and, for the heading, a plate only while no compositing
 * manager runs; most accessors read what is on screen from widget visibility.
 */
#include "overlay/instant_answer_view.h"

#include "core/tasks.h"
#include "overlay/compositor_watch.h"
#include "overlay/instant_answer_view_model.h"
#include "ui/appearance.h"
#include "ui/busy_indicator.h"
#include "ui/clamped_label.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/glass_material.h"
#include "ui/liquid_glass_button.h"
#include "ui/liquid_glass_container.h"
#include "ui/liquid_glass_drag_handle.h"
#include "ui/markdown_view.h"
#include "ui/plain_button.h"
#include "ui/scroll_area.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/text_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The colour of text on glass, at an opacity.
DynamicColor glassPrimary(qreal opacity)
{
    // Pairs the glass material's primary colour for the light and dark schemes, so the text
    // follows the appearance, and then fades it.
    return DynamicColor(GlassMaterial::primary(ColorScheme::light), GlassMaterial::primary(ColorScheme::dark))
        .withOpacity(opacity);
}

// An option (or a placeholder) on a glass plate of radius 10, 12 points inside.
class OptionRow : public PlainButton
{
public:
    OptionRow()
    {
        // No focus, so pressing an option does not take keyboard focus from elsewhere in the
        // panel.
        setFocusPolicy(Qt::NoFocus);
        // This horizontal box is the layout that rebuildOptions and the placeholders reach by
        // casting layout(), to add a spinner, or a label and an arrow.
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(10);
    }

protected:
    // Draws only the plate, never the button's own text or frame; any text comes from a child
    // label.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassMaterial::paintFill(painter, QRectF(rect()), 10, Appearance::shared()->colorScheme());
        GlassMaterial::paintBorder(painter, QRectF(rect()), 10);
    }
};

// A glass plate drawn only while no compositing manager runs: then the panel shows, and takes the
// pointer on, only what it draws, so bare text would lie straight on the window below and a clear
// strip could not be pressed. Its row holds its content `margins` in, and `room` more while the
// plate is drawn.
class PlateWithoutCompositor : public LiquidGlassContainer
{
public:
    PlateWithoutCompositor(qreal cornerRadius, QMargins margins, int room)
        : LiquidGlassContainer(cornerRadius, true, false)
        , m_margins(margins)
        , m_room(room)
        , m_compositor(new CompositorWatch(this))
    {
        // The layout exists before follow runs and sets its margins; row() casts it back.
        new QHBoxLayout(this);
        connect(m_compositor, &CompositorWatch::activeChanged, this, &PlateWithoutCompositor::follow);
        // Applies the current compositor state at once, not only on its next change.
        follow();
    }

    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // With a compositor the plate is not drawn, leaving only the row's content visible.
        if (!m_compositor->isActive())
            LiquidGlassContainer::paintEvent(event);
    }

private:
    void follow()
    {
        // For the heading (no margins, room 4) the content sits 4 in on every side without a
        // compositor and flush with one; update repaints so the plate appears or vanishes.
        const int room = m_compositor->isActive() ? 0 : m_room;
        layout()->setContentsMargins(m_margins + QMargins(room, room, room, room));
        update();
    }

    QMargins m_margins;
    int m_room;
    CompositorWatch *m_compositor;
};

// Wraps content in a plain box whose only margin is at the bottom, which spaces the column's
// plates because the column itself has no spacing.
QWidget *withBottomPadding(QWidget *content, int padding)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, padding);
    layout->addWidget(content);
    return box;
}

} // namespace

InstantAnswerView::InstantAnswerView(InstantAnswerViewModel *viewModel, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("InstantAnswer"));
    // Only the plates are painted; the window behind shows through the rest.
    setAttribute(Qt::WA_TranslucentBackground);
    // From here the view model is a child of the view and is deleted with it.
    m_viewModel->setParent(this);
    // The width is fixed at kWidth (632); only the height follows the content.
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    // The drag header: a glass strip with and without a compositing manager, so that the user sees
    // where to take the panel (a bare handle over the window below is easily missed); the whole
    // strip takes the pointer, the handle in its middle.
    m_dragHeader = new LiquidGlassContainer(10, true, false);
    m_dragHeader->setObjectName(QStringLiteral("dragHeader"));
    auto *header = new QHBoxLayout(m_dragHeader);
    // The vertical padding of 8 gives the strip its height around the handle, and the stretches
    // centre the handle.
    header->setContentsMargins(0, 8, 0, 8);
    header->addStretch();
    header->addWidget(new LiquidGlassDragHandle);
    header->addStretch();
    column->addWidget(m_dragHeader);

    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    // 16 below the buttons; the column spacing is 0, so every gap comes from margins like this
    // one.
    buttonRow->setContentsMargins(0, 0, 0, 16);
    buttonRow->setSpacing(12);
    m_refreshButton = new LiquidGlassButton(LiquidGlassButton::Kind::primary, QStringLiteral("Refresh Answer"),
                                            QStringLiteral("arrow.clockwise"), 12);
    m_closeButton =
        new LiquidGlassButton(LiquidGlassButton::Kind::neutral, QStringLiteral("Close"), QStringLiteral("xmark"), 12);
    buttonRow->addWidget(m_refreshButton);
    buttonRow->addStretch();
    buttonRow->addWidget(m_closeButton);
    column->addWidget(buttons);

    auto *questionRow = new LiquidGlassContainer(12, true, false);
    questionRow->setObjectName(QStringLiteral("questionRow"));
    auto *question = new QHBoxLayout(questionRow);
    question->setContentsMargins(12, 12, 12, 12);
    question->setSpacing(8);
    // The sparkle icon sits left of the spinner and the question text; the text takes the spare
    // width (stretch 1) and wraps.
    question->addWidget(new SymbolLabel(QStringLiteral("sparkles"), 14, DynamicColor::fixed(Color::glassAccent())));
    // The spinner while the question is being worked out, 6 before its text.
    auto *questionText = new QHBoxLayout;
    questionText->setSpacing(6);
    m_questionSpinner = new BusyIndicator(12);
    m_questionSpinner->setObjectName(QStringLiteral("questionSpinner"));
    m_questionSpinner->setColor(glassPrimary(0.6));
    questionText->addWidget(m_questionSpinner);
    m_questionLabel = new StyledLabel(QString(), 13, QFont::Medium);
    m_questionLabel->setObjectName(QStringLiteral("questionText"));
    m_questionLabel->setWordWrap(true);
    questionText->addWidget(m_questionLabel, 1);
    question->addLayout(questionText, 1);
    column->addWidget(withBottomPadding(questionRow, 12));

    auto *answerArea = new LiquidGlassContainer(12, true, false);
    answerArea->setObjectName(QStringLiteral("answerArea"));
    // At least 200 tall, whichever of its four states shows.
    answerArea->setMinimumHeight(200);
    auto *answer = new QVBoxLayout(answerArea);
    answer->setContentsMargins(16, 16, 16, 16);
    answer->setSpacing(12);

    m_loadingAnswer = new QWidget;
    auto *loading = new QVBoxLayout(m_loadingAnswer);
    loading->setContentsMargins(0, 30, 0, 30);
    loading->setSpacing(10);
    auto *answerSpinner = new BusyIndicator(22);
    answerSpinner->setColor(glassPrimary(0.6));
    loading->addWidget(answerSpinner, 0, Qt::AlignHCenter);
    loading->addWidget((new StyledLabel(QStringLiteral("Generating answer..."), TextStyle::subheadline()))
                           ->color(glassPrimary(0.6))
                           ->centred());
    answer->addWidget(m_loadingAnswer);

    m_answerView = new MarkdownView(QString(), kAnswerMaxHeight);
    m_answerView->setObjectName(QStringLiteral("answer"));
    answer->addWidget(m_answerView);

    m_error = new QWidget;
    auto *error = new QHBoxLayout(m_error);
    error->setContentsMargins(0, 12, 0, 12);
    error->setSpacing(10);
    // The warning icon keeps to the top while a long message wraps beside it.
    error->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 16,
                                     DynamicColor::fixed(Color::glassWarning())),
                     0, Qt::AlignTop);
    m_errorLabel = (new StyledLabel(QString(), 13, QFont::Normal))->color(glassPrimary(0.8))->wrapped();
    error->addWidget(m_errorLabel, 1);
    answer->addWidget(m_error);

    m_emptyAnswer = (new StyledLabel(QStringLiteral("Ask a question to get started"), TextStyle::subheadline()))
                        ->color(glassPrimary(0.5))
                        ->centred();
    m_emptyAnswer->setContentsMargins(0, 30, 0, 30);
    answer->addWidget(m_emptyAnswer);
    // The stretch keeps whichever state shows at the top when the area is taller than it.
    answer->addStretch();
    column->addWidget(withBottomPadding(answerArea, 12));

    m_otherQuestions = new QWidget;
    auto *other = new QVBoxLayout(m_otherQuestions);
    other->setContentsMargins(0, 0, 0, 0);
    other->setSpacing(10);
    auto *heading =
        (new StyledLabel(QStringLiteral("Other Questions"), TextStyle::weighted(TextStyle::caption(), QFont::DemiBold)))
            ->color(glassPrimary(0.6));
    heading->setContentsMargins(4, 0, 4, 0);
    // A heading plate with radius 8, no margins and 4 more room while drawn, left-aligned so it is
    // only as wide as the heading.
    auto *headingPlate = new PlateWithoutCompositor(8, QMargins(), 4);
    headingPlate->setObjectName(QStringLiteral("otherQuestionsHeading"));
    headingPlate->row()->addWidget(heading);
    other->addWidget(headingPlate, 0, Qt::AlignLeft);

    m_placeholders = new QWidget;
    auto *placeholders = new QVBoxLayout(m_placeholders);
    placeholders->setContentsMargins(0, 0, 0, 0);
    placeholders->setSpacing(8);
    // Three disabled rows, each a spinner pushed left by a stretch, stand in for the options while
    // they load; the name optionPlaceholder is what placeholderCount counts.
    for (int index = 0; index < 3; ++index) {
        auto *placeholder = new OptionRow;
        placeholder->setObjectName(QStringLiteral("optionPlaceholder"));
        placeholder->setEnabled(false);
        auto *spinner = new BusyIndicator(12);
        spinner->setColor(glassPrimary(0.6));
        placeholder->layout()->addWidget(spinner);
        static_cast<QHBoxLayout *>(placeholder->layout())->addStretch();
        placeholders->addWidget(placeholder);
    }
    other->addWidget(m_placeholders);

    m_optionsArea = new ScrollArea;
    m_optionsArea->setObjectName(QStringLiteral("otherQuestionsList"));
    auto *options = new QWidget;
    m_optionsColumn = new QVBoxLayout(options);
    m_optionsColumn->setContentsMargins(0, 0, 0, 0);
    m_optionsColumn->setSpacing(8);
    m_optionsArea->setContent(options);
    // The content widget is kept so that eventFilter can recognise its events.
    m_optionsContent = options;
    // Its rows take their heights once laid out at the list's width, and again with each change.
    options->installEventFilter(this);
    other->addWidget(m_optionsArea);
    column->addWidget(m_otherQuestions);
    column->addStretch();

    connect(m_refreshButton, &QAbstractButton::clicked, this,
            [this] { Tasks::launch(QStringLiteral("Asking the question"), m_viewModel->askQuestion()); });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // Any of these five changes can alter several areas at once, so each one reruns the whole
    // refresh.
    for (auto signal : {&InstantAnswerViewModel::askedQuestionChanged, &InstantAnswerViewModel::answerChanged,
                        &InstantAnswerViewModel::isLoadingAnswerChanged,
                        &InstantAnswerViewModel::isLoadingOptionsChanged, &InstantAnswerViewModel::errorMessageChanged})
        connect(m_viewModel, signal, this, &InstantAnswerView::refresh);
    connect(m_viewModel, &InstantAnswerViewModel::questionOptionsChanged, this, &InstantAnswerView::rebuildOptions);
    // Builds the empty option list once and, through its refresh, shows the initial state before
    // any signal arrives.
    rebuildOptions();
}

void InstantAnswerView::activate()
{
    // The same request as Refresh Answer, started when the panel comes on screen.
    Tasks::launch(QStringLiteral("Asking the question"), m_viewModel->askQuestion());
}

void InstantAnswerView::refresh()
{
    const InstantAnswerViewModel &model = *m_viewModel;
    // The question row: the question, else the options request under way, else the invitation.
    if (model.askedQuestion()) {
        m_questionLabel->setText(*model.askedQuestion());
        m_questionLabel->setFont(Font::system(14, QFont::DemiBold));
        m_questionLabel->color(glassPrimary(0.9));
    } else if (model.isLoadingOptions()) {
        m_questionLabel->setText(QStringLiteral("Analyzing question..."));
        m_questionLabel->setFont(Font::system(13, QFont::Medium));
        m_questionLabel->color(glassPrimary(0.6));
    } else {
        m_questionLabel->setText(QStringLiteral("Ask a question"));
        m_questionLabel->setFont(Font::system(13, QFont::Medium));
        m_questionLabel->color(glassPrimary(0.5));
    }
    // The spinner shows exactly when the row reads "Analyzing question...".
    m_questionSpinner->setVisible(!model.askedQuestion() && model.isLoadingOptions());

    // The answer area: loading, else the answer, else the error, else the invitation.
    const bool loading = model.isLoadingAnswer();
    // Each flag excludes those before it, so exactly one of the four answer-area widgets shows; an
    // error set alongside an answer stays hidden.
    const bool hasAnswer = !loading && model.answer().has_value();
    const bool hasError = !loading && !hasAnswer && model.errorMessage().has_value();
    m_loadingAnswer->setVisible(loading);
    // The Markdown is set only when it differs, since refresh also runs on signals that leave the
    // answer alone.
    if (hasAnswer && m_answerView->markdown() != *model.answer())
        m_answerView->setMarkdown(*model.answer());
    m_answerView->setVisible(hasAnswer);
    if (hasError)
        m_errorLabel->setText(*model.errorMessage());
    m_error->setVisible(hasError);
    m_emptyAnswer->setVisible(!loading && !hasAnswer && !hasError);

    // The section shows while options load (as placeholders) or once there are options; the list
    // and the placeholders swap in and out.
    m_otherQuestions->setVisible(!model.questionOptions().isEmpty() || model.isLoadingOptions());
    m_placeholders->setVisible(model.isLoadingOptions());
    m_optionsArea->setVisible(!model.isLoadingOptions());
}

void InstantAnswerView::rebuildOptions()
{
    // Later: the option pressed may be the one whose click is still being delivered.
    for (QAbstractButton *button : std::as_const(m_optionButtons)) {
        // Hidden now so the old rows vanish at once, though their deletion waits for the event
        // loop.
        button->hide();
        button->deleteLater();
    }
    m_optionButtons.clear();
    for (const QString &option : m_viewModel->questionOptions()) {
        auto *row = new OptionRow;
        row->setObjectName(QStringLiteral("option"));
        // The button keeps the option as its text although OptionRow never paints it; the label
        // added below is what shows.
        row->setText(option);
        row->setCursor(Qt::PointingHandCursor);
        // As tall as its text at the width the list gives it (a button's own policy would hold
        // it to its hinted height, the text wrapped at the hint's width).
        row->setSizePolicy(row->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        auto *text = new ClampedLabel(option, Font::system(13), 2);
        text->color(glassPrimary(0.85));
        // Clicks pass through the label to the row, so the whole plate can be pressed.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = static_cast<QHBoxLayout *>(row->layout());
        layout->addWidget(text, 1);
        layout->addWidget(new SymbolLabel(QStringLiteral("arrow.right.circle.fill"), 16,
                                          DynamicColor::fixed(Color::glassAccent()).withOpacity(0.8)),
                          0, Qt::AlignVCenter);
        // The option is captured by value, so the lambda does not depend on the list it came from.
        connect(row, &QAbstractButton::clicked, this, [this, option] {
            Tasks::launch(QStringLiteral("Asking the chosen question"), m_viewModel->askFineTunedQuestion(option));
        });
        m_optionsColumn->addWidget(row);
        m_optionButtons.append(row);
    }
    // Sizes the list for the new rows, then refresh shows either the list or the placeholders.
    fitOptionsArea();
    refresh();
}

void InstantAnswerView::fitOptionsArea()
{
    // As tall as the options at the list's width, up to the most the list may take; beyond that
    // it scrolls.
    const int width = m_optionsArea->viewport()->width();
    // Wrapped rows make the height depend on width; without that, the size hint's height is used.
    // For example, options adding up to 340 at this width fix the list at 200 and it scrolls,
    // while 120 gives 120.
    const int height = m_optionsColumn->hasHeightForWidth() ? m_optionsColumn->totalHeightForWidth(width)
                                                            : m_optionsColumn->totalSizeHint().height();
    m_optionsArea->setFixedHeight(std::min(height, kOptionsMaxHeight));
}

bool InstantAnswerView::eventFilter(QObject *watched, QEvent *event)
{
    // Layout requests and resizes of the content mean the rows' heights may have changed; the
    // event is still passed on.
    if (watched == m_optionsContent && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fitOptionsArea();
    return QWidget::eventFilter(watched, event);
}

QString InstantAnswerView::questionText() const
{
    return m_questionLabel->text();
}

QString InstantAnswerView::answerAreaText() const
{
    // Same priority as refresh; isHidden rather than isVisible, so the answer holds even while the
    // panel itself is not on screen.
    if (!m_loadingAnswer->isHidden())
        return QStringLiteral("Generating answer...");
    if (!m_answerView->isHidden())
        return m_answerView->markdown();
    if (!m_error->isHidden())
        return m_errorLabel->text();
    return m_emptyAnswer->text();
}

bool InstantAnswerView::showsError() const
{
    return !m_error->isHidden();
}

bool InstantAnswerView::showsOtherQuestions() const
{
    return !m_otherQuestions->isHidden();
}

int InstantAnswerView::placeholderCount() const
{
    // 0 while the placeholders are hidden, otherwise the three rows named optionPlaceholder.
    return m_placeholders->isHidden()
        ? 0
        : m_placeholders->findChildren<QWidget *>(QStringLiteral("optionPlaceholder")).size();
}

QList<QAbstractButton *> InstantAnswerView::optionButtons() const
{
    return m_optionButtons;
}

QRegion InstantAnswerView::pointerAreaBeyondDrawing() const
{
    // The strip's geometry is in the view's coordinates because the header is laid out directly in
    // the view, so the whole strip takes the pointer, its clear parts included.
    return m_dragHeader->geometry();
}

#include "moc_instant_answer_view.cpp"
