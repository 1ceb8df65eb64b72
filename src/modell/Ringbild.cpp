#include "Ringbild.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace Ringbild {
namespace {

constexpr double kGrad = 180.0 / std::numbers::pi;

// The painter would clamp out-of-range components anyway; NaN becomes 0 so
// a broken value never turns into an invalid colour.
double anteil(double x) { return x >= 0.0 ? std::min(x, 1.0) : 0.0; }

QColor farbeAus(double r, double g, double b, double alpha) {
    return QColor::fromRgbF(static_cast<float>(anteil(r)), static_cast<float>(anteil(g)),
                            static_cast<float>(anteil(b)), static_cast<float>(anteil(alpha)));
}

// Every segment must have all its bands, and the colour wave reads four.
bool vollstaendig(const Ringdaten& d) {
    if (d.baender < 0) return false;
    if (d.art == "farbwelle" && d.baender < 4) return false;
    if (d.baender == 0) return true;
    const auto anzahl = static_cast<int64_t>(d.werte.size());
    return d.segmente <= anzahl / d.baender;
}

// Geometry of one image: the centre at (r, r), angles counter-clockwise as
// seen, 0 pointing right. The image's y axis points down, hence the minus.
struct Kreis {
    double r;
    QPointF punkt(double radius, double winkel) const {
        return {r + radius * std::cos(winkel), r - radius * std::sin(winkel)};
    }
    QRectF rahmen(double radius) const { return {r - radius, r - radius, 2.0 * radius, 2.0 * radius}; }
};

// An annular sector: inner arc counter-clockwise from `anfang`, outer arc
// clockwise back. Qt's arc angles run counter-clockwise as seen, like ours.
QPainterPath sektor(const Kreis& k, double innen, double aussen, double anfang, double ende) {
    const double a = anfang * kGrad;
    const double bogen = (ende - anfang) * kGrad;
    QPainterPath pfad;
    pfad.setFillRule(Qt::WindingFill);
    pfad.arcMoveTo(k.rahmen(innen), a);
    pfad.arcTo(k.rahmen(innen), a, bogen);
    pfad.arcTo(k.rahmen(aussen), a + bogen, -bogen);
    pfad.closeSubpath();
    return pfad;
}

void kreisLinie(QPainter& p, const Kreis& k, double radius, double alpha) {
    QPen stift(farbeAus(1.0, 1.0, 1.0, alpha));
    stift.setWidthF(std::max(0.004 * k.r, 1.0));
    p.setPen(stift);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(k.rahmen(radius));
}

double winkel(int64_t s, double delta) { return std::numbers::pi / 2.0 + static_cast<double>(s) * delta; }

void band(QPainter& p, const Kreis& k, const Ringdaten& d, double delta, Farbe farbe) {
    const double m = 0.61 * k.r;
    const double skala = 0.25 * k.r;
    const int64_t n = d.segmente;
    auto wert = [&](int64_t s) -> double {
        const float v = d.wert(s, 0);
        // NaN counts as full, as in the colour wave; the bound below keeps
        // -inf out of the path.
        if (std::isnan(v)) return 1.0;
        return std::clamp(static_cast<double>(v), -1.0, 1.0);
    };
    QPainterPath pfad;
    pfad.setFillRule(Qt::OddEvenFill);
    for (int64_t s = 0; s < n; ++s) {
        const QPointF ps = k.punkt(m + skala * wert(s), winkel(s, delta));
        if (s == 0)
            pfad.moveTo(ps);
        else
            pfad.lineTo(ps);
    }
    pfad.closeSubpath();
    // The inner contour is a subpath of its own. Started at the outer one's
    // first point instead, its connecting edges would cut away half of the
    // last segment of the band.
    for (int64_t s = n - 1; s >= 0; --s) {
        const QPointF qs = k.punkt(m - skala * wert(s), winkel(s, delta));
        if (s == n - 1)
            pfad.moveTo(qs);
        else
            pfad.lineTo(qs);
    }
    pfad.closeSubpath();
    p.fillPath(pfad, farbeAus(farbe.r, farbe.g, farbe.b, 0.9));
    kreisLinie(p, k, m, 0.25);
}

void farbwelle(QPainter& p, const Kreis& k, const Ringdaten& d, double delta) {
    const double m = 0.61 * k.r;
    for (int64_t s = 0; s < d.segmente; ++s) {
        float a = d.wert(s, 0);
        if (a >= 1.0f || std::isnan(a))
            a = 1.0f;
        else if (!(a > 0.01f))
            continue;
        const double tief = d.wert(s, 1), mitte = d.wert(s, 2), hoch = d.wert(s, 3);
        double groesster = 0.001;
        for (double x : {tief, mitte, hoch})
            if (x >= groesster) groesster = x;
        const double dicke = 0.25 * k.r * a;
        p.fillPath(sektor(k, m - dicke, m + dicke, winkel(s, delta), winkel(s + 1, delta) + 0.002),
                   farbeAus(0.15 + 0.85 * tief / groesster, 0.15 + 0.85 * mitte / groesster,
                            0.2 + 0.8 * hoch / groesster, 0.95));
    }
    kreisLinie(p, k, m, 0.2);
}

void spektrum(QPainter& p, const Kreis& k, const Ringdaten& d, double delta, Farbe farbe) {
    const int64_t baender = d.baender;
    if (baender < 1) return;
    const double breite = 0.5 * k.r / static_cast<double>(baender);
    const double dunkel[3] = {0.06, 0.08, 0.14};
    const double basis[3] = {farbe.r, farbe.g, farbe.b};
    for (int64_t s = 0; s < d.segmente; ++s) {
        const double anfang = winkel(s, delta), ende = winkel(s + 1, delta);
        for (int64_t j = 0; j < baender; ++j) {
            const float v = d.wert(s, j);
            if (!(v > 0.02f)) continue;
            const double f = std::min(v, 1.0f);
            double c[3];
            for (int i = 0; i < 3; ++i) {
                if (f < 0.6) {
                    c[i] = dunkel[i] + f / 0.6 * (basis[i] - dunkel[i]);
                } else {
                    c[i] = basis[i] + 0.8 * ((f - 0.6) / 0.4) * (1.0 - basis[i]);
                }
            }
            const double innen = 0.36 * k.r + static_cast<double>(j) * breite;
            // Half a pixel outward, so neighbouring rings leave no seam.
            p.fillPath(sektor(k, innen, innen + breite + 0.5, anfang, ende),
                       farbeAus(c[0], c[1], c[2], 0.35 + 0.65 * f));
        }
    }
}

}  // namespace

std::optional<QImage> zeichne(const Ringdaten& daten, int64_t pixel, Farbe farbe) {
    if (pixel < 1 || pixel > INT_MAX) return std::nullopt;
    const int seite = static_cast<int>(pixel);
    QImage bild(seite, seite, QImage::Format_RGBA8888_Premultiplied);
    if (bild.isNull()) return std::nullopt;
    bild.fill(Qt::transparent);
    if (daten.segmente < 1 || !vollstaendig(daten)) return bild;

    const Kreis k{static_cast<double>(pixel) / 2.0};
    const double delta = 2.0 * std::numbers::pi / static_cast<double>(daten.segmente);
    QPainter p(&bild);
    if (!p.isActive()) return std::nullopt;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (daten.art == "farbwelle")
        farbwelle(p, k, daten, delta);
    else if (daten.baender == 1)
        band(p, k, daten, delta, farbe);
    else
        spektrum(p, k, daten, delta, farbe);
    p.end();
    return bild;
}

}  // namespace Ringbild
