#pragma once

#include "ui/rounded_panel.h"

class LiquidGlassButton;
class SheetOverlay;

// The question before something that cannot be undone, as the app's own sheet: a card with a
// warning symbol, the title and the message (plain text, wrapped, never cut), "Cancel" and the
// confirming button. Cancel is the default: it has the focus, Enter and Return answer Cancel
// wherever the focus is, and so does Escape. Only pressing the confirming button (a click, or
// Space once the focus was moved to it) confirms.
class DestructiveConfirmation : public RoundedPanel
{
    Q_OBJECT

public:
    static constexpr int kWidth = 380;

    // Opens the sheet over the sheet `parent` is shown in, else over `parent`'s window. It is
    // destroyed after it answered.
    static DestructiveConfirmation *open(const QString &title, const QString &message, const QString &confirmText,
                                         QWidget *parent);

    LiquidGlassButton *cancelButton() const { return m_cancel; }
    LiquidGlassButton *confirmButton() const { return m_confirm; }
    // Closes it as if Cancel was pressed.
    void cancel();

Q_SIGNALS:
    // Once, as it closes.
    void answered(bool confirmed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DestructiveConfirmation(const QString &title, const QString &message, const QString &confirmText);
    void answer(bool confirmed);

    LiquidGlassButton *m_cancel;
    LiquidGlassButton *m_confirm;
    SheetOverlay *m_sheet = nullptr;
    bool m_answered = false;
};
