#pragma once

#include "support/animations.h"
#include "ui/appearance.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

// One row for each colour scheme, in the column "scheme".
inline void addColourSchemeRows()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

// Where a screenshot of that name goes: "<name>-light.png" or "<name>-dark.png" in the directory
// VERBALO_SCREENSHOT_DIR names; empty when it names none.
inline QString screenshotPath(const QString &name, ColorScheme scheme)
{
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return QString();
    return QDir(directory).filePath(
        name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
}

// Lets every layout under `window` give its widgets the sizes they now ask for: lays out what asked
// to be laid out, again and again until a pass moves or resizes nothing (a control that takes the
// room of its focus ring as its layout first runs asks its parent to lay out once more); false when
// a pass still changes something after `passes` of them.
inline bool settleLayouts(QWidget *window, int passes = 20)
{
    const auto geometries = [window] {
        QList<QRect> all;
        for (const QWidget *widget : window->findChildren<QWidget *>())
            all.append(widget->geometry());
        return all;
    };
    QList<QRect> before = geometries();
    for (int pass = 0; pass < passes; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<QRect> after = geometries();
        if (after == before)
            return true;
        before = after;
    }
    return false;
}

// Saves what a window shows as "<name>-light.png" or "<name>-dark.png" when
// VERBALO_SCREENSHOT_DIR names a directory; does nothing otherwise. On an X server it is the
// whole screen as the server has it (the root window, frames and all); elsewhere the window's
// own rendering.
inline void saveScreenshot(QWidget *window, const QString &name, ColorScheme scheme)
{
    const QString file = screenshotPath(name, scheme);
    if (file.isEmpty())
        return;
    QVERIFY2(waitForRest(window->window()),
             qPrintable(name + QStringLiteral(": still animating after 5 s: ")
                        + describeActiveAnimations(window->window())));
    QVERIFY2(settleLayouts(window->window()), qPrintable(name + QStringLiteral(": its layout never settled")));
    window->window()->repaint();
    const QPixmap shown =
        QGuiApplication::platformName() == QLatin1String("xcb") ? window->screen()->grabWindow(0) : window->grab();
    shown.save(file);
}

// Saves the window's own rendering as "<name>.png" when VERBALO_SCREENSHOT_DIR names a directory
// (frames of an animation on a test clock: nothing waits).
inline void saveFrame(QWidget *window, const QString &name)
{
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        window->grab().save(QDir(directory).filePath(name + QStringLiteral(".png")));
}
