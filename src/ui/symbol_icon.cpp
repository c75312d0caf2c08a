#include "ui/symbol_icon.h"

#include "core/diagnostics.h"
#include "ui/symbol_table.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

namespace {

const char kFontPath[] = "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf";
const char kFontFamily[] = "Material Design Icons";

// The family of the icon font, found with the first font asked for (`probe`, at its pixel size).
QString iconFamily(const QFont &probe)
{
    // The desktop's font is used when the family resolves to it; asking for the one family costs
    // the font engine the first drawing needs anyway, where listing the desktop's families would
    // resolve every alias. Otherwise it is loaded from its file.
    static const QString family = [&probe] {
        if (QFontInfo(probe).family() == probe.family())
            return probe.family();
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontPath));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.constFirst();
        Diagnostics::print(QStringLiteral("⚠️ SymbolIcon: icon font not found at %1").arg(QString::fromLatin1(kFontPath)));
        return probe.family();
    }();
    return family;
}

} // namespace

QFont SymbolIcon::font(int pixelSize)
{
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setFamily(iconFamily(font));
    return font;
}

QString SymbolIcon::glyph(const QString &symbolName)
{
    const std::optional<char32_t> codePoint = SymbolTable::codePoint(symbolName);
    if (!codePoint)
        return {};
    return QString::fromUcs4(&*codePoint, 1);
}

QPixmap SymbolIcon::pixmap(const QString &symbolName, int pixelSize, const QColor &color, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(pixelSize, pixelSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, pixelSize, pixelSize), symbolName, pixelSize, color);
    return pixmap;
}

QIcon SymbolIcon::icon(const QString &symbolName, int pixelSize, const QColor &color)
{
    QIcon icon;
    icon.addPixmap(pixmap(symbolName, pixelSize, color, 1.0));
    icon.addPixmap(pixmap(symbolName, pixelSize, color, 2.0));
    return icon;
}

void SymbolIcon::paint(QPainter &painter, const QRectF &rect, const QString &symbolName, int pixelSize,
                       const QColor &color)
{
    const QString text = glyph(symbolName);
    if (text.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}
