/*
 * Image operations on float fields with interleaved channels and on byte masks: Gaussian blur,
 * bilinear and area resize, remapping, gradients, distance transform, bounding box, dilation and
 * erosion. The public functions return new results and share no state between calls. Blur, area
 * resize, distance and morphology split the 2-D work into one pass per axis, the second reading
 * what the first produced. Borders differ: the blur mirrors without repeating the edge pixel,
 * remap follows its mode argument, and morphology clips its window to the image.
 */
#include "VwCV.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VwCV {

namespace {

// Reflect-101 into 0 … n − 1: −p for p < 0, 2n − 2 − p for p ≥ n, repeated.
int spiegel101(int p, int n) {
    // With a single pixel the two reflections would swap p and −p for ever, hence the early
    // return. For n = 5, −1 gives 1 and 6 gives 2. A kernel much wider than the line needs several
    // turns: for n = 2, 5 goes to −3, then −1, then 1.
    if (n <= 1) return 0;
    while (p < 0 || p >= n) {
        if (p < 0) p = -p;
        if (p >= n) p = 2 * n - 2 - p;
    }
    return p;
}

// One channel of a field as its own plane.
std::vector<float> ebene(const VwFeld& f, int c) {
    if (f.k == 1) return f.d;
    std::vector<float> e(f.pixel());
    for (std::size_t p = 0; p < e.size(); ++p) e[p] = f.d[p * f.k + c];
    return e;
}

// The separable blur of one plane. The vertical pass sums the same terms in
// the same order as a horizontal pass over the transposed plane would, but
// walks whole rows so it stays cache friendly.
std::vector<float> gaussEbene(std::vector<float> e, int b, int h, const std::vector<float>& kx,
                              const std::vector<float>& ky) {
    if (kx.size() > 1) {
        const int r = static_cast<int>(kx.size()) / 2;
        const int taps = static_cast<int>(kx.size());
        // The row is copied with r mirrored values on each side before a result is written, so the
        // in-place write to z never feeds a blurred value into a later sum. With b = 4 and r = 2
        // the row abcd becomes cbabcdcb.
        std::vector<float> zeile(static_cast<std::size_t>(b + 2 * r));
        for (int y = 0; y < h; ++y) {
            float* z = e.data() + static_cast<std::size_t>(y) * b;
            for (int i = 0; i < b + 2 * r; ++i) zeile[static_cast<std::size_t>(i)] = z[spiegel101(i - r, b)];
            for (int x = 0; x < b; ++x) {
                float s = 0.0f;
                for (int t = 0; t < taps; ++t) s += zeile[static_cast<std::size_t>(x + t)] * kx[static_cast<std::size_t>(t)];
                z[x] = s;
            }
        }
    }
    if (ky.size() > 1) {
        const int r = static_cast<int>(ky.size()) / 2;
        const int taps = static_cast<int>(ky.size());
        // This pass needs a second plane: a source row is read again for several target rows, so
        // it must stay unchanged until the last of them is done.
        std::vector<float> aus(e.size(), 0.0f);
        for (int y = 0; y < h; ++y) {
            float* o = aus.data() + static_cast<std::size_t>(y) * b;
            for (int t = 0; t < taps; ++t) {
                const float w = ky[static_cast<std::size_t>(t)];
                const float* q = e.data() + static_cast<std::size_t>(spiegel101(y + t - r, h)) * b;
                for (int x = 0; x < b; ++x) o[x] += q[x] * w;
            }
        }
        e = std::move(aus);
    }
    return e;
}

// Border handling of one remap coordinate; false when mode 0 leaves it outside.
bool randKoordinate(int& p, int n, int rand) {
    if (p >= 0 && p < n) return true;
    if (rand == 0) return false;
    if (rand == 1) {
        p = std::clamp(p, 0, n - 1);
        return true;
    }
    // Modes other than 0 and 1 mirror with the edge pixel repeated, with period 2n; the added
    // `zwei` lifts the negative remainder that % gives for p < 0. For n = 4, −1 becomes 7 and then
    // 0, and 4 becomes 3, where spiegel101 would give 1 and 2.
    const int zwei = 2 * n;
    int m = ((p % zwei) + zwei) % zwei;
    if (m >= n) m = zwei - 1 - m;
    p = m;
    return true;
}

// Coordinates far outside any image are brought into int range before the
// border rule; the rules give the same pixel for them. NaN stays NaN.
float bandig(float v) { return std::clamp(v, -1.0e9f, 1.0e9f); }

// Marks a cell for which no zero cell has been found yet. Real squared distances must stay below
// it, or abstand1d would not take them as sites in the second pass.
constexpr double kFernDistanz = 1e12;

// Squared 1-D distance transform by the lower envelope of parabolas over the
// sites of `f` (cells below the far marker), in place. Lines without a site
// stay as they are.
void abstand1d(std::vector<double>& f, std::vector<int>& v, std::vector<double>& z, std::vector<double>& aus) {
    // v lists the sites whose parabolas form the envelope; the one at v[i] is lowest from z[i] to
    // z[i + 1], and k is the last index in use, −1 while there is none. For n cells the caller
    // provides at least n entries in v and aus and n + 1 in z.
    const int n = static_cast<int>(f.size());
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (!(f[static_cast<std::size_t>(q)] < kFernDistanz)) continue;
        if (k < 0) {
            k = 0;
            v[0] = q;
            z[0] = -std::numeric_limits<double>::infinity();
            z[1] = std::numeric_limits<double>::infinity();
            continue;
        }
        // Where the parabolas of q and of an earlier site vk cross; q > vk, so the divisor is not
        // zero. Site 0 with value 0 and site 2 with value 4 cross at (4 + 4 − 0) / 4 = 2, so cell
        // 1 gets its value 1 from site 0.
        auto schnitt = [&](int vk) {
            return ((f[static_cast<std::size_t>(q)] + static_cast<double>(q) * q) -
                    (f[static_cast<std::size_t>(vk)] + static_cast<double>(vk) * vk)) /
                   (2.0 * q - 2.0 * vk);
        };
        // z[0] is −∞, so the loop always ends at k = 0 at the latest.
        double s = schnitt(v[static_cast<std::size_t>(k)]);
        // A crossing at or before the start of the last parabola's stretch means that parabola is
        // nowhere the lowest, so it is dropped and the one before it is tried.
        while (s <= z[static_cast<std::size_t>(k)]) {
            --k;
            s = schnitt(v[static_cast<std::size_t>(k)]);
        }
        ++k;
        v[static_cast<std::size_t>(k)] = q;
        z[static_cast<std::size_t>(k)] = s;
        z[static_cast<std::size_t>(k) + 1] = std::numeric_limits<double>::infinity();
    }
    if (k < 0) return;
    // q only rises, so j never has to go back and the read-off stays linear. Results go to aus
    // first because f is still needed at the sites.
    int j = 0;
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<std::size_t>(j) + 1] < q) ++j;
        const int vj = v[static_cast<std::size_t>(j)];
        const double dq = static_cast<double>(q - vj);
        aus[static_cast<std::size_t>(q)] = dq * dq + f[static_cast<std::size_t>(vj)];
    }
    for (int q = 0; q < n; ++q) f[static_cast<std::size_t>(q)] = aus[static_cast<std::size_t>(q)];
}

}  // namespace

