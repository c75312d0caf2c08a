#pragma once

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QTest>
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

inline void clickOn(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

// A window of the main window's detail size around one screen, on the app's background.
struct ScreenWindow
{
    QWidget window;
    explicit ScreenWindow(QWidget *screen)
    {
        window.setAutoFillBackground(true);
        ThemeBinding::bindPalette(&window, QPalette::Window, Color::appBackground());
        screen->setParent(&window);
        window.resize(1100, 760);
        screen->resize(window.size());
        window.show();
    }
};
