#include "support/child_processes.h"

#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

int childrenNamed(QByteArrayView name)
{
    const QByteArray parent = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray shownName = "(" + name.first(std::min<qsizetype>(name.size(), 15)).toByteArray() + ")";
    int alive = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ...": the name may hold spaces, the rest does not.
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(nameEnd + 2).split(' ');
        if (line.contains(shownName) && rest.size() > 1 && rest.at(0) != "Z" && rest.at(1) == parent)
            ++alive;
    }
    return alive;
}

int documentReadersAlive()
{
    return childrenNamed(QFileInfo(TestPaths::backendExecutable()).fileName().toLocal8Bit());
}
