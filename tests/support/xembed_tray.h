#pragma once

#include <QProcess>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QtCore/qtestsupport_core.h>

// trayer, an XEmbed tray at the top right of the screen, started for a test on its X server;
// true once Qt sees the tray.
inline bool startXEmbedTray(QProcess &trayer)
{
    trayer.start(QStringLiteral("trayer"),
                 {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                  QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                  QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("32"),
                  QStringLiteral("--SetDockType"), QStringLiteral("true")});
    return trayer.waitForStarted(5000)
        && QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
}
