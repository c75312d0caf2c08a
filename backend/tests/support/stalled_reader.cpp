#include "support/stalled_reader.h"

#include <QFile>
#include <QTemporaryDir>

QString stalledReader(const QTemporaryDir &directory)
{
    const QString path = directory.filePath(QStringLiteral("stalled-reader"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexec sleep 600\n") < 0)
        return {};
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}
