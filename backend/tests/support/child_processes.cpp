/*
 * Finds processes through /proc. statOf reads one process's stat line. childrenOf scans every
 * numeric entry for a given parent and program name, and the other helpers count the live children
 * or check whether one process has ended.
 */
#include "support/child_processes.h"

#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// The fields of a stat line that the helpers need; parent stays as text and is compared to the id
// as text.
struct Stat
{
    QByteArray name;
    char state = 0;
    QByteArray parent;
};

// "pid (name) state parent ...": the name may hold spaces, the rest does not.
std::optional<Stat> statOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype nameStart = line.indexOf('(');
    // The last ')' is used, because the name itself may contain ')'.
    const qsizetype nameEnd = line.lastIndexOf(')');
    // Skipping two bytes passes ") ", so rest starts with the state letter and then the parent id.
    const QList<QByteArray> rest = line.mid(nameEnd + 2).split(' ');
    if (nameStart < 0 || nameEnd < nameStart || rest.size() < 2 || rest.at(0).isEmpty())
        return std::nullopt;
    return Stat{line.mid(nameStart + 1, nameEnd - nameStart - 1), rest.at(0).at(0), rest.at(1)};
}

} // namespace

QList<ChildProcess> childrenOf(qint64 parent, QByteArrayView name)
{
    const QByteArray parentId = QByteArray::number(parent);
    // The system keeps only the first 15 characters of a program's name, so the wanted name is cut
    // the same way before comparing.
    const QByteArrayView shownName = name.first(std::min<qsizetype>(name.size(), 15));
    QList<ChildProcess> children;
    // Entries that are not processes have no stat file and are skipped by statOf.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<Stat> stat = statOf(pid);
        if (stat && stat->parent == parentId && stat->name == shownName)
            children.append({pid.toLongLong(), stat->state});
    }
    return children;
}

int childrenNamed(QByteArrayView name)
{
    const QList<ChildProcess> children = childrenOf(QCoreApplication::applicationPid(), name);
    // Children in state 'Z' have ended and only wait to be waited for, so they are not counted.
    return int(std::count_if(children.cbegin(), children.cend(),
                             [](const ChildProcess &child) { return child.state != 'Z'; }));
}

int documentReadersAlive()
{
    return childrenNamed(QFileInfo(TestPaths::backendExecutable()).fileName().toLocal8Bit());
}

bool hasEnded(qint64 pid)
{
    const std::optional<Stat> stat = statOf(QString::number(pid));
    // A process whose stat cannot be read counts as ended.
    return !stat || stat->state == 'Z';
}
