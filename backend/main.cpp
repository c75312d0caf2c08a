#include "backend.h"
#include "backend_options.h"
#include "clock.h"
#include "documents/document_reader.h"
#include "signal_watcher.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include <malloc.h>

// The local backend: speaks Verbalo's REST interface on this machine.
int main(int argc, char *argv[])
{
    // Replies of some hundred kilobytes are built and freed all the time: keep that memory in
    // the heap instead of mapping it and giving it back to the system for every request.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // Started again by itself to read one uploaded document, with limits of its own.
    if (argc > 1 && std::strcmp(argv[1], DocumentReader::kChildArgument) == 0) {
        QStringList arguments;
        for (int index = 2; index < argc; ++index)
            arguments.append(QString::fromLocal8Bit(argv[index]));
        return DocumentReader::runChild(arguments);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("verbalo-backend"));

    const auto parsed = BackendOptions::parse(QCoreApplication::arguments());
    if (const auto *message = std::get_if<BackendOptions::Message>(&parsed)) {
        std::fprintf(message->exitCode == 0 ? stdout : stderr, "%s\n", qPrintable(message->text));
        return message->exitCode;
    }

    SystemClock clock;
    try {
        const BackendOptions &options = std::get<BackendOptions>(parsed);
        if (!options.isLoopbackOnly()) {
            std::fprintf(stderr,
                         "verbalo-backend: warning: listening on %s, which other machines may reach; anyone who "
                         "reaches the sign-in page can sign in as any account.\n",
                         qPrintable(options.host.toString()));
        }
        // SIGTERM or SIGINT ends the loop, so that a stop asked for from outside ends the backend as
        // the end of main() does: work under way is finished or kept for the next start, the
        // database closed, exit code 0.
        const SignalWatcher stopSignals({SIGTERM, SIGINT}, [](int) { QCoreApplication::quit(); });
        const Backend backend(options, clock);
        std::printf("Verbalo backend listening on %s\n", qPrintable(backend.address().toString()));
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "verbalo-backend: %s\n", error.what());
        return 1;
    }
}