int kernGroesse(float sigma, bool u8) {
    // The width spans about three sigma to each side for 8-bit data and four otherwise; `| 1`
    // makes it odd so that there is a centre tap. Sigma 1.5 gives 10 and so 11 taps with u8, 13
    // without. A negative sigma or NaN ends at one tap.
    const float r = std::round(sigma * (u8 ? 6.0f : 8.0f) + 1.0f);
    const int n = r > 0.0f ? static_cast<int>(r) : 0;
    return n | 1;
}

std::vector<float> gaussKern(float sigma, int n) {
    std::vector<float> w(static_cast<std::size_t>(std::max(n, 0)));
    const float mitte = static_cast<float>(n - 1) / 2.0f;
    float summe = 0.0f;
    for (int j = 0; j < n; ++j) {
        const float x = static_cast<float>(j) - mitte;
        w[static_cast<std::size_t>(j)] = std::exp(-(x * x) / (2.0f * sigma * sigma));
        summe += w[static_cast<std::size_t>(j)];
    }
    // The cut-off bell does not sum to one by itself; without this division a flat area would
    // change its brightness.
    for (float& v : w) v /= summe;
    return w;
}

VwFeld gauss(const VwFeld& feld, float sigmaX, std::optional<float> sigmaY, bool u8) {
    const float sy = sigmaY.value_or(sigmaX);
    const std::vector<float> kx = gaussKern(sigmaX, kernGroesse(sigmaX, u8));
    const std::vector<float> ky = gaussKern(sy, kernGroesse(sy, u8));
    std::vector<VwFeld> ebenen;
    for (int c = 0; c < feld.k; ++c) {
        std::vector<float> e = gaussEbene(ebene(feld, c), feld.b, feld.h, kx, ky);
        // Rounding, halves upward, comes once after both passes, so the horizontal result enters
        // the vertical pass at full precision.
        if (u8)
            for (float& v : e) v = std::floor(v + 0.5f);
        ebenen.emplace_back(feld.b, feld.h, 1, std::move(e));
    }
    // A single plane is moved out without joining; a field without channels gives no planes to
    // join.
    if (ebenen.size() == 1) return std::move(ebenen[0]);
    if (ebenen.empty()) return VwFeld(feld.b, feld.h, feld.k);
    return VwFeld::zusammen(ebenen);
}

