#pragma once

#include "support/ends_with_the_test.h"
#include "support/test_paths.h"

#include <QProcess>
#include <QStringList>
#include <QTest>

// Drives the x11_test_client helper: another X client that opens and changes windows, each
// command answered once the window manager shows its effect.
class X11ClientProcess
{
public:
    X11ClientProcess()
    {
        m_process.setProgram(TestPaths::x11TestClient());
        endsWithTheTest(m_process);
        m_process.start();
        m_ready = m_process.waitForStarted(5000) && readLine() == QLatin1String("ready");
    }
    ~X11ClientProcess()
    {
        // It ends once the window manager has let go of its windows: the next client, which the
        // server gives the same window ids, never has its windows taken for them.
        command({QStringLiteral("quit")});
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    X11ClientProcess(const X11ClientProcess &) = delete;
    X11ClientProcess &operator=(const X11ClientProcess &) = delete;

    bool isReady() const { return m_ready; }
    qint64 processId() const { return m_process.processId(); }

    // The answer's fields after "ok"; none when the command failed.
    std::optional<QStringList> command(const QStringList &fields)
    {
        m_process.write(fields.join(QLatin1Char('\t')).toUtf8() + '\n');
        QStringList answer = readLine().split(QLatin1Char('\t'));
        if (answer.value(0) != QLatin1String("ok")) {
            qWarning() << "x11_test_client:" << fields << "->" << answer;
            return std::nullopt;
        }
        answer.removeFirst();
        return answer;
    }

    // Opens a window and returns its id, 0 when it failed. The process id is the client's own
    // unless one is given.
    quint32 open(const QString &name, const QString &instance, const QString &className, const QString &title,
                 std::optional<qint64> processId = std::nullopt)
    {
        QStringList fields{QStringLiteral("open"), name, instance, className, title};
        if (processId)
            fields.append(QString::number(*processId));
        const auto answer = command(fields);
        return answer ? answer->value(0).toUInt() : 0;
    }
    bool act(const QString &verb, const QString &name, const QString &argument = {})
    {
        QStringList fields{verb, name};
        if (!argument.isNull())
            fields.append(argument);
        return command(fields).has_value();
    }

private:
    QString readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return {};
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    bool m_ready = false;
};
