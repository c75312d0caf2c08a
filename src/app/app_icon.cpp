#include "app/app_icon.h"

#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace AppIcon {

QList<int> sizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256, 512};
}

namespace {

const QString kLogo = QStringLiteral(":/images/verbalo-logo.svg");

// Drawn straight into the format the X server takes window icons in: converting a large icon
// would start Qt's thread pool.
QImage draw(QSvgRenderer &renderer, int size)
{
    QImage drawn(size, size, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return drawn;
}

// Draws each size when asked and keeps none: the window system takes the icon's pixmaps once,
// and the largest alone would hold a megabyte for as long as Verbalo runs.
class LogoIconEngine final : public QIconEngine
{
public:
    LogoIconEngine()
        : m_renderer(kLogo)
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QPixmap::fromImage(draw(m_renderer, side), Qt::NoFormatConversion);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        m_renderer.render(painter, QRectF(rect));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> available;
        for (const int size : sizes())
            available.append(QSize(size, size));
        return available;
    }

    QIconEngine *clone() const override { return new LogoIconEngine; }

private:
    QSvgRenderer m_renderer;
};

} // namespace

QImage image(int size)
{
    QSvgRenderer renderer(kLogo);
    return draw(renderer, size);
}

QIcon icon()
{
    return QIcon(new LogoIconEngine);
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