VwFeld linear(const VwFeld& feld, int breite, int hoehe, bool runden) {
    // One target position on an axis: its two source neighbours and the weight of the second.
    struct Achse {
        int i0, i1;
        float a;
    };
    auto achse = [](int quelle, int ziel) {
        std::vector<Achse> r(static_cast<std::size_t>(ziel));
        const float skala = static_cast<float>(quelle) / static_cast<float>(ziel);
        for (int i = 0; i < ziel; ++i) {
            // Pixel centres are aligned, not corners. From 4 to 2 pixels, target 0 lies at 2 · 0.5
            // − 0.5 = 0.5, halfway between sources 0 and 1. From 2 to 4, target 0 would lie at
            // −0.25 and is held at 0.
            float f = skala * (static_cast<float>(i) + 0.5f) - 0.5f;
            if (f < 0.0f) f = 0.0f;
            int i0 = static_cast<int>(std::floor(f));
            float a;
            // At or past the last source pixel there is no second neighbour, so both indices
            // become the last one and the weight 0.
            if (i0 < quelle - 1) {
                a = f - static_cast<float>(i0);
            } else {
                a = 0.0f;
                i0 = quelle - 1;
            }
            r[static_cast<std::size_t>(i)] = {i0, std::min(i0 + 1, quelle - 1), a};
        }
        return r;
    };
    VwFeld aus(breite, hoehe, feld.k);
    if (feld.b <= 0 || feld.h <= 0) return aus;
    const std::vector<Achse> ax = achse(feld.b, breite);
    const std::vector<Achse> ay = achse(feld.h, hoehe);
    const int k = feld.k;
    for (int y = 0; y < hoehe; ++y) {
        const Achse& yy = ay[static_cast<std::size_t>(y)];
        for (int x = 0; x < breite; ++x) {
            const Achse& xx = ax[static_cast<std::size_t>(x)];
            for (int c = 0; c < k; ++c) {
                const float s00 = feld.at(xx.i0, yy.i0, c), s01 = feld.at(xx.i1, yy.i0, c);
                const float s10 = feld.at(xx.i0, yy.i1, c), s11 = feld.at(xx.i1, yy.i1, c);
                float v = (s11 * xx.a + s10 * (1.0f - xx.a)) * yy.a + (s01 * xx.a + s00 * (1.0f - xx.a)) * (1.0f - yy.a);
                if (runden) v = std::floor(v + 0.5f);
                aus.at(x, y, c) = v;
            }
        }
    }
    return aus;
}

