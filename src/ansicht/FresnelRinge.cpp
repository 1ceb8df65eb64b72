/*
 * Renders concentric rings into a transparent picture and paints it centred in a given field. One
 * picture is kept and rendered again only when the side or the device pixel ratio changes.
 */
#include "FresnelRinge.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace FresnelRinge {

QImage bild(double seite, double pixelProPunkt) {
    const double dpr = pixelProPunkt > 0 ? pixelProPunkt : 1.0;
    const int px = std::max(1, static_cast<int>(std::ceil(seite * dpr)));
    QImage b(px, px, QImage::Format_ARGB32_Premultiplied);
    b.fill(Qt::transparent);
    b.setDevicePixelRatio(dpr);
    QPainter p(&b);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.09f), 1));
    p.setBrush(Qt::NoBrush);
    const double r = seite / 2;
    const QPointF mitte(r, r);
    // The radii are sevenths of r, so the outermost ring stays clear of the picture's edge: r = 35
    // gives 5, 10 and so on up to 30.
    for (int k = 1; k <= 6; ++k) p.drawEllipse(mitte, k * r / 7, k * r / 7);
    return b;
}

void zeichnen(QPainter& p, const QRectF& feld) {
    // Shared by all callers, so fields of alternating sizes render anew each time. The -1 matches
    // no real side, which forces the first rendering.
    static QImage gemerkt;
    static double seiteGemerkt = -1, dprGemerkt = -1;
    const double seite = std::min(feld.width(), feld.height());
    if (seite <= 0) return;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (seite != seiteGemerkt || dpr != dprGemerkt) {
        gemerkt = bild(seite, dpr);
        seiteGemerkt = seite;
        dprGemerkt = dpr;
    }
    const QPointF ecke = feld.center() - QPointF(seite / 2, seite / 2);
    p.drawImage(QRectF(ecke, QSizeF(seite, seite)), gemerkt);
}

}  // namespace FresnelRinge
