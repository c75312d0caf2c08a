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

QList<int> smallSizes()
{
    QList<int> small = sizes();
    small.removeIf([](int size) { return size > 64; });
    return small;
}

namespace {

const QString kLogo = QStringLiteral(":/images/verbalo-logo.svg");

// Drawn premultiplied, the format the painter fills fastest (the other takes it half again as
// long), and handed over in the format the X server takes window icons in, converted here in
// place: QImage's own conversion of a large icon would start Qt's thread pool.
QImage draw(QSvgRenderer &renderer, int size)
{
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    for (int y = 0; y < size; ++y) {
        auto *line = reinterpret_cast<QRgb *>(drawn.scanLine(y));
        for (int x = 0; x < size; ++x)
            line[x] = qUnpremultiply(line[x]);
    }
    drawn.reinterpretAsFormat(QImage::Format_ARGB32);
    return drawn;
}

// Draws each size when asked and keeps none: the window system takes the icon's pixmaps once,
// and the largest alone would hold a megabyte for as long as Verbalo runs.
class LogoIconEngine final : public QIconEngine
{
public:
    explicit LogoIconEngine(QList<int> sizes)
        : m_renderer(kLogo)
        , m_sizes(std::move(sizes))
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
        for (const int size : m_sizes)
            available.append(QSize(size, size));
        return available;
    }

    QIconEngine *clone() const override { return new LogoIconEngine(m_sizes); }

private:
    QSvgRenderer m_renderer;
    QList<int> m_sizes;
};

} // namespace

QImage image(int size)
{
    QSvgRenderer renderer(kLogo);
    return draw(renderer, size);
}

QIcon icon()
{
    return QIcon(new LogoIconEngine(sizes()));
}

QIcon smallIcon()
{
    return QIcon(new LogoIconEngine(smallSizes()));
}

bool writeTheme(const QString &themeDirectory)
{
    const QDir theme(themeDirectory);
    const QString file = QLatin1String(kName);
    for (const int size : sizes()) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!theme.mkpath(folder)
            || !image(size).save(theme.filePath(folder + QLatin1Char('/') + file + QStringLiteral(".png"))))
            return false;
    }
    const QString scalable = theme.filePath(QStringLiteral("scalable/apps/") + file + QStringLiteral(".svg"));
    QFile::remove(scalable);
    return theme.mkpath(QStringLiteral("scalable/apps")) && QFile::copy(kLogo, scalable)
        && QFile::setPermissions(scalable, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace AppIcon
