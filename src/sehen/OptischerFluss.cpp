/*
 * Follows points from one grey image to the next and reduces their movement to a single
 * similarity. A `FlussBild` holds the pyramid of one frame and computes its derivatives on first
 * request; only the earlier frame of a pair needs them. `verfolgen` lets `lucasKanade` search from
 * the coarsest level to the finest, discards lost and badly matching points, has `aehnlichkeit`
 * fit rotation, scale and shift to the rest, and applies that to all input points. Lost points
 * therefore move along with the others, and the layout keeps its shape.
 */
#include "OptischerFluss.h"

#include <algorithm>
#include <cmath>

namespace {

// One pyramid level down into `aus`, reusing its storage and the scratch row
// buffer: the 5-tap 1 4 6 4 1 filter along rows, then along columns, each
// divided by 16, reflect-101 borders (a side of 1 reads index 0).
void verkleinern(const GrauBild& ein, GrauBild& aus, std::vector<float>& tmp) {
    // Reflects without repeating the edge: with n = 5, index -2 reads 2 and index 6 reads 2. The
    // filter reaches at most two past either end, so one reflection per side is enough.
    auto r101 = [](int i, int n) {
        if (n <= 1) return 0;
        if (i < 0) i = -i;
        if (i >= n) i = 2 * n - 2 - i;
        return i;
    };
    const int b = ein.breite, h = ein.hoehe;
    // Odd sides round up, so a width of 5 becomes 3 and the last column still has a centre in the
    // source.
    const int ab = (b + 1) / 2, ah = (h + 1) / 2;
    static constexpr float w[5] = {1.0f, 4.0f, 6.0f, 4.0f, 1.0f};
    // The row pass halves the width but keeps all h rows, because the column pass still needs the
    // full height.
    tmp.resize(static_cast<std::size_t>(ab) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const float* z = ein.werte.data() + static_cast<std::size_t>(y) * b;
        float* t = tmp.data() + static_cast<std::size_t>(y) * ab;
        for (int x = 0; x < ab; ++x) {
            float s = 0.0f;
            // All five taps from 2x - 2 to 2x + 2 must lie in the row; only the columns at the
            // ends pay for the reflection.
            if (x >= 1 && 2 * x + 2 < b) {
                const float* q = z + 2 * x - 2;
                for (int k = 0; k < 5; ++k) s += w[k] * q[k];
            } else {
                for (int k = 0; k < 5; ++k) s += w[k] * z[r101(2 * x - 2 + k, b)];
            }
            t[x] = s / 16.0f;
        }
    }
    aus.breite = ab;
    aus.hoehe = ah;
    aus.werte.resize(static_cast<std::size_t>(ab) * static_cast<std::size_t>(ah));
    for (int y = 0; y < ah; ++y) {
        float* o = aus.werte.data() + static_cast<std::size_t>(y) * ab;
        const float* z[5];
        for (int k = 0; k < 5; ++k) z[k] = tmp.data() + static_cast<std::size_t>(r101(2 * y - 2 + k, h)) * ab;
        for (int x = 0; x < ab; ++x) {
            float s = 0.0f;
            for (int k = 0; k < 5; ++k) s += w[k] * z[k][x];
            o[x] = s / 16.0f;
        }
    }
}

// The pyramid into `ebenen`, reusing the storage of the levels it holds.
void pyramideIn(const GrauBild& grau, std::vector<GrauBild>& ebenen, std::vector<float>& tmp) {
    ebenen.resize(std::max<std::size_t>(ebenen.size(), 1));
    ebenen[0].breite = grau.breite;
    ebenen[0].hoehe = grau.hoehe;
    ebenen[0].werte.assign(grau.werte.begin(), grau.werte.end());
    std::size_t n = 1;
    while (n < 4) {
        if (ebenen.size() <= n) ebenen.emplace_back();
        verkleinern(ebenen[n - 1], ebenen[n], tmp);
        // A level with a side of 20 or less is built but cut off by the final `resize`, as the
        // 21-pixel window would not fit into it. A 160 × 90 image gives 80 × 45 and 40 × 23, then
        // 20 × 12 ends the loop and three levels remain.
        if (ebenen[n].breite <= 20 || ebenen[n].hoehe <= 20) break;
        ++n;
    }
    ebenen.resize(n);
}

// Scharr derivatives divided by 32 into `ix` and `iy`, coordinates clamped.
void ableitungenIn(const GrauBild& bild, std::vector<float>& ix, std::vector<float>& iy) {
    const int w = bild.breite, h = bild.hoehe;
    ix.resize(bild.werte.size());
    iy.resize(bild.werte.size());
    for (int y = 0; y < h; ++y) {
        const float* zm = bild.werte.data() + static_cast<std::size_t>(std::max(y - 1, 0)) * w;
        const float* z = bild.werte.data() + static_cast<std::size_t>(y) * w;
        const float* zp = bild.werte.data() + static_cast<std::size_t>(std::min(y + 1, h - 1)) * w;
        float* ox = ix.data() + static_cast<std::size_t>(y) * w;
        float* oy = iy.data() + static_cast<std::size_t>(y) * w;
        auto punkt = [&](int x, int xm, int xp) {
            // The weights make a ramp that rises by 1 per pixel yield (10 · 2 + 3 · 4) / 32 = 1,
            // so the result is grey values per pixel.
            ox[x] = (10.0f * (z[xp] - z[xm]) + 3.0f * (zm[xp] + zp[xp]) - 3.0f * (zm[xm] + zp[xm])) / 32.0f;
            oy[x] = (10.0f * (zp[x] - zm[x]) + 3.0f * (zp[xm] + zp[xp]) - 3.0f * (zm[xm] + zm[xp])) / 32.0f;
        };
        // The inner columns without clamping, so the loop vectorises.
        for (int x = 1; x < w - 1; ++x) punkt(x, x - 1, x + 1);
        // At the edge columns the clamped neighbour is the pixel itself, so the same ramp yields
        // only 0.5. With a width of 1 both neighbours are column 0 and the x derivative is 0.
        punkt(0, 0, std::min(1, w - 1));
        if (w > 1) punkt(w - 1, w - 2, w - 1);
    }
}

}  // namespace

