#pragma once

#include "support/test_paths.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The bytes of a reply fixture under tests/fixtures/api/; a missing fixture ends the test run.
inline QByteArray apiFixture(const QString &name)
{
    QFile file(TestPaths::fixturesDir() + QStringLiteral("/api/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}
