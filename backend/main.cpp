#include "backend.h"
#include "backend_options.h"
#include "clock.h"

#include <QCoreApplication>

#include <cstdio>

// The local backend: speaks Verbalo's REST interface on this machine.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("verbalo-backend"));

    const auto parsed = BackendOptions::parse(QCoreApplication::arguments());
    if (const auto *message = std::get_if<BackendOptions::Message>(&parsed)) {
        std::fprintf(message->exitCode == 0 ? stdout : stderr, "%s\n", qPrintable(message->text));
        return message->exitCode;
    }

    SystemClock clock;
    try {
        const Backend backend(std::get<BackendOptions>(parsed), clock);
        std::printf("Verbalo backend listening on %s\n", qPrintable(backend.address().toString()));
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "verbalo-backend: %s\n", error.what());
        return 1;
    }
}
