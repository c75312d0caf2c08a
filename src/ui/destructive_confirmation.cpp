/*
 * Builds a confirmation card, shows it on a SheetOverlay and reports one answer. open creates the
 * card and wraps it in a sheet over the host that hostOf finds. It then keeps the sheet pointer
 * and gives Cancel the focus. The buttons, Enter on the confirming button, cancel() and the
 * sheet's dismissal all end in answer. answer lets only its first call emit answered, then
 * dismisses the sheet if the pointer is still set.
 */
#include "ui/destructive_confirmation.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/liquid_glass_button.h"
#include "ui/sheet_overlay.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadius = 16;
constexpr int kPadding = 20;

// What the sheet covers: the sheet `widget` is already in (so it stacks above it), else its window.
QWidget *hostOf(QWidget *widget)
{
    // The walk starts at widget itself, so the innermost enclosing sheet is chosen and a new sheet
    // stacks over it.
    for (QWidget *ancestor = widget; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *sheet = qobject_cast<SheetOverlay *>(ancestor))
            return sheet;
    }
    return widget->window();
}

} // namespace

DestructiveConfirmation::DestructiveConfirmation(const QString &title, const QString &message, const QString &confirmText)
    : RoundedPanel(Color::cardBackground(), kRadius)
    , m_cancel(new LiquidGlassButton(LiquidGlassButton::Kind::neutral, QStringLiteral("Cancel")))
    , m_confirm(new LiquidGlassButton(LiquidGlassButton::Kind::destructive, confirmText))
{
    setObjectName(QStringLiteral("destructiveConfirmation"));
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    // The bottom margin is 12, eight less than the other sides.
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding - 8);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.circle.fill"), 20, Color::danger()), 0, Qt::AlignTop);
    auto *titleLabel = (new StyledLabel(title, Font::subheading()))->color(Color::textPrimary())->wrapped();
    titleLabel->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(titleLabel, 1);
    column->addLayout(titleRow);

    auto *messageLabel = (new StyledLabel(message, Font::bodySmall()))->color(Color::textSecondary())->wrapped();
    messageLabel->setObjectName(QStringLiteral("message"));
    column->addWidget(messageLabel);

    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_confirm->setObjectName(QStringLiteral("confirm"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // The stretch pushes both buttons to the right edge, Cancel first.
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    setTabOrder(m_cancel, m_confirm);

    // Enter is Cancel's, also on the confirming button (this filter runs before its own).
    m_confirm->installEventFilter(this);
    connect(m_cancel, &LiquidGlassButton::clicked, this, [this] { answer(false); });
    connect(m_confirm, &LiquidGlassButton::clicked, this, [this] { answer(true); });
}

DestructiveConfirmation *DestructiveConfirmation::open(const QString &title, const QString &message,
                                                       const QString &confirmText, QWidget *parent)
{
    auto *confirmation = new DestructiveConfirmation(title, message, confirmText);
    auto *sheet = new SheetOverlay(confirmation, hostOf(parent), kRadius);
    confirmation->m_sheet = sheet;
    // A dismissal that starts at the sheet answers Cancel. The pointer is cleared first, so answer
    // does not call dismiss on the sheet that is already dismissing.
    connect(sheet, &SheetOverlay::dismissed, confirmation, [confirmation] {
        confirmation->m_sheet = nullptr;
        confirmation->answer(false);
    });
    confirmation->m_cancel->setFocus(Qt::OtherFocusReason);
    return confirmation;
}

void DestructiveConfirmation::cancel()
{
    answer(false);
}

void DestructiveConfirmation::answer(bool confirmed)
{
    // dismiss can lead back here through the dismissed signal, and both buttons stay clickable;
    // the flag keeps answered to one emission.
    if (m_answered)
        return;
    m_answered = true;
    // Emitted before dismissing, so receivers run while the sheet is still up.
    Q_EMIT answered(confirmed);
    if (m_sheet)
        m_sheet->dismiss();
}

bool DestructiveConfirmation::eventFilter(QObject *watched, QEvent *event)
{
    // Swallows Enter on the confirming button and answers Cancel instead; every other event goes
    // on to the button.
    if (watched == m_confirm && FocusRing::isEnterPress(event)) {
        answer(false);
        return true;
    }
    return RoundedPanel::eventFilter(watched, event);
}

#include "moc_destructive_confirmation.cpp"
