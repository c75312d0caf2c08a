#include "app/app_icon.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace AppIcon {
namespace {
const QString kLogo = QStringLiteral(":/images/verbalo-logo.svg");
}

QList<int> sizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256, 512};
}

QImage image(int size)
{
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QSvgRenderer renderer(kLogo);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return drawn;
}

QIcon icon()
{
    QIcon drawn;
    for (const int size : sizes())
        drawn.addPixmap(QPixmap::fromImage(image(size)));
    return drawn;
}

bool writeTheme(const QString &themeDirectory)
{
    const QDir theme(themeDirectory);
    const QString file = QLatin1String(kName);
    for (const int size : sizes()) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!theme.mkpath(folder) || !image(size).save(theme.filePath(folder + QLatin1Char('/') + file + QStringLiteral(".png"))))
            return false;
    }
    const QString scalable = theme.filePath(QStringLiteral("scalable/apps/") + file + QStringLiteral(".svg"));
    QFile::remove(scalable);
    return theme.mkpath(QStringLiteral("scalable/apps")) && QFile::copy(kLogo, scalable)
           && QFile::setPermissions(scalable, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace AppIcon