std::vector<std::vector<std::pair<int, float>>> gewichte(int quellLaenge, int zielLaenge) {
    std::vector<std::vector<std::pair<int, float>>> r(static_cast<std::size_t>(std::max(zielLaenge, 0)));
    // Target cell i covers the source stretch from i · a to (i + 1) · a, and each source pixel
    // weighs by its share of it. From 5 to 2, a = 2.5: cell 0 takes pixels 0 and 1 with 0.4 each
    // and pixel 2 with 0.2, and cell 1 takes the other half of pixel 2.
    const float a = static_cast<float>(quellLaenge) / static_cast<float>(zielLaenge);
    for (int i = 0; i < zielLaenge; ++i) {
        const float anfang = static_cast<float>(i) * a;
        const float ende = static_cast<float>(i + 1) * a;
        // The tolerance keeps float rounding at a cell's end from adding a neighbour with a
        // vanishing weight.
        for (int j = static_cast<int>(std::floor(anfang)); static_cast<float>(j) < ende - 1e-6f && j < quellLaenge; ++j) {
            const float ueber = std::min(static_cast<float>(j + 1), ende) - std::max(static_cast<float>(j), anfang);
            if (ueber > 1e-6f) r[static_cast<std::size_t>(i)].emplace_back(j, ueber / a);
        }
    }
    return r;
}

VwFeld flaeche(const VwFeld& feld, int breite, int hoehe) {
    const auto gx = gewichte(feld.b, breite);
    const auto gy = gewichte(feld.h, hoehe);
    const int k = feld.k;
    // Across first, at the source's height; the second pass then reads rows of this intermediate
    // field, already at the target's width.
    VwFeld waagrecht(breite, feld.h, k);
    for (int y = 0; y < feld.h; ++y)
        for (int i = 0; i < breite; ++i)
            for (int c = 0; c < k; ++c) {
                float s = 0.0f;
                for (const auto& [j, w] : gx[static_cast<std::size_t>(i)]) s += w * feld.at(j, y, c);
                waagrecht.at(i, y, c) = s;
            }
    VwFeld aus(breite, hoehe, k);
    for (int i = 0; i < hoehe; ++i)
        for (int x = 0; x < breite; ++x)
            for (int c = 0; c < k; ++c) {
                float s = 0.0f;
                for (const auto& [j, w] : gy[static_cast<std::size_t>(i)]) s += w * waagrecht.at(x, j, c);
                aus.at(x, i, c) = s;
            }
    return aus;
}

