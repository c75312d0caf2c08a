#pragma once

#include <QPointer>
#include <QWidget>

// A layer over the widgets of its parent that keeps the keyboard while it is shown: it takes
// focus when it appears, Tab and Shift+Tab cycle through its own controls, key presses that no
// control inside handled stop here (the shortcuts of the widgets beneath included), and focus
// that moves to a widget beneath it comes back. When it goes, the focus returns to the control
// that had it before the layer came (a sheet's opener, or the button of a sheet beneath that
// asked for a confirmation), if that control is still there.
class ModalLayer : public QWidget
{
    Q_OBJECT

public:
    explicit ModalLayer(QWidget *parent = nullptr);
    ~ModalLayer() override;

    // Focuses where its content starts (the focus proxy of a widget directly inside, e.g. a
    // harmless "Close" rather than a destructive first button, or that widget itself when it
    // takes the focus by click alone: it opens with no control focused and is no Tab stop), else
    // the first control inside that takes Tab focus, else the layer itself.
    void takeFocus();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The visible, enabled controls inside that take Tab focus, in Tab order.
    QList<QWidget *> tabControls() const;
    // A widget of the parent's that this layer covers: not inside it, nor inside another layer.
    bool isBeneath(const QWidget *widget) const;
    // Gives the focus that was inside back to where it was before the layer came.
    void returnFocus();

    QPointer<QWidget> m_focusBefore;
    bool m_leaving = false; // being destroyed while shown: it no longer takes the focus back
};
