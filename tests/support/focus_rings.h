#pragma once

#include "ui/focus_ring.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

// The buttons shown in `root` that the keyboard reaches (Tab) but that would show no rounded focus
// ring, by object name (or text).
inline QStringList buttonsWithoutFocusRing(const QWidget *root)
{
    QStringList missing;
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(root) && (button->focusPolicy() & Qt::TabFocus) && !FocusRing::of(button))
            missing.append(button->objectName().isEmpty() ? button->text() : button->objectName());
    }
    return missing;
}
