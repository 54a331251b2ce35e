/*
 * Draws every picture and icon the program uses with QPainter at run time. Backgrounds are linear
 * gradients from gradient(), some with one mark painted over them. Glyphs are pen strokes in a
 * 20-by-20 logical square, drawn by drawGlyph and rendered by glyphPixmap at a device-pixel ratio.
 * inkedIcon bundles them into a QIcon at 1x and 2x. icon() picks white ink for the caption glyphs
 * and kDeep for the rest, and darkIcon always uses kDeep.
 */
#include "widgets/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Artwork {
namespace {

const QColor kDeep(0x1f, 0x4e, 0x79);
const QColor kSea(0x2e, 0x86, 0xab);
const QColor kMist(0xe8, 0xf1, 0xf5);

// The colour runs from "from" at the top (the left edge when vertical is false) to "to" at the
// bottom (or right). fillRect covers the whole pixmap, so its unset contents never show.
QPixmap gradient(QSize size, const QColor &from, const QColor &to, bool vertical = true) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, vertical ? 0 : size.width(), vertical ? size.height() : 0);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(pixmap.rect(), g);
    return pixmap;
}

QPen glyphPen(const QColor &color, qreal width = 1.6) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Coordinates are logical pixels in a 20-by-20 square, the size glyphPixmap renders and the
// caption buttons use.
void drawGlyph(QPainter &p, Glyph glyph, const QColor &ink) {
    p.setPen(glyphPen(ink));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Close:
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    case Glyph::Maximize:
        p.drawRect(QRectF(4.5, 5.5, 11, 9));
        p.drawLine(QPointF(4.5, 7.5), QPointF(15.5, 7.5));
        break;
    case Glyph::Minimize:
        p.drawLine(QPointF(5, 14), QPointF(15, 14));
        break;
    case Glyph::Info:
        p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
        p.drawLine(QPointF(10, 9), QPointF(10, 14));
        p.drawPoint(QPointF(10, 6.5));
        break;
    case Glyph::Help: {
        p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
        QPainterPath q;
        q.moveTo(7.8, 8.2);
        q.cubicTo(7.8, 5.6, 12.4, 5.6, 12.4, 8.2);
        q.cubicTo(12.4, 9.8, 10, 9.8, 10, 11.6);
        p.drawPath(q);
        p.drawPoint(QPointF(10, 14));
        break;
    }
    case Glyph::Dictionary:
        p.drawRect(QRectF(5.5, 3.5, 9, 13));
        p.drawLine(QPointF(7.5, 7), QPointF(12.5, 7));
        p.drawLine(QPointF(7.5, 10), QPointF(12.5, 10));
        p.drawLine(QPointF(7.5, 13), QPointF(11, 13));
        break;
    case Glyph::AddFiles:
        p.drawRect(QRectF(3.5, 3.5, 10, 13));
        p.drawLine(QPointF(12, 13), QPointF(18, 13));
        p.drawLine(QPointF(15, 10), QPointF(15, 16));
        break;
    case Glyph::Send:
        p.drawRect(QRectF(2.5, 5.5, 15, 10));
        p.drawPolyline(QPolygonF({QPointF(2.5, 5.5), QPointF(10, 11), QPointF(17.5, 5.5)}));
        break;
    case Glyph::Add:
        p.drawLine(QPointF(10, 4), QPointF(10, 16));
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        break;
    case Glyph::Delete:
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        break;
    case Glyph::Refresh:
        // Angles are in sixteenths of a degree. The arc starts at 60 degrees and sweeps 280,
        // ending at 340, so the gap from 340 round to 60 degrees, at the top right, holds the
        // arrowhead drawn next.
        p.drawArc(QRectF(4.5, 4.5, 11, 11), 60 * 16, 280 * 16);
        p.drawPolyline(QPolygonF({QPointF(13, 3), QPointF(15.5, 5.5), QPointF(12.5, 7)}));
        break;
    case Glyph::Save:
        p.drawRect(QRectF(4.5, 4.5, 11, 11));
        p.drawRect(QRectF(7.5, 4.5, 5, 4));
        p.drawLine(QPointF(7, 12.5), QPointF(13, 12.5));
        break;
    }
}

QPixmap glyphPixmap(Glyph glyph, const QColor &ink, qreal scale) {
    // At scale 2.0 the pixmap is 40 by 40 device pixels, but the device-pixel ratio keeps painter
    // coordinates at 20 by 20, so drawGlyph needs no scaling. The transparent fill is needed
    // because a new pixmap's contents are undefined.
    QPixmap pixmap(QSize(20, 20) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlyph(p, glyph, ink);
    return pixmap;
}

} // namespace

QPixmap captionBar() {
    QPixmap pixmap = gradient(QSize(64, 75), kDeep, kSea);
    QPainter p(&pixmap);
    p.setPen(QColor(255, 255, 255, 40));
    // A faint white line (alpha 40 of 255) along the top row, from column 0 to the last column,
    // 63.
    p.drawLine(0, 0, 63, 0);
    return pixmap;
}

QPixmap fieldsPanel() {
    return gradient(QSize(64, 100), kMist, QColor(0xd4, 0xe4, 0xec));
}

QPixmap header() {
    return gradient(QSize(64, 17), QColor(0xc9, 0xdc, 0xe6), QColor(0xa9, 0xc6, 0xd6));
}

QPixmap aboutPanel() {
    QPixmap pixmap = gradient(QSize(216, 256), Qt::white, kMist);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x86, 0xab, 28));
    // The circle spans x 120 to 300 and y -60 to 120, so on the 216-wide panel only its lower-left
    // part shows, as a translucent curve in the top-right corner.
    p.drawEllipse(QRectF(120, -60, 180, 180));
    return pixmap;
}

QColor outline() {
    return kDeep;
}

QFont arial(int pixels, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

static QIcon inkedIcon(Glyph glyph, const QColor &ink) {
    QIcon result;
    // A 1x and a 2x rendering, so QIcon can pick the sharper one on high-density screens.
    result.addPixmap(glyphPixmap(glyph, ink, 1.0));
    result.addPixmap(glyphPixmap(glyph, ink, 2.0));
    return result;
}

QIcon icon(Glyph glyph) {
    const bool onCaption = glyph == Glyph::Close || glyph == Glyph::Maximize ||
                           glyph == Glyph::Minimize || glyph == Glyph::Info || glyph == Glyph::Help;
    return inkedIcon(glyph, onCaption ? QColor(Qt::white) : kDeep);
}

QIcon darkIcon(Glyph glyph) {
    return inkedIcon(glyph, kDeep);
}

} // namespace Artwork
