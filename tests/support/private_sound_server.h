#pragma once

#include "support/ends_with_the_test.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// A PulseAudio sound server of one test, which the test may kill and start again: its own runtime
// directory and socket, a null sink for the speakers (the default sink, whose monitor is the system
// audio) and one for the microphone feed (whose monitor is the default source). Clients of this
// process reach it through PULSE_SERVER, set by start(). Stopped with the object.
class PrivateSoundServer
{
public:
    static constexpr auto kSpeakers = "private_speakers";

    PrivateSoundServer()
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        endsWithTheTest(m_process);
    }
    ~PrivateSoundServer()
    {
        kill();
        qunsetenv("PULSE_SERVER");
    }
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    QString address() const { return QStringLiteral("unix:") + m_runtime.filePath(QStringLiteral("native")); }

    // Starts the server (again) and makes it this process's; true once it answers.
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // Off the session bus, where the test services' own server holds the sound server's name.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-exit"),
                         QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=")
                             + m_runtime.filePath(QStringLiteral("native")),
                         QStringLiteral("-L"),
                         QStringLiteral("module-null-sink sink_name=%1 format=float32le rate=44100 channels=2").arg(QLatin1String(kSpeakers)),
                         QStringLiteral("-L"),
                         QStringLiteral("module-null-sink sink_name=private_microphone format=s16le rate=48000 channels=1")});
        qputenv("PULSE_SERVER", address().toUtf8());
        if (!QTest::qWaitFor([&] { return pactl({QStringLiteral("info")}); }, 10000))
            return false;
        return pactl({QStringLiteral("set-default-sink"), QLatin1String(kSpeakers)})
            && pactl({QStringLiteral("set-default-source"), QStringLiteral("private_microphone.monitor")});
    }

    // Ends the server at once, as a crash would.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
        QFile::remove(m_runtime.filePath(QStringLiteral("native")));
    }

    QByteArray output() { return m_process.readAll(); }

private:
    bool pactl(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + address()} + arguments);
        return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    QTemporaryDir m_runtime;
    QProcess m_process;
};
