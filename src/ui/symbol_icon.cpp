#include "ui/symbol_icon.h"

#include "core/diagnostics.h"
#include "ui/symbol_table.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

// The window with a sidebar, which the icon font has no glyph for: a rounded frame, a divider a
// third of the way across, and two short lines in the sidebar's pane. Strokes of a twelfth of the
// size, centred on whole pixels at the sizes the app uses.
void paintSidebar(QPainter &painter, const QRectF &rect, int pixelSize, const QColor &color)
{
    const qreal stroke = std::max(1.0, std::round(pixelSize / 12.0));
    const qreal side = pixelSize;
    const QRectF box(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const QRectF frame = QRectF(box.left() + 1, box.top() + side * 0.18, side - 2, side * 0.64)
                             .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const qreal divider = std::round(frame.left() + frame.width() / 3) + stroke / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, stroke * 1.5, stroke * 1.5);
    painter.drawLine(QPointF(divider, frame.top()), QPointF(divider, frame.bottom()));
    const qreal inset = stroke * 2;
    for (const qreal fraction : {0.3, 0.5}) {
        const qreal y = std::round(frame.top() + frame.height() * fraction) + stroke / 2;
        painter.drawLine(QPointF(frame.left() + inset, y), QPointF(divider - inset, y));
    }
    painter.restore();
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
    if (symbolName == QLatin1String("sidebar.left")) {
        paintSidebar(painter, rect, pixelSize, color);
        return;
    }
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