VwFeld remap(const VwFeld& quelle, const VwFeld& xKarte, const VwFeld& yKarte, int rand, bool naechster) {
    const int k = quelle.k;
    VwFeld aus(xKarte.b, xKarte.h, k);
    if (quelle.b <= 0 || quelle.h <= 0) return aus;
    for (int y = 0; y < xKarte.h; ++y) {
        for (int x = 0; x < xKarte.b; ++x) {
            const float px = xKarte.at(x, y, 0);
            const float py = yKarte.at(x, y, 0);
            // A position that is no number reads nothing, whatever the border mode.
            if (!std::isfinite(px) || !std::isfinite(py)) continue;
            // Channels of a pixel lie side by side, so o[0] … o[k − 1] address the whole target
            // pixel.
            float* o = &aus.at(x, y, 0);
            if (naechster) {
                int qx = static_cast<int>(std::round(bandig(px)));
                int qy = static_cast<int>(std::round(bandig(py)));
                if (!randKoordinate(qx, quelle.b, rand) || !randKoordinate(qy, quelle.h, rand)) continue;
                for (int c = 0; c < k; ++c) o[c] = quelle.at(qx, qy, c);
                continue;
            }
            const float fx0 = std::floor(bandig(px)), fy0 = std::floor(bandig(py));
            const float fx = px - fx0, fy = py - fy0;
            const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
            const int tx[4] = {x0, x0 + 1, x0, x0 + 1};
            const int ty[4] = {y0, y0, y0 + 1, y0 + 1};
            const float w[4] = {(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy};
            // The four neighbours are added up below, so the sum has to start at zero.
            for (int c = 0; c < k; ++c) o[c] = 0.0f;
            for (int t = 0; t < 4; ++t) {
                int qx = tx[t], qy = ty[t];
                // In mode 0 an outside neighbour is left out and the other weights are not scaled
                // up, so the picture fades at its border: at px = −0.25 on a pixel row, pixel 0
                // counts with 0.75 only.
                if (!randKoordinate(qx, quelle.b, rand) || !randKoordinate(qy, quelle.h, rand)) continue;
                for (int c = 0; c < k; ++c) o[c] += quelle.at(qx, qy, c) * w[t];
            }
        }
    }
    return aus;
}

std::pair<VwFeld, VwFeld> gradient(const VwFeld& feld) {
    const int b = feld.b, h = feld.h;
    // The derivative down comes first in the returned pair, the one across second.
    VwFeld gy(b, h, 1), gx(b, h, 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < b; ++x) {
            // Inside, the central difference halves the span of two pixels; at the ends the
            // one-sided difference is used. A row 1, 4, 9 gives 3, 4, 5. An axis of length 1 has
            // no neighbour, so its derivative is not written.
            if (b > 1) {
                float v;
                if (x == 0) v = feld.at(1, y) - feld.at(0, y);
                else if (x == b - 1) v = feld.at(b - 1, y) - feld.at(b - 2, y);
                else v = (feld.at(x + 1, y) - feld.at(x - 1, y)) * 0.5f;
                gx.at(x, y) = v;
            }
            if (h > 1) {
                float v;
                if (y == 0) v = feld.at(x, 1) - feld.at(x, 0);
                else if (y == h - 1) v = feld.at(x, h - 1) - feld.at(x, h - 2);
                else v = (feld.at(x, y + 1) - feld.at(x, y - 1)) * 0.5f;
                gy.at(x, y) = v;
            }
        }
    }
    return {std::move(gy), std::move(gx)};
}

VwFeld abstand(const std::vector<std::uint8_t>& maske, int breite, int hoehe, bool randNull) {
    const std::size_t n = static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe);
    std::vector<double> q(n);
    // Distances are measured to the nearest zero cell of the mask. If there is none and randNull
    // is off, the marker survives both passes and the result is 1e6 throughout.
    for (std::size_t i = 0; i < n; ++i) q[i] = maske[i] == 0 ? 0.0 : kFernDistanz;
    const int rand = randNull ? 1 : 0;
    // With randNull each line gets one extra zero cell at both ends, as if the picture were framed
    // by background. The buffers are sized once for the longer axis and reused by all lines.
    const int laengste = std::max(breite, hoehe) + 2 * rand;
    std::vector<double> linie, aus(static_cast<std::size_t>(laengste));
    std::vector<int> v(static_cast<std::size_t>(laengste));
    std::vector<double> z(static_cast<std::size_t>(laengste) + 1);
    auto lauf = [&](int laenge, auto lesen, auto schreiben) {
        // assign also resets the two end cells to zero, which the previous line's transform may
        // have left changed.
        linie.assign(static_cast<std::size_t>(laenge + 2 * rand), 0.0);
        for (int i = 0; i < laenge; ++i) linie[static_cast<std::size_t>(i + rand)] = lesen(i);
        abstand1d(linie, v, z, aus);
        for (int i = 0; i < laenge; ++i) schreiben(i, linie[static_cast<std::size_t>(i + rand)]);
    };
    // The columns give the squared distance within each column, and the rows add the squared step
    // across to it. With the only zero at (0, 0), cell (0, 4) gets 16 and then cell (3, 4) gets 9
    // + 16 = 25, whose root is 5.
    for (int x = 0; x < breite; ++x)
        lauf(hoehe, [&](int y) { return q[static_cast<std::size_t>(y) * breite + x]; },
             [&](int y, double w) { q[static_cast<std::size_t>(y) * breite + x] = w; });
    for (int y = 0; y < hoehe; ++y)
        lauf(breite, [&](int x) { return q[static_cast<std::size_t>(y) * breite + x]; },
             [&](int x, double w) { q[static_cast<std::size_t>(y) * breite + x] = w; });
    VwFeld f(breite, hoehe, 1);
    for (std::size_t i = 0; i < n; ++i) f.d[i] = static_cast<float>(std::sqrt(q[i]));
    return f;
}

