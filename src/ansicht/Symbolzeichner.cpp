/*
 * Paints each pictogram from lines, polygons and ellipses measured in fractions of the field's
 * shorter side, so one drawing serves every size. The icon function renders the same drawing twice
 * into pixmaps, once for each look. Curved arrows go through a helper that leaves its own pen and
 * brush set; the public paint function brackets everything with save and restore, so the caller's
 * painter comes back unchanged.
 */
#include "Symbolzeichner.h"

#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace Symbolzeichner {

namespace {

// An arc of radius r round c from `von` to `bis` degrees (Qt angles: 0 at
// three o'clock, counter-clockwise), with an arrow head at its end.
void pfeilbogen(QPainter& p, QPointF c, double r, double von, double bis, double breite, const QColor& farbe) {
    QPen stift(farbe, breite, Qt::SolidLine, Qt::RoundCap);
    p.setPen(stift);
    p.setBrush(Qt::NoBrush);
    const QRectF kreis(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // drawArc wants whole sixteenths of a degree, and its last argument is the span, not the end
    // angle. From -60 to 120 degrees this gives a start of -960 and a span of 2880.
    p.drawArc(kreis, static_cast<int>(std::lround(von * 16)), static_cast<int>(std::lround((bis - von) * 16)));
    // The head points along the arc's direction at its end.
    const double w = bis * M_PI / 180.0;
    // The sine is subtracted because y grows downwards on the canvas while the angles run
    // counter-clockwise.
    const QPointF ende(c.x() + r * std::cos(w), c.y() - r * std::sin(w));
    const double richtung = bis > von ? 1.0 : -1.0;
    // The derivative of the point on the circle, flipped when the arc runs clockwise. At an end of
    // 120 degrees, running counter-clockwise, it is about (-0.87, 0.5): left and down.
    const QPointF tangente(-std::sin(w) * richtung, -std::cos(w) * richtung);
    const QPointF normale(tangente.y(), -tangente.x());
    // The head scales with the line: its tip lies 1.9 line widths beyond the arc's end, and its
    // base reaches 0.9 of that to either side.
    const double k = breite * 1.9;
    QPolygonF kopf;
    kopf << ende + tangente * k << ende + normale * k * 0.9 << ende - normale * k * 0.9;
    p.setPen(Qt::NoPen);
    p.setBrush(farbe);
    p.drawPolygon(kopf);
}

}  // namespace

void zeichne(QPainter& p, Symbol symbol, const QRectF& feld, const QColor& farbe) {
    // The shorter side is the unit for all sizes below, which keeps the proportions in a field
    // that is not square.
    const double s = std::min(feld.width(), feld.height());
    const QPointF c = feld.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (symbol) {
        case Symbol::spielen: {
            // A width of 0.87 times the height is close to that of an equilateral triangle. With s
            // = 20 the height is 16 and the width about 13.9, of which 0.4 lies left of the centre
            // and 0.6 right of it.
            const double h = s * 0.8, b = h * 0.87;
            QPolygonF d;
            d << QPointF(c.x() - b * 0.4, c.y() - h / 2) << QPointF(c.x() + b * 0.6, c.y())
              << QPointF(c.x() - b * 0.4, c.y() + h / 2);
            p.setPen(Qt::NoPen);
            p.setBrush(farbe);
            p.drawPolygon(d);
            break;
        }
        case Symbol::stopp: {
            const double k = s * 0.72;
            p.setPen(Qt::NoPen);
            p.setBrush(farbe);
            p.drawRoundedRect(QRectF(c.x() - k / 2, c.y() - k / 2, k, k), k * 0.15, k * 0.15);
            break;
        }
        case Symbol::zurueckdrehen:
            // Open at the top left; the head sits there and points anticlockwise.
            pfeilbogen(p, c, s * 0.36, -60, 120, std::max(1.2, s * 0.11), farbe);
            break;
        case Symbol::sync:
            // Two arcs of 140 degrees, half a turn apart, leave gaps of 40 degrees for the heads.
            // The line width has a lower bound so that small icons stay legible.
            pfeilbogen(p, c, s * 0.36, 20, 160, std::max(1.2, s * 0.1), farbe);
            pfeilbogen(p, c, s * 0.36, 200, 340, std::max(1.2, s * 0.1), farbe);
            break;
        case Symbol::welle: {
            p.setPen(QPen(farbe, std::max(1.0, s * 0.08), Qt::SolidLine, Qt::RoundCap));
            // Fractions of s, scaled by 0.7 again below: the tallest bar is 0.56 s high.
            const double hoehen[] = {0.25, 0.55, 0.8, 0.45, 0.3};
            for (int i = 0; i < 5; ++i) {
                const double x = feld.left() + s * (0.1 + 0.13 * i);
                const double h = s * hoehen[i] * 0.7;
                p.drawLine(QPointF(x, c.y() - h / 2), QPointF(x, c.y() + h / 2));
            }
            const QPointF lupe(feld.left() + s * 0.72, c.y() + s * 0.08);
            const double r = s * 0.16;
            // The ring overlaps the last bar, at 0.62 s; without a fill the bar stays visible
            // through the glass.
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(lupe, r, r);
            // The handle starts at 0.7 r in both directions, which is nearly the ring's edge at 45
            // degrees, and runs outwards from there.
            p.drawLine(lupe + QPointF(r * 0.7, r * 0.7), lupe + QPointF(r * 1.8, r * 1.8));
            break;
        }
        case Symbol::schere: {
            const double r = s * 0.14;
            p.setPen(QPen(farbe, std::max(1.0, s * 0.08), Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            const QPointF ring1(c.x() - s * 0.22, c.y() + s * 0.25), ring2(c.x() + s * 0.22, c.y() + s * 0.25);
            p.drawEllipse(ring1, r, r);
            p.drawEllipse(ring2, r, r);
            // The offset (0.6 r, 0.8 r) has length r, so each blade starts exactly on its ring.
            // Each runs to the opposite upper side, which makes the two cross.
            p.drawLine(ring1 + QPointF(r * 0.6, -r * 0.8), QPointF(c.x() + s * 0.28, c.y() - s * 0.4));
            p.drawLine(ring2 + QPointF(-r * 0.6, -r * 0.8), QPointF(c.x() - s * 0.28, c.y() - s * 0.4));
            break;
        }
        case Symbol::aufnahme: {
            p.setPen(QPen(farbe, std::max(1.0, s * 0.09)));
            p.setBrush(Qt::NoBrush);
            // Radius 0.42 s plus half the line width of 0.09 s reaches 0.465 s, just inside the
            // field.
            p.drawEllipse(c, s * 0.42, s * 0.42);
            p.setPen(Qt::NoPen);
            p.setBrush(farbe);
            p.drawEllipse(c, s * 0.24, s * 0.24);
            break;
        }
        case Symbol::allesExport: {
            const double b = std::max(1.0, s * 0.07);
            p.setPen(QPen(farbe, b, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            // The back tray, offset up and right, then the front tray open at the top.
            const double x0 = feld.left() + s * 0.12, y0 = c.y() - s * 0.02, w = s * 0.62, h = s * 0.44;
            // The rim is drawn in two pieces, leaving the middle half of its width open.
            p.drawPolyline(QPolygonF{QPointF(x0 + s * 0.14, y0 - s * 0.1), QPointF(x0 + s * 0.14 + w * 0.25, y0 - s * 0.1)});
            p.drawPolyline(QPolygonF{QPointF(x0 + s * 0.14 + w * 0.75, y0 - s * 0.1), QPointF(x0 + s * 0.14 + w, y0 - s * 0.1),
                                     QPointF(x0 + s * 0.14 + w, y0 - s * 0.1 + h)});
            p.drawPolyline(QPolygonF{QPointF(x0 + w * 0.28, y0), QPointF(x0, y0), QPointF(x0, y0 + h),
                                     QPointF(x0 + w, y0 + h), QPointF(x0 + w, y0), QPointF(x0 + w * 0.72, y0)});
            // The arrow out of it.
            const double ax = x0 + w / 2;
            // The shaft starts inside the front tray, at 0.62 of its depth, and leaves through the
            // gap in the rim between 0.28 and 0.72 of the width.
            p.drawLine(QPointF(ax, y0 + h * 0.62), QPointF(ax, feld.top() + s * 0.1));
            p.drawPolyline(QPolygonF{QPointF(ax - s * 0.11, feld.top() + s * 0.21), QPointF(ax, feld.top() + s * 0.1),
                                     QPointF(ax + s * 0.11, feld.top() + s * 0.21)});
            break;
        }
        case Symbol::wellePlus: {
            p.setPen(QPen(farbe, std::max(1.0, s * 0.08), Qt::SolidLine, Qt::RoundCap));
            const double hoehen[] = {0.3, 0.6, 0.85, 0.5, 0.35};
            for (int i = 0; i < 5; ++i) {
                // The bars end at 0.56 s, which leaves room for the plus between 0.67 s and 0.93
                // s.
                const double x = feld.left() + s * (0.08 + 0.12 * i);
                const double h = s * hoehen[i] * 0.7;
                p.drawLine(QPointF(x, c.y() - h / 2), QPointF(x, c.y() + h / 2));
            }
            const QPointF plus(feld.left() + s * 0.8, c.y() + s * 0.18);
            const double r = s * 0.13;
            p.drawLine(plus - QPointF(r, 0), plus + QPointF(r, 0));
            p.drawLine(plus - QPointF(0, r), plus + QPointF(0, r));
            break;
        }
        case Symbol::buch: {
            p.setPen(QPen(farbe, std::max(1.0, s * 0.07), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            const double oben = c.y() - s * 0.32, unten = c.y() + s * 0.32, rand = s * 0.42;
            QPainterPath links, rechts;
            // From the top of the spine along the curved upper edge, down the outer side and back
            // along the lower edge; closing the path draws the spine. The right page mirrors this
            // with the horizontal signs swapped, so change both together.
            links.moveTo(c.x(), oben + s * 0.06);
            links.quadTo(c.x() - rand * 0.5, oben - s * 0.04, c.x() - rand, oben);
            links.lineTo(c.x() - rand, unten - s * 0.06);
            links.quadTo(c.x() - rand * 0.5, unten - s * 0.1, c.x(), unten);
            links.closeSubpath();
            rechts.moveTo(c.x(), oben + s * 0.06);
            rechts.quadTo(c.x() + rand * 0.5, oben - s * 0.04, c.x() + rand, oben);
            rechts.lineTo(c.x() + rand, unten - s * 0.06);
            rechts.quadTo(c.x() + rand * 0.5, unten - s * 0.1, c.x(), unten);
            rechts.closeSubpath();
            p.drawPath(links);
            p.drawPath(rechts);
            break;
        }
    }
    p.restore();
}

QIcon icon(Symbol symbol, int seite, const QColor& farbe) {
    QIcon ergebnis;
    for (const bool aus : {false, true}) {
        QPixmap bild(seite, seite);
        // A new pixmap has undefined content, so it must be cleared before painting.
        bild.fill(Qt::transparent);
        QPainter p(&bild);
        // Set before the call below: save and restore in there keep the opacity in force while the
        // symbol is painted.
        if (aus) p.setOpacity(0.4);
        zeichne(p, symbol, QRectF(0, 0, seite, seite), farbe);
        // Painting has to end before the icon takes the pixmap.
        p.end();
        ergebnis.addPixmap(bild, aus ? QIcon::Disabled : QIcon::Normal);
    }
    return ergebnis;
}

}  // namespace Symbolzeichner
