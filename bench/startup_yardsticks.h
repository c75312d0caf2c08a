#pragma once

// What the start-up benchmarks measure Verbalo against: a bare Qt window (bare_qt_window), and the
// floor under Verbalo: the bare window with only what Verbalo's first screen must do, a step more
// in each (floor_qt_window.cpp). The first is the bare window.

#include "support/test_paths.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

struct Yardstick
{
    QString name;
    QString path;
};

inline QList<Yardstick> startupYardsticks()
{
    const QString here = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return {
        {QStringLiteral("bare Qt window"), TestPaths::fromEnvironment("VERBALO_BARE_WINDOW_EXECUTABLE")},
        {QStringLiteral("floor: bare + a line of text"), here + QStringLiteral("floor_text_window")},
        {QStringLiteral("floor: + the window icon"), here + QStringLiteral("floor_icon_window")},
        {QStringLiteral("floor: + the core layer's libraries"), here + QStringLiteral("floor_libraries_window")},
        {QStringLiteral("floor: + a keychain read"), here + QStringLiteral("floor_keychain_window")},
        {QStringLiteral("floor: + the fade to the next screen"), here + QStringLiteral("floor_fade_window")},
    };
}
