#include "app/quit_signals.h"

#include "core/diagnostics.h"

#include <QCoreApplication>

void QuitSignals::quitEveryLoop(int signal)
{
    Diagnostics::print(QStringLiteral("ℹ️ Signal %1: quitting").arg(signal));
    // Unlike quit(), exit() is heard once exec() has returned.
    QCoreApplication::exit(0);
}
