/*
 * Fills masked pixels by marching a front inwards from the known pixels around the mask. telea
 * copies the picture into a Gitter with a one-cell frame and puts the known cells bordering the
 * mask into a Haufen at time 0. It then keeps taking out the earliest cell and has fuellen compute
 * time and colour for its neighbours still marked innen. A filled cell joins the heap and serves
 * as a source for later ones, so the heap's order affects the colours.
 */
#include "VwInpaint.h"

#include <algorithm>
#include <cmath>

namespace VwInpaint {

namespace intern {

// The new entry climbs from the end while it is smaller than its parent: index 4 is compared with
// index 1, then with 0. The number grows with each call, so no two entries compare as equal.
void Haufen::rein(float zeit, std::int32_t zeile, std::int32_t spalte) {
    eintraege_.push_back({zeit, ++zaehler_, zeile, spalte});
    std::size_t i = eintraege_.size() - 1;
    while (i > 0) {
        const std::size_t eltern = (i - 1) / 2;
        if (!kleiner(eintraege_[i], eintraege_[eltern])) break;
        std::swap(eintraege_[i], eintraege_[eltern]);
        i = eltern;
    }
}

// The last entry takes the root's place and sinks towards the smaller child. With a single entry
// the list is empty after pop_back and the loop ends in its first pass.
std::optional<std::pair<std::int32_t, std::int32_t>> Haufen::raus() {
    if (eintraege_.empty()) return std::nullopt;
    const Eintrag oben = eintraege_.front();
    eintraege_.front() = eintraege_.back();
    eintraege_.pop_back();
    const std::size_t n = eintraege_.size();
    std::size_t i = 0;
    for (;;) {
        const std::size_t l = 2 * i + 1, r = l + 1;
        std::size_t m = i;
        if (l < n && kleiner(eintraege_[l], eintraege_[m])) m = l;
        if (r < n && kleiner(eintraege_[r], eintraege_[m])) m = r;
        if (m == i) break;
        std::swap(eintraege_[i], eintraege_[m]);
        i = m;
    }
    return std::make_pair(oben.zeile, oben.spalte);
}

}  // namespace intern

namespace {

// A masked cell goes from innen to front when it is filled and to bekannt when it leaves the heap,
// and never back.
enum Zustand : std::uint8_t { bekannt = 0, front = 1, innen = 2 };

// One source cell of a fill: its weight, its offset, where its colour and
// its colour gradient are read.
struct Quelle {
    float w, rx, ry;
    std::size_t mitte, xa, xb, ya, yb;
    float xf, yf;
};

// The cells of the picture with a one-cell frame: picture pixel (x, y) is
// cell (y + 1, x + 1). The frame is never filled and never a source.
struct Gitter {
    int b, h, spalten;
    std::vector<std::uint8_t> zustand;
    std::vector<float> t;
    std::vector<std::uint8_t> farbe;
    std::vector<Quelle> quellen;  // of the fill under way; kept to reuse its room