std::optional<Kasten> rahmen(const std::vector<std::uint8_t>& maske, int breite, int hoehe) {
    // The bounds start inverted, so the first set cell fixes all four; x1 still at −1 means that
    // no cell was set.
    int x0 = breite, y0 = hoehe, x1 = -1, y1 = -1;
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x)
            if (maske[static_cast<std::size_t>(y) * breite + x] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    // Both bounds are inclusive, hence the + 1: columns 2 to 5 give a width of 4.
    return Kasten{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::vector<std::uint8_t> morph(const std::vector<std::uint8_t>& maske, int breite, int hoehe, int k, bool dehnen) {
    const std::size_t n = static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe);
    std::vector<std::uint8_t> bin(n);
    // Any non-zero value counts as set, and the result holds only 0 and 1, even when k ≤ 1 leaves
    // the shape unchanged.
    for (std::size_t i = 0; i < n; ++i) bin[i] = maske[i] != 0 ? 1 : 0;
    if (k <= 1) return bin;
    // Window offsets −(k − 1)/2 … (k − 1)/2 for odd k, −k/2 … k/2 − 1 for even k.
    const int vor = k % 2 == 1 ? (k - 1) / 2 : k / 2;
    const int nach = k - 1 - vor;
    // Both filters are separable; per line a running count of set cells in the
    // window (inside the image) decides max and min in one pass.
    auto linie = [&](std::vector<std::uint8_t>& a, std::size_t start, std::size_t schritt, int laenge) {
        // summe[i] counts the set cells before i. It is complete before the line is overwritten,
        // so writing in place cannot disturb later windows.
        std::vector<int> summe(static_cast<std::size_t>(laenge) + 1, 0);
        for (int i = 0; i < laenge; ++i)
            summe[static_cast<std::size_t>(i) + 1] = summe[static_cast<std::size_t>(i)] + a[start + static_cast<std::size_t>(i) * schritt];
        for (int i = 0; i < laenge; ++i) {
            // The window is cut at the image border and erosion compares with the cut length, so
            // cells outside never erode the edge. Eroding 1 1 0 with k = 3 gives 1 0 0: the first
            // window holds two cells, both set.
            const int lo = std::max(i - vor, 0), hi = std::min(i + nach, laenge - 1);
            const int gesetzt = summe[static_cast<std::size_t>(hi) + 1] - summe[static_cast<std::size_t>(lo)];
            a[start + static_cast<std::size_t>(i) * schritt] = dehnen ? (gesetzt > 0 ? 1 : 0) : (gesetzt == hi - lo + 1 ? 1 : 0);
        }
    };
    for (int y = 0; y < hoehe; ++y) linie(bin, static_cast<std::size_t>(y) * breite, 1, breite);
    // The columns work on the result of the rows; together the two line windows make the k × k
    // square.
    for (int x = 0; x < breite; ++x) linie(bin, static_cast<std::size_t>(x), static_cast<std::size_t>(breite), hoehe);
    return bin;
}

}  // namespace VwCV
