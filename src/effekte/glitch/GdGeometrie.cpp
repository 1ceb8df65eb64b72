#include "GdGeometrie.h"

#include <cmath>
#include <utility>

namespace gd {

namespace {
float f(double v) { return static_cast<float>(v); }
}  // namespace

Affin affinInvers(const Affin& m) {
    const double det = m[0] * m[4] - m[1] * m[3];
    if (!(std::abs(det) > 1e-12)) return {1, 0, 0, 0, 1, 0};
    const double r0 = m[4] / det, r1 = -m[1] / det, r3 = -m[3] / det, r4 = m[0] / det;
    return {r0, r1, -(r0 * m[2] + r1 * m[5]), r3, r4, -(r3 * m[2] + r4 * m[5])};
}

Affin drehMatrix(double cx, double cy, double grad, double skala) {
    const double t = grad * 3.141592653589793 / 180.0;
    const double al = std::cos(t) * skala, be = std::sin(t) * skala;
    return {al, be, (1 - al) * cx - be * cy, -be, al, be * cx + (1 - al) * cy};
}

std::optional<Perspektiv> perspektive(const std::vector<Punkt>& von, const std::vector<Punkt>& nach) {
    if (von.size() < 4 || nach.size() < 4) return std::nullopt;
    double a[8][9] = {};
    for (int i = 0; i < 4; ++i) {
        const double x = von[i].x, y = von[i].y, u = nach[i].x, v = nach[i].y;
        const double z0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double z1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        for (int k = 0; k < 9; ++k) {
            a[i][k] = z0[k];
            a[i + 4][k] = z1[k];
        }
    }
    for (int i = 0; i < 8; ++i) {
        int r = i;
        for (int j = i + 1; j < 8; ++j)
            if (std::abs(a[j][i]) > std::abs(a[r][i])) r = j;
        if (!(std::abs(a[r][i]) > 1e-12)) return std::nullopt;
        if (r != i)
            for (int k = 0; k < 9; ++k) std::swap(a[r][k], a[i][k]);
        for (int j = 0; j < 8; ++j) {
            if (j == i || a[j][i] == 0.0) continue;
            const double faktor = a[j][i] / a[i][i];
            for (int k = i; k < 9; ++k) a[j][k] -= a[i][k] * faktor;
        }
    }
    double h[9];
    for (int k = 0; k < 8; ++k) h[k] = a[k][8] / a[k][k];
    h[8] = 1.0;
    const double A = h[0], B = h[1], C = h[2], D = h[3], E = h[4], F = h[5], G = h[6], H = h[7], I = h[8];
    const double det = A * (E * I - F * H) - B * (D * I - F * G) + C * (D * H - E * G);
    if (!(std::abs(det) > 1e-12)) return std::nullopt;
    const double k = 1.0 / det;
    return Perspektiv{k * (E * I - F * H), k * (C * H - B * I), k * (B * F - C * E),
                      k * (F * G - D * I), k * (A * I - C * G), k * (C * D - A * F),
                      k * (D * H - E * G), k * (B * G - A * H), k * (A * E - B * D)};
}

float farbe(int64_t r, int64_t g, int64_t b) { return static_cast<float>(r * 65536 + g * 256 + b); }

void Formen::linie(double x0, double y0, double x1, double y1, int64_t dicke, float farbe) {
    saetze.push_back(Vier{1.0f, f(x0), f(y0), f(x1)});
    saetze.push_back(Vier{f(y1), 0.0f, static_cast<float>(dicke), farbe});
}

void Formen::kreis(double cx, double cy, double radius, float farbe) {
    saetze.push_back(Vier{2.0f, f(cx), f(cy), f(radius)});
    saetze.push_back(Vier{0.0f, 0.0f, 0.0f, farbe});
}

void Formen::ellipse(double cx, double cy, double halbX, double halbY, double grad, float farbe) {
    saetze.push_back(Vier{3.0f, f(cx), f(cy), f(halbX)});
    saetze.push_back(Vier{f(halbY), f(grad), 0.0f, farbe});
}

void Formen::polylinie(const std::vector<GanzPunkt>& punkte, int64_t dicke, float farbe) {
    for (size_t i = 1; i < punkte.size(); ++i)
        linie(static_cast<double>(punkte[i - 1].x), static_cast<double>(punkte[i - 1].y),
              static_cast<double>(punkte[i].x), static_cast<double>(punkte[i].y), dicke, farbe);
}

}  // namespace gd
