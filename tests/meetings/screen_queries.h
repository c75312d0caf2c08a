#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// Lets widgets added to a shown screen show themselves (Qt shows them from the event loop).
inline void settle()
{
    QCoreApplication::processEvents();
}

// The visible descendants of a screen by object name, as the user sees them.
template<typename T = QWidget>
QList<T *> shownChildren(const QWidget *root, const QString &objectName)
{
    QList<T *> shown;
    for (T *child : root->findChildren<T *>(objectName)) {
        if (child->isVisibleTo(root))
            shown.append(child);
    }
    return shown;
}

template<typename T = QWidget>
T *shownChild(const QWidget *root, const QString &objectName)
{
    const QList<T *> shown = shownChildren<T>(root, objectName);
    return shown.isEmpty() ? nullptr : shown.constFirst();
}

// The texts of the visible labels of that name, in the order of the widget tree.
inline QStringList shownTexts(const QWidget *root, const QString &objectName)
{
    QStringList texts;
    for (const QLabel *label : shownChildren<QLabel>(root, objectName))
        texts.append(label->text());
    return texts;
}
