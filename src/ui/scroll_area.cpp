#include "ui/scroll_area.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

ScrollArea::ScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    // The controls inside take the keyboard focus, and the area scrolls to show the one that has
    // it: the area itself is no Tab stop, where typing would go nowhere.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    style(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { showFocused(now); });
}

void ScrollArea::showFocused(QWidget *focused)
{
    // A click lands on what is already in sight; only the keyboard moves the focus out of it.
    if (!focused || !widget() || !widget()->isAncestorOf(focused) || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // All of the control with room for its focus ring, not only its text cursor (which is what
    // ensureWidgetVisible shows of a field, leaving the field's top cut off); a control taller
    // than the area shows its top.
    constexpr int kMargin = 8;
    const QRect shown =
        QRect(focused->mapTo(widget(), QPoint()), focused->size()).marginsAdded({kMargin, kMargin, kMargin, kMargin});
    QScrollBar *bar = verticalScrollBar();
    int top = bar->value();
    if (shown.bottom() >= top + viewport()->height())
        top = shown.bottom() + 1 - viewport()->height();
    top = qMin(top, shown.top());
    bar->setValue(qBound(bar->minimum(), top, bar->maximum()));
}

bool ScrollArea::scrollByKey(QAbstractScrollArea *area, const QKeyEvent *event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QScrollBar *bar = area->verticalScrollBar();
    int target = bar->value();
    switch (event->key()) {
    case Qt::Key_PageUp:
        target -= bar->pageStep();
        break;
    case Qt::Key_PageDown:
        target += bar->pageStep();
        break;
    case Qt::Key_Up:
        target -= bar->singleStep();
        break;
    case Qt::Key_Down:
        target += bar->singleStep();
        break;
    case Qt::Key_Home:
        target = bar->minimum();
        break;
    case Qt::Key_End:
        target = bar->maximum();
        break;
    default:
        return false;
    }
    if (bar->maximum() == bar->minimum())
        return false;
    bar->setValue(qBound(bar->minimum(), target, bar->maximum()));
    return true;
}

bool ScrollArea::scrollNearFocus(QWidget *scope, const QKeyEvent *event)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !scope->isAncestorOf(focused))
        return false;
    for (QWidget *around = focused->parentWidget(); around; around = around->parentWidget()) {
        for (ScrollArea *area : around->findChildren<ScrollArea *>()) {
            if (area->isVisible() && scrollByKey(area, event))
                return true;
        }
        if (around == scope)
            break;
    }
    return false;
}

void ScrollArea::keyPressEvent(QKeyEvent *event)
{
    // Left alone here, the key goes on to the area around this one, and then to the window.
    if (scrollByKey(this, event))
        event->accept();
    else
        event->ignore();
}

void ScrollArea::setContent(QWidget *content)
{
    setWidget(content);
    content->setAutoFillBackground(false);
}

void ScrollArea::style(QAbstractScrollArea *area)
{
    // %1 the orientation, %2 the bar's thickness property, %3 the handle's length property;
    // the handle's colour stays %1 after the first three are filled.
    const QString bar = QStringLiteral("QScrollBar:%1 { background: transparent; %2: 10px; margin: 2px; }"
                                       "QScrollBar::handle:%1 { background: %4; border-radius: 3px; min-%3: 32px; }"
                                       "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { %3: 0; }"
                                       "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: transparent; }");
    const DynamicColor handle = Color::textTertiary().withOpacity(0.5);
    ThemeBinding::bindStyleSheet(
        area->verticalScrollBar(),
        bar.arg(QStringLiteral("vertical"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("%1")),
        {handle});
    ThemeBinding::bindStyleSheet(
        area->horizontalScrollBar(),
        bar.arg(QStringLiteral("horizontal"), QStringLiteral("height"), QStringLiteral("width"), QStringLiteral("%1")),
        {handle});
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A plain text editor counts its bar in lines, which are near the step already.
    if (!qobject_cast<QPlainTextEdit *>(area))
        area->verticalScrollBar()->setSingleStep(kStep);
}

#include "moc_scroll_area.cpp"