GrauBild GrauBild::verkleinert() const {
    GrauBild aus;
    std::vector<float> tmp;
    verkleinern(*this, aus, tmp);
    return aus;
}

FlussBild::FlussBild(const GrauBild& grau) { neu(grau); }

void FlussBild::neu(const GrauBild& grau) {
    breite_ = grau.breite;
    hoehe_ = grau.hoehe;
    pyramideIn(grau, ebenen_, zwischen_);
    // The stored derivatives still belong to the previous picture; clearing the flag makes the
    // next request recompute them in the same storage.
    abgeleitet_ = false;
}

// The cache is filled inside a const method without a lock, so a frame's first request must not
// run on two threads at once. The returned reference shows new contents once `neu` and another
// request have followed.
const std::vector<std::pair<std::vector<float>, std::vector<float>>>& FlussBild::ableitungen() const {
    if (!abgeleitet_) {
        ableitungen_.resize(ebenen_.size());
        for (std::size_t l = 0; l < ebenen_.size(); ++l)
            ableitungenIn(ebenen_[l], ableitungen_[l].first, ableitungen_[l].second);
        abgeleitet_ = true;
    }
    return ableitungen_;
}

namespace OptischerFluss {

namespace {

constexpr int halb = 10;
constexpr int fenster = 21;
constexpr int flaeche = fenster * fenster;

// Bilinear 21 × 21 patch of `werte` (w × h) with origin (ix, iy) and the four
// weights; every read clamped into the level, skipped when the whole 22 × 22
// footprint lies inside.
void flicken(const float* werte, int w, int h, int ix, int iy, const float g[4], float* aus) {
    const bool innen = ix >= 0 && iy >= 0 && ix + fenster < w && iy + fenster < h;
    for (int v = 0; v < fenster; ++v) {
        float* o = aus + v * fenster;
        if (innen) {
            const float* z0 = werte + static_cast<std::size_t>(iy + v) * w + ix;
            const float* z1 = z0 + w;
            for (int u = 0; u < fenster; ++u) o[u] = g[0] * z0[u] + g[1] * z0[u + 1] + g[2] * z1[u] + g[3] * z1[u + 1];
        } else {
            // Outside the level the edge pixels are repeated, so a point near the border keeps a
            // full patch.
            const int y0 = std::clamp(iy + v, 0, h - 1), y1 = std::clamp(iy + v + 1, 0, h - 1);
            const float* z0 = werte + static_cast<std::size_t>(y0) * w;
            const float* z1 = werte + static_cast<std::size_t>(y1) * w;
            for (int u = 0; u < fenster; ++u) {
                const int x0 = std::clamp(ix + u, 0, w - 1), x1 = std::clamp(ix + u + 1, 0, w - 1);
                o[u] = g[0] * z0[x0] + g[1] * z0[x1] + g[2] * z1[x0] + g[3] * z1[x1];
            }
        }
    }
}

// Splits a position into a whole pixel and the shares of its four neighbours, in the order top
// left, top right, bottom left, bottom right; they sum to 1. `floor` matters for negative
// positions: -0.25 gives pixel -1 with fraction 0.75, where a plain cast would give 0.
void gewichteVon(Punkt a, int& ix, int& iy, float g[4]) {
    const float fx0 = std::floor(a.x), fy0 = std::floor(a.y);
    ix = static_cast<int>(fx0);
    iy = static_cast<int>(fy0);
    const float fx = a.x - fx0, fy = a.y - fy0;
    g[0] = (1.0f - fx) * (1.0f - fy);
    g[1] = fx * (1.0f - fy);
    g[2] = (1.0f - fx) * fy;
    g[3] = fx * fy;
}

// A window origin outside [−21, w) × [−21, h), or no number at all.
bool draussen(Punkt a, int w, int h) {
    // Tested first because comparisons with NaN are false and would let it pass as inside. At
    // origin -21 the right-hand neighbour of the last column is still column 0, which is why that
    // value is the limit.
    if (!std::isfinite(a.x) || !std::isfinite(a.y)) return true;
    const float fx = std::floor(a.x), fy = std::floor(a.y);
    return fx < -21.0f || fx >= static_cast<float>(w) || fy < -21.0f || fy >= static_cast<float>(h);
}

// Least-squares similarity of the pairs with the given indices.
std::optional<Aehnlichkeit> modell(const std::vector<Punkt>& von, const std::vector<Punkt>& nach,
                                   const std::vector<std::size_t>& s) {
    Punkt mv, mn;
    for (std::size_t i : s) {
        mv += von[i];
        mn += nach[i];
    }
    const float n = static_cast<float>(s.size());
    mv = mv / n;
    mn = mn / n;
    float q = 0.0f, c1 = 0.0f, c2 = 0.0f;
    for (std::size_t i : s) {
        const Punkt u = von[i] - mv, v = nach[i] - mn;
        q += u.x * u.x + u.y * u.y;
        c1 += u.x * v.x + u.y * v.y;
        c2 += u.x * v.y - u.y * v.x;
    }
    // q is the spread of the start points; when they coincide, neither rotation nor scale is
    // determined. The negated form also catches NaN.
    if (!(q > 1e-9f)) return std::nullopt;
    Aehnlichkeit m;
    // a and b are scale times cosine and scale times sine. For (0,0), (2,0) going to (0,0), (0,4),
    // q is 2, c1 is 0 and c2 is 4, so a = 0 and b = 2: a quarter turn at double size.
    m.a = c1 / q;
    m.b = c2 / q;
    // The shift is chosen so that the mean of the start points lands exactly on the mean of the
    // targets.
    m.t = mn - Punkt{m.a * mv.x - m.b * mv.y, m.b * mv.x + m.a * mv.y};
    return m;
}

}  // namespace

std::vector<GrauBild> pyramide(const GrauBild& grau) {
    std::vector<GrauBild> ebenen;
    std::vector<float> tmp;
    pyramideIn(grau, ebenen, tmp);
    return ebenen;
}

std::pair<std::vector<float>, std::vector<float>> ableitungen(const GrauBild& bild) {
    std::pair<std::vector<float>, std::vector<float>> r;
    ableitungenIn(bild, r.first, r.second);
    return r;
}

// Searches each point's 21 × 21 patch of the earlier frame in the later one. The coarse levels
// catch large movements and each finer level refines the doubled result. A lost point still
// carries its last estimate, so `status` must be read before `position`.
std::vector<Verfolgt> lucasKanade(const FlussBild& frueher, const FlussBild& spaeter, const std::vector<Punkt>& punkte) {
    std::vector<Verfolgt> ergebnis(punkte.size());
    const auto& abl = frueher.ableitungen();
    const int L = static_cast<int>(std::min(frueher.ebenen().size(), spaeter.ebenen().size()));
    // The four patch buffers serve every point and level.
    std::vector<float> pI(flaeche), pX(flaeche), pY(flaeche), pJ(flaeche);
    const Punkt mitte{static_cast<float>(halb), static_cast<float>(halb)};

    for (std::size_t n = 0; n < punkte.size(); ++n) {
        const Punkt p = punkte[n];
        bool status = true;
        float fehler = 0.0f;
        Punkt g;
        for (int l = L - 1; l >= 0; --l) {
            const GrauBild& I = frueher.ebenen()[static_cast<std::size_t>(l)];
            const GrauBild& J = spaeter.ebenen()[static_cast<std::size_t>(l)];
            const Punkt vorher = p / static_cast<float>(1 << l);
            // A point at x = 80 starts at 10 on level 3; if it is found at 11 there, level 2
            // begins its search at 22 while the patch is taken at 20.
            g = l == L - 1 ? vorher : g * 2.0f;

            const Punkt a = vorher - mitte;
            if (draussen(a, I.breite, I.hoehe)) {
                if (l == 0) status = false;
                // Failing on a coarse level only skips the refinement: the estimate stays and is
                // doubled for the next level. Only the finest level decides that the point is
                // lost.
                continue;
            }
            int ix, iy;
            float w[4];
            gewichteVon(a, ix, iy, w);
            flicken(I.werte.data(), I.breite, I.hoehe, ix, iy, w, pI.data());
            flicken(abl[static_cast<std::size_t>(l)].first.data(), I.breite, I.hoehe, ix, iy, w, pX.data());
            flicken(abl[static_cast<std::size_t>(l)].second.data(), I.breite, I.hoehe, ix, iy, w, pY.data());
            float A11 = 0.0f, A12 = 0.0f, A22 = 0.0f;
            for (int i = 0; i < flaeche; ++i) {
                A11 += pX[i] * pX[i];
                A12 += pX[i] * pY[i];
                A22 += pY[i] * pY[i];
            }
            // This is the smaller eigenvalue of the gradient matrix, averaged over the window: 882
            // is 2 · 441. It is small for flat patches and for straight edges, along which a
            // movement cannot be seen.
            const float minEigen = (A11 + A22 - std::sqrt((A11 - A22) * (A11 - A22) + 4.0f * A12 * A12)) / 882.0f / 1024.0f;
            const float D = A11 * A22 - A12 * A12;
            if (minEigen < 1e-4f || D < 1.1920929e-7f) {
                if (l == 0) status = false;
                continue;
            }

            Punkt b = g - mitte;
            Punkt vorigesD;
            // The patch and gradients of the earlier frame stay fixed; each round only reads the
            // later frame again at the shifted window, for at most 20 rounds.
            for (int j = 1; j <= 20; ++j) {
                if (draussen(b, J.breite, J.hoehe)) {
                    if (l == 0) status = false;
                    break;
                }
                gewichteVon(b, ix, iy, w);
                flicken(J.werte.data(), J.breite, J.hoehe, ix, iy, w, pJ.data());
                float e1 = 0.0f, e2 = 0.0f;
                for (int i = 0; i < flaeche; ++i) {
                    const float diff = pJ[i] - pI[i];
                    e1 += diff * pX[i];
                    e2 += diff * pY[i];
                }
                // Solves the 2 × 2 system for the step that cancels the difference. With A11 = A22
                // = 4, A12 = 0, e1 = -8 and e2 = 0, D is 16 and the window moves 2 pixels to the
                // right.
                const Punkt d{(A12 * e2 - A22 * e1) / D, (A12 * e1 - A11 * e2) / D};
                b += d;
                g = b + mitte;
                // The limit is the square of 0.03 pixels, which saves the root.
                if (d.x * d.x + d.y * d.y <= 9e-4f) break;
                if (j > 1 && std::abs(d.x + vorigesD.x) < 0.01f && std::abs(d.y + vorigesD.y) < 0.01f) {
                    // Swinging to and fro: settle halfway.
                    g -= d * 0.5f;
                    break;
                }
                vorigesD = d;
            }

            if (l == 0 && status) {
                const Punkt bb = g - mitte;
                gewichteVon(bb, ix, iy, w);
                // Read again because the last step moved the window after `pJ` was filled. The
                // error is the mean absolute grey difference per pixel.
                flicken(J.werte.data(), J.breite, J.hoehe, ix, iy, w, pJ.data());
                float s = 0.0f;
                for (int i = 0; i < flaeche; ++i) s += std::abs(pJ[i] - pI[i]);
                fehler = s / static_cast<float>(flaeche);
            }
        }
        ergebnis[n] = {g, status, status ? fehler : 0.0f};
    }
    return ergebnis;
}

// Tries the similarity of every pair of points and keeps the largest set that agrees with one of
// them, so single outliers do not pull the result. Without random sampling the same input gives
// the same answer; 28 points make 378 pairs. On a tie the earlier set stays.
std::optional<Aehnlichkeit> aehnlichkeit(const std::vector<Punkt>& von, const std::vector<Punkt>& nach, float schwelle) {
    const std::size_t n = std::min(von.size(), nach.size());
    if (n < 2) return std::nullopt;
    const float grenze = schwelle * schwelle;
    std::vector<std::size_t> beste, innen;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const auto m = modell(von, nach, {i, j});
            if (!m) continue;
            innen.clear();
            for (std::size_t k = 0; k < n; ++k) {
                const Punkt r = m->abbilden(von[k]) - nach[k];
                if (r.x * r.x + r.y * r.y < grenze) innen.push_back(k);
            }
            if (innen.size() > beste.size()) beste = innen;
        }
    }
    if (beste.size() < 2) return std::nullopt;
    // A model from two points fits their noise exactly; the new fit over the whole set evens it
    // out. The set itself is not determined again.
    auto m = modell(von, nach, beste);
    if (!m) return std::nullopt;
    m->inlier = static_cast<int>(beste.size());
    return m;
}

std::optional<std::vector<Punkt>> verfolgen(const FlussBild& frueher, const FlussBild& spaeter,
                                            const std::vector<Punkt>& punkte) {
    const std::vector<Verfolgt> fluss = lucasKanade(frueher, spaeter, punkte);
    std::vector<Punkt> von, nach;
    for (std::size_t i = 0; i < punkte.size(); ++i)
        if (fluss[i].status && fluss[i].fehler < 35.0f) {
            von.push_back(punkte[i]);
            nach.push_back(fluss[i].position);
        }
    // Eight points must survive the flow and six of them agree within 3 pixels on one movement;
    // otherwise there is no result, and the tracker drops its points.
    if (von.size() < 8) return std::nullopt;
    const auto m = aehnlichkeit(von, nach, 3.0f);
    if (!m || m->inlier < 6) return std::nullopt;
    std::vector<Punkt> aus(punkte.size());
    for (std::size_t i = 0; i < punkte.size(); ++i) aus[i] = m->abbilden(punkte[i]);
    return aus;
}

}  // namespace OptischerFluss
