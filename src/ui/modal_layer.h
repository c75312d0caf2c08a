#pragma once

#include <QWidget>

// A layer over the widgets of its parent that keeps the keyboard while it is shown: it takes
// focus when it appears, Tab and Shift+Tab cycle through its own controls, key presses that no
// control inside handled stop here (the shortcuts of the widgets beneath included), and focus
// that moves to a widget beneath it comes back.
class ModalLayer : public QWidget
{
    Q_OBJECT

public:
    explicit ModalLayer(QWidget *parent = nullptr);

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

private:
    // The visible, enabled controls inside that take Tab focus, in Tab order.
    QList<QWidget *> tabControls() const;
    // A widget of the parent's that this layer covers: not inside it, nor inside another layer.
    bool isBeneath(const QWidget *widget) const;
};
