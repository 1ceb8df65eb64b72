/*
 * Reduces a display matrix or an angle to a quarter turn with an optional mirror, and uses the
 * result to compute upright sizes and to move pixels. The copying overload of `aufrichten` makes a
 * target of the right size and leaves the work to the other one.
 */
#include "Bildlage.h"

#include <cmath>

Bildlage Bildlage::ausMatrix(const int32_t* m) {
    if (!m) return {};
    const double a = m[0] / 65536.0, b = m[1] / 65536.0, c = m[3] / 65536.0, d = m[4] / 65536.0;
    const double det = a * d - b * c;
    // A matrix that squeezes the picture to almost nothing has no usable direction, so it counts
    // as upright.
    if (!std::isfinite(det) || std::abs(det) < 1e-6) return {};
    // Where the x axis goes, snapped to a quarter turn.
    const double winkel = std::atan2(b, a);
    const long viertel = std::lround(winkel / (M_PI / 2.0));
    // Brings negative turns into 0 to 3: -90 degrees gives `viertel` -1, then (-1 + 4) % 4 = 3.
    const int k = static_cast<int>(((viertel % 4) + 4) % 4);
    static constexpr int cosinus[4] = {1, 0, -1, 0};
    static constexpr int sinus[4] = {0, 1, 0, -1};
    Bildlage l;
    l.a = cosinus[k];
    l.b = sinus[k];
    // The y axis follows the x axis a quarter on, or mirrored.
    if (det > 0) {
        l.c = -l.b;
        l.d = l.a;
    } else {
        l.c = l.b;
        l.d = -l.a;
    }
    return l;
}

Bildlage Bildlage::gedreht(int grad) {
    const int k = (((grad / 90) % 4) + 4) % 4;
    static constexpr int cosinus[4] = {1, 0, -1, 0};
    static constexpr int sinus[4] = {0, 1, 0, -1};
    return {cosinus[k], sinus[k], -sinus[k], cosinus[k]};
}

void Bildlage::aufrechteGroesse(double w, double h, double& breite, double& hoehe) const {
    breite = std::abs(a) * w + std::abs(c) * h;
    hoehe = std::abs(b) * w + std::abs(d) * h;
}

QImage Bildlage::aufrichten(const QImage& q) const {
    if (aufrecht() || q.isNull()) return q;
    QImage z(vertauscht() ? q.height() : q.width(), vertauscht() ? q.width() : q.height(), q.format());
    if (z.isNull()) return {};
    aufrichten(q, z);
    return z;
}

void Bildlage::aufrichten(const QImage& q, QImage& z) const {
    const int sw = q.width();
    const int sh = q.height();
    // A target of the wrong size is left untouched, as the loop below would write outside it.
    if (z.width() != (vertauscht() ? sh : sw) || z.height() != (vertauscht() ? sw : sh)) return;
    // Negative coefficients count from the far edge.
    const int versatzX = (a < 0 ? sw - 1 : 0) + (c < 0 ? sh - 1 : 0);
    const int versatzY = (b < 0 ? sw - 1 : 0) + (d < 0 ? sh - 1 : 0);
    uchar* ziel = z.bits();
    const qsizetype zeilenlaenge = z.bytesPerLine();
    for (int y = 0; y < sh; ++y) {
        const auto* zeile = reinterpret_cast<const uint32_t*>(q.constScanLine(y));
        for (int x = 0; x < sw; ++x) {
            // For a 4 x 3 picture turned clockwise (b 1, c -1) `versatzX` is 2 and `versatzY` 0:
            // pixel (0, 0) lands at (2, 0) and (3, 2) at (0, 3), inside the 3 x 4 target.
            const int zx = a * x + c * y + versatzX;
            const int zy = b * x + d * y + versatzY;
            reinterpret_cast<uint32_t*>(ziel + zy * zeilenlaenge)[zx] = zeile[x];
        }
    }
}
