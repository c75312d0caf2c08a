#pragma once

#include "overlay/panel_pointer_area.h"

#include <QList>
#include <QWidget>

#include <functional>

class BusyIndicator;
class InstantAnswerViewModel;
class MarkdownView;
class QAbstractButton;
class QLabel;
class ScrollArea;
class QVBoxLayout;
class StyledLabel;

// The instant-answer panel: a drag header, "Refresh Answer" and "Close", the question being
// answered, the answer as Markdown (or what is under way, or the error), and the other questions
// the user may pick instead. Everything it shows comes from its view model; it asks once when
// activated, again on "Refresh Answer", and answers an option when one is pressed. The whole drag
// header takes the pointer: with a compositing manager its clear parts too (only the handle in its
// middle is drawn), without one it is drawn as a glass strip (the panel then takes the pointer
// only where it draws).
class InstantAnswerView : public QWidget, public PanelPointerArea
{
    Q_OBJECT

public:
    static constexpr int kWidth = 632;
    static constexpr int kAnswerMaxHeight = 300;
    static constexpr int kOptionsMaxHeight = 200;

    // Takes the view model over (as a child).
    InstantAnswerView(InstantAnswerViewModel *viewModel, std::function<void()> onClose, QWidget *parent = nullptr);

    InstantAnswerViewModel *viewModel() const { return m_viewModel; }
    // Starts the first question (the panel came on screen).
    void activate();

    // The header that drags the panel.
    QWidget *dragHeader() const { return m_dragHeader; }
    QAbstractButton *refreshButton() const { return m_refreshButton; }
    QAbstractButton *closeButton() const { return m_closeButton; }

    // What the view shows now, for tests and screen readers alike: the question row's text, the
    // answer area's text (the Markdown source of an answer), whether the other questions show,
    // how many placeholders and options.
    QString questionText() const;
    QString answerAreaText() const;
    bool showsError() const;
    bool showsOtherQuestions() const;
    int placeholderCount() const;
    QList<QAbstractButton *> optionButtons() const;

    QRegion pointerAreaBeyondDrawing() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void rebuildOptions();
    void fitOptionsArea();

    InstantAnswerViewModel *m_viewModel;
    std::function<void()> m_onClose;
    QWidget *m_dragHeader;
    QAbstractButton *m_refreshButton;
    QAbstractButton *m_closeButton;
    StyledLabel *m_questionLabel;
    BusyIndicator *m_questionSpinner;
    QWidget *m_loadingAnswer;
    MarkdownView *m_answerView;
    QWidget *m_error;
    StyledLabel *m_errorLabel;
    StyledLabel *m_emptyAnswer;
    QWidget *m_otherQuestions;
    QWidget *m_placeholders;
    ScrollArea *m_optionsArea;
    QWidget *m_optionsContent;
    QVBoxLayout *m_optionsColumn;
    QList<QAbstractButton *> m_optionButtons;
};
