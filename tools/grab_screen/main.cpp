// grab_screen OUTPUT.png: saves the primary screen of $DISPLAY.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: grab_screen OUTPUT.png\n");
        return 2;
    }
    // A window id of 0 grabs the whole primary screen rather than one window.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    // Exits with 0 once the PNG is written and 1 when saving fails; the image format follows the
    // file name's suffix.
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
