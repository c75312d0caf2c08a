#include "app/app_icon.h"

#include <QCoreApplication>

#include <cstdio>

// app_icons THEME-FOLDER: writes Verbalo's icon at every size into the hicolor theme folder
// (for example ~/.local/share/icons/hicolor).
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Q_INIT_RESOURCE(app_images);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: app_icons THEME-FOLDER\n");
        return 2;
    }
    if (!AppIcon::writeTheme(arguments.at(1))) {
        std::fprintf(stderr, "app_icons: cannot write the icons into %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
