#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The bytes of a reply fixture under tests/fixtures/api/; a missing fixture ends the test run.
inline QByteArray apiFixture(const QString &name)
{
    QFile file(QStringLiteral(VERBALO_FIXTURES_DIR "/api/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}