    std::size_t at(int i, int j) const { return static_cast<std::size_t>(i) * spalten + j; }
    bool drin(int i, int j) const { return zustand[at(i, j)] == innen; }
    float T(int i, int j) const { return t[at(i, j)]; }
    float C(int i, int j, int c) const { return float(farbe[3 * at(i, j) + c]); }
};

// Arrival time from two neighbouring cells.
float loesen(const Gitter& g, int i1, int j1, int i2, int j2) {
    const float a1 = g.T(i1, j1), a2 = g.T(i2, j2);
    const bool d1 = g.drin(i1, j1), d2 = g.drin(i2, j2);
    if (!d1 && !d2) {
        const float d = a1 - a2;
        // With times a whole step or more apart, the front arrives from the earlier cell alone.
        // This also covers a frame cell, which counts as known but stays at kFern.
        if (std::abs(d) >= 1.0f) return 1.0f + std::min(a1, a2);
        // The later root t of (t - a1)² + (t - a2)² = 1: times 0 and 0 give about 0.71, times 0
        // and 0.5 about 0.91.
        return (a1 + a2 + std::sqrt(2.0f - d * d)) * 0.5f;
    }
    if (!d1) return 1.0f + a1;
    if (!d2) return 1.0f + a2;
    return 1.0f + std::min(a1, a2);
}

// One-sided or central difference along a line of three cells.
float steigung(bool vorDrin, bool nachDrin, float vor, float mitte, float nach) {
    // A cell still innen has no usable time, so the difference leaves it out; with both sides
    // innen the slope is 0.
    if (!nachDrin) return vorDrin ? nach - mitte : (nach - vor) * 0.5f;
    return vorDrin ? 0.0f : mitte - vor;
}

// Precondition: (k, l) is still innen and one of its four neighbours is not. The caller changes
// the state only afterwards, because the drin test on the sources keeps the cell from being its
// own source at distance 0, where the weight would divide by zero.
void fuellen(Gitter& g, int k, int l, int radius, intern::Rundung rundung) {
    const float tk = std::min(std::min(loesen(g, k - 1, l, k, l - 1), loesen(g, k + 1, l, k, l - 1)),
                              std::min(loesen(g, k - 1, l, k, l + 1), loesen(g, k + 1, l, k, l + 1)));
    g.t[g.at(k, l)] = tk;
    const float gx = steigung(g.drin(k, l - 1), g.drin(k, l + 1), g.T(k, l - 1), tk, g.T(k, l + 1));
    const float gy = steigung(g.drin(k - 1, l), g.drin(k + 1, l), g.T(k - 1, l), tk, g.T(k + 1, l));

    const int m0 = std::max(1, k - radius), m1 = std::min(g.h, k + radius);
    const int n0 = std::max(1, l - radius), n1 = std::min(g.b, l + radius);
    // The sources and their weights once; the weights hold for all channels.
    g.quellen.clear();
    for (int m = m0; m <= m1; ++m) {
        // Indices moved inward at the first and last row and column.
        const int mm = m == 1 ? m + 1 : m;
        const int mMinus = m == 1 ? 1 : m - 1, mPlus = m == g.h ? g.h : m + 1, mGleich = m == g.h ? g.h - 1 : m;
        for (int n = n0; n <= n1; ++n) {
            // A circular window, reduced to cells that already have a colour. With radius 0 no
            // source remains and the cell becomes 0 in all channels.
            if ((n - l) * (n - l) + (m - k) * (m - k) > radius * radius || g.drin(m, n)) continue;
            Quelle q;
            q.rx = float(l - n);
            q.ry = float(k - m);
            const float d2 = q.rx * q.rx + q.ry * q.ry;
            // Falls with the cube of the distance, since rx and ry are not normalised in richtung:
            // 1 at distance 1, 1/8 at distance 2.
            const auto abst = static_cast<float>(1.0 / (double(d2) * std::sqrt(double(d2))));
            // Gives 1 at equal times and 0.5 at a difference of 1. Known cells behind the first
            // front still carry kFern, so this factor is about a millionth for them.
            const auto ebene = static_cast<float>(1.0 / (1.0 + std::abs(double(g.T(m, n) - tk))));
            float richtung = q.rx * gx + q.ry * gy;
            // Without the small substitute a source at right angles to the slope would drop out,
            // and on a flat slope all of them would.
            if (std::abs(richtung) <= 0.01f) richtung = 0.000001f;
            q.w = std::abs(abst * ebene * richtung);

            const int nn = n == 1 ? n + 1 : n;
            const int nMinus = n == 1 ? 1 : n - 1, nPlus = n == g.b ? g.b : n + 1, nGleich = n == g.b ? g.b - 1 : n;
            q.mitte = g.at(mm, nn);
            // Colour gradient as (C(a) − C(b)) × f; the inside tests on the
            // true neighbours, the reads at the moved indices.
            const bool links = g.drin(m, n - 1), rechts = g.drin(m, n + 1);
            if (!rechts && !links)
                q.xa = g.at(mm, nPlus), q.xb = g.at(mm, nMinus), q.xf = 2.0f;
            else if (!rechts)
                q.xa = g.at(mm, nPlus), q.xb = q.mitte, q.xf = 1.0f;
            else if (!links)
                q.xa = g.at(mm, nGleich), q.xb = g.at(mm, nMinus), q.xf = 1.0f;
            else
                q.xa = q.xb = q.mitte, q.xf = 0.0f;
            const bool oben = g.drin(m - 1, n), unten = g.drin(m + 1, n);
            if (!unten && !oben)
                q.ya = g.at(mPlus, nn), q.yb = g.at(mMinus, nn), q.yf = 2.0f;
            else if (!unten)
                q.ya = g.at(mPlus, nn), q.yb = q.mitte, q.yf = 1.0f;
            else if (!oben)
                q.ya = g.at(mGleich, nn), q.yb = g.at(mMinus, nn), q.yf = 1.0f;
            else
                q.ya = q.yb = q.mitte, q.yf = 0.0f;
            g.quellen.push_back(q);
        }
    }
    // The channels one after the other: a later one may read an earlier one
    // already written (through the inward-moved indices at the edges).
    const std::size_t ziel = 3 * g.at(k, l);
    for (int c = 0; c < 3; ++c) {
        auto C = [&](std::size_t zelle) { return float(g.farbe[3 * zelle + c]); };
        float ia = 0.0f, jx = 0.0f, jy = 0.0f, s = 1.0e-20f;
        for (const Quelle& q : g.quellen) {
            const float fx = (C(q.xa) - C(q.xb)) * q.xf;
            const float fy = (C(q.ya) - C(q.yb)) * q.yf;
            ia += q.w * C(q.mitte);
            jx -= q.w * fx * q.rx;
            jy -= q.w * fy * q.ry;
            s += q.w;
        }
        // The weighted mean plus a correction of which only the direction survives: jx = 3 and jy
        // = 4 give 7 / 5 = 1.4. Whatever the contrast, the shift stays within about √2 levels.
        const float wert = ia / s + (jx + jy) / (std::sqrt(jx * jx + jy * jy) + 1.0e-20f) + 0.5f;
        // The 0.5 is already in wert: 127.3 has become 127.8, which halbAuf turns into 127 and the
        // default rounding mode of nearbyint into 128.
        const float rund = rundung == intern::Rundung::halbAuf ? std::floor(wert) : std::nearbyint(wert);
        g.farbe[ziel + c] = static_cast<std::uint8_t>(std::clamp(rund, 0.0f, 255.0f));
    }
}

}  // namespace

std::vector<std::uint8_t> telea(const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& maske,
                                int radius) {
    return intern::telea(rgb, b, h, maske, radius, intern::Rundung::halbAuf);
}

std::vector<std::uint8_t> intern::telea(const std::vector<std::uint8_t>& rgb, int b, int h,
                                        const std::vector<std::uint8_t>& maske, int radius, Rundung rundung) {
    if (b <= 0 || h <= 0) return rgb;
    const std::size_t n = static_cast<std::size_t>(b) * static_cast<std::size_t>(h);
    if (rgb.size() != 3 * n || maske.size() != n) return rgb;
    radius = std::max(radius, 0);

    Gitter g{b, h, b + 2, {}, {}, {}, {}};
    const std::size_t zellen = static_cast<std::size_t>(h + 2) * static_cast<std::size_t>(b + 2);
    // The frame keeps this state and the time kFern, so neighbour lookups at the picture's edge
    // need no bounds test and find nothing to fill there.
    g.zustand.assign(zellen, bekannt);
    g.t.assign(zellen, intern::kFern);
    g.farbe.assign(3 * zellen, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * b + x, z = g.at(y + 1, x + 1);
            for (int c = 0; c < 3; ++c) g.farbe[3 * z + c] = rgb[3 * p + c];
            if (maske[p]) g.zustand[z] = innen;
        }

    intern::Haufen haufen;
    for (int i = 1; i <= h; ++i)
        for (int j = 1; j <= b; ++j) {
            if (g.drin(i, j)) continue;
            // Frame cells are not visited here, so a mask over the whole picture yields no front
            // and the picture comes back as it was.
            if (g.drin(i - 1, j) || g.drin(i + 1, j) || g.drin(i, j - 1) || g.drin(i, j + 1)) {
                g.zustand[g.at(i, j)] = front;
                g.t[g.at(i, j)] = 0.0f;
                haufen.rein(0.0f, i, j);
            }
        }

    // The loop ends because a cell enters the heap only once, either in the first front or on
    // leaving innen.
    while (auto zelle = haufen.raus()) {
        const auto [i, j] = *zelle;
        g.zustand[g.at(i, j)] = bekannt;
        const int nachbarn[4][2] = {{i - 1, j}, {i, j - 1}, {i + 1, j}, {i, j + 1}};
        for (const auto& nb : nachbarn) {
            const int k = nb[0], l = nb[1];
            if (k < 1 || l < 1 || k > h + 1 || l > b + 1 || !g.drin(k, l)) continue;
            fuellen(g, k, l, radius, rundung);
            // Set after fuellen, which needs the old state, and before the next neighbour, which
            // may already use this cell as a source.
            g.zustand[g.at(k, l)] = front;
            haufen.rein(g.T(k, l), k, l);
        }
    }

    std::vector<std::uint8_t> aus(3 * n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * b + x, z = g.at(y + 1, x + 1);
            for (int c = 0; c < 3; ++c) aus[3 * p + c] = g.farbe[3 * z + c];
        }
    return aus;
}

}  // namespace VwInpaint
