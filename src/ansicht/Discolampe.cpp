/*
 * Draws the lamp by stacking four prepared pictures, with the brightness as the opacity of the
 * glow and the lit lens. `bilder` paints the pictures for one size, pixel ratio and colour;
 * `zeichnen` compares these three with the pictures it was handed and has them painted again when
 * one differs. A change of `hell` alone therefore costs no new gradients.
 */
#include "Discolampe.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "FresnelRinge.h"
#include "Studio.h"

namespace {

// Side of every picture in units of d. All four share it, so they can be drawn into the same
// target rectangle.
constexpr double kGlutMass = 1.4;

QColor deckend(QColor farbe, double deckkraft) {
    farbe.setAlphaF(static_cast<float>(std::clamp(deckkraft, 0.0, 1.0)));
    return farbe;
}

// The circle of diameter d, drawn in by `einzug` all round: 0.07 d leaves a radius of 0.43 d.
QRectF kreis(QPointF mitte, double d, double einzug) {
    const double r = d / 2 - einzug;
    return QRectF(mitte.x() - r, mitte.y() - r, 2 * r, 2 * r);
}

// A clear picture 1.4 d square; `malen` draws with the lamp's centre at
// (0.7 d, 0.7 d).
template <class Malen>
QImage ebene(double d, double dpr, Malen&& malen) {
    // Rounded up so nothing is cut off, and at least 1 because an image without pixels cannot be
    // painted on. d = 50 at a ratio of 2 gives 140 pixels.
    const int px = std::max(1, static_cast<int>(std::ceil(kGlutMass * d * dpr)));
    QImage b(px, px, QImage::Format_ARGB32_Premultiplied);
    b.fill(Qt::transparent);
    // Set before the painter opens, so that `malen` works in points and not in pixels.
    b.setDevicePixelRatio(dpr);
    QPainter p(&b);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    malen(p, QPointF(kGlutMass * d / 2, kGlutMass * d / 2));
    return b;
}

}  // namespace

Discolampe::Bilder Discolampe::bilder(double d, double pixelProPunkt) const {
    Bilder b;
    b.d = d;
    b.pixelProPunkt = pixelProPunkt > 0 ? pixelProPunkt : 1.0;
    b.farbe = farbe;
    const double dpr = b.pixelProPunkt;

    // Glow: from 0.21 d to 0.5 d through 0.9, 0.45 and 0, scaled by 1.4.
    b.glut = ebene(d, dpr, [&](QPainter& p, QPointF m) {
        // Stops are fractions of the radius 0.7 d: 0.42, 0.71 and 1 lie at about 0.29 d, 0.5 d and
        // 0.7 d from the centre.
        QRadialGradient glut(m, 0.5 * d * kGlutMass);
        glut.setColorAt(0.21 / 0.5, deckend(farbe, 0.9));
        glut.setColorAt((0.21 + 0.5) / 2 / 0.5, deckend(farbe, 0.45));
        glut.setColorAt(1, deckend(farbe, 0));
        p.setBrush(glut);
        p.drawEllipse(kreis(m, d * kGlutMass, 0));
    });

    b.grund = ebene(d, dpr, [&](QPainter& p, QPointF m) {
        const QRectF gehaeuse = kreis(m, d, 0);
        QLinearGradient chrom(gehaeuse.topLeft(), gehaeuse.bottomRight());
        chrom.setColorAt(0, Studio::grau(0.8));
        chrom.setColorAt(0.5, Studio::grau(0.32));
        chrom.setColorAt(1, Studio::grau(0.62));
        p.setBrush(chrom);
        p.drawEllipse(gehaeuse);
        p.setBrush(Studio::grau(0.08));
        p.drawEllipse(kreis(m, d, 0.045 * d));
        QRadialGradient dunkel(m, 0.45 * d);
        dunkel.setColorAt(0, deckend(farbe, 0.32));
        dunkel.setColorAt(1, deckend(farbe, 0.1));
        p.setBrush(dunkel);
        p.drawEllipse(kreis(m, d, 0.07 * d));
    });

    b.licht = ebene(d, dpr, [&](QPainter& p, QPointF m) {
        // The gradient reaches 0.46 d but the lens ends at 0.43 d, so the rim stays slightly above
        // the last stop's 0.75.
        QRadialGradient licht(m, 0.46 * d);
        licht.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.95f));
        licht.setColorAt(0.5, deckend(farbe, 1));
        licht.setColorAt(1, deckend(farbe, 0.75));
        p.setBrush(licht);
        p.drawEllipse(kreis(m, d, 0.07 * d));
    });

    b.oben = ebene(d, dpr, [&](QPainter& p, QPointF m) {
        FresnelRinge::zeichnen(p, kreis(m, d, 0.07 * d));
        // Highlight, up and to the left.
        const QRectF glanz(m.x() - 0.13 * d - 0.21 * d, m.y() - 0.22 * d - 0.12 * d, 0.42 * d, 0.24 * d);
        QLinearGradient schein(0, glanz.top(), 0, glanz.bottom());
        schein.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.42f));
        schein.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(schein);
        p.drawEllipse(glanz);
    });
    return b;
}

void Discolampe::zeichnen(QPainter& p, const QRectF& feld, Bilder& merker) const {
    const double d = std::min(feld.width(), feld.height());
    // Phrased as a negation so that a NaN size is turned away together with zero and negative
    // ones.
    if (!(d > 0)) return;
    // `clamp` would let NaN through, so it is made dark first.
    const double h = std::isnan(hell) ? 0.0 : std::clamp(hell, 0.0, 1.0);
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Exact comparison is enough because the stored values come from these same expressions. Fresh
    // `Bilder` have d = 0 and so never match.
    if (merker.d != d || merker.pixelProPunkt != dpr || merker.farbe != farbe) merker = bilder(d, dpr);
    const double seite = kGlutMass * d;
    // A field of 100 × 60 gives d = 60 and a side of 84: the glow passes the lamp by 12 on each
    // side.
    const QRectF ziel(feld.center() - QPointF(seite / 2, seite / 2), QSizeF(seite, seite));
    p.save();
    if (h > 0) {
        p.setOpacity(h);
        p.drawImage(ziel, merker.glut);
        p.setOpacity(1);
    }
    p.drawImage(ziel, merker.grund);
    if (h > 0) {
        p.setOpacity(h);
        p.drawImage(ziel, merker.licht);
        p.setOpacity(1);
    }
    p.drawImage(ziel, merker.oben);
    p.restore();
}

void Discolampe::zeichnen(QPainter& p, const QRectF& feld) const {
    // Without a keeper all four pictures are painted for this one call and then dropped.
    Bilder einmal;
    zeichnen(p, feld, einmal);
}
