#include <QCoreApplication>

// The local backend: speaks Verbalo's REST interface on this machine.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("verbalo-backend"));
    return 0;
}
