// Glitch-Dimension: the passes of dimensions 2, 3 and 4 and of the reality
// break, each with its records, in the fixed order of draws.

#include <algorithm>
#include <cmath>
#include <limits>

#include "GdZuege.h"
#include "NativGlitchDimension.h"

namespace {
using gd::abwaerts;
using gd::f;
using gd::ganz;
using gd::gleich;
using gd::kSaat;
constexpr double kPi = 3.141592653589793;
using Q = NativGlitchDimension::Quelle;
using Z = NativGlitchDimension::Ziel;
}  // namespace

// Draws one strength e and then rolls for each effect. The blur has its own two passes; the others
// share the record list d of the closing `grDim2` pass, which is queued even if no effect was
// chosen. d[0] holds the counts and switches, and a zero there means that the effect was not
// drawn.
std::vector<NativGlitchDimension::Durchgang> NativGlitchDimension::dim2(int W, int H) {
    std::vector<Durchgang> passes;
    const double e = gleich(rng, 0.2, 0.8);
    if (rng.gleich() < 0.7) {
        const int64_t n = rng.integers(3, 8);
        std::vector<Vier> w{Vier{f(n), 0, 0, 0}};
        for (int64_t i = 0; i < n; ++i) {
            const GRZufall::Rechteck r = rng.box(W, H, 50, 200);
            const double anteil = static_cast<double>(r.b * r.h) / (static_cast<double>(W) * H);
            // Larger boxes get a smaller value: 100 x 100 in a 1000 x 1000 picture covers 0.01, so
            // e = 0.5 gives 0.99 * 7.5 = 7.4, cut to 7. The floor is 3.
            const int64_t st = std::max<int64_t>(3, ganz((1.0 - anteil) * 15.0 * e));
            const double alpha = gleich(rng, 0.4, 0.9);
            w.push_back(Vier{f(r.x), f(r.y), f(r.b), f(r.h)});
            w.push_back(Vier{f(st), f(alpha), 0, 0});
        }
        // Both passes carry the same box list. The first leaves `kette` untouched, so the second
        // can still read the picture beside the result in `weich`.
        passes.push_back({"grDim2BlurA", Z::weich, {Q::kette}, w});
        passes.push_back({"grDim2BlurB", Z::kette, {Q::kette, Q::weich}, w});
    }
    // Fixed places: 3 head records, 2 x 16 for the copied boxes (3 to 34) and 80 for single points
    // (35 to 114). Anything of variable length is appended from 115 on, so the fixed part must
    // keep its size even when its effects are absent.
    std::vector<Vier> d(115, Vier{});
    d[2] = Vier{f(e), f(rng.modulo(kSaat)), 0, 0};
    if (rng.gleich() < 0.6) {
        // The cap of 16 matches the 32 records reserved for the boxes; raising it would run into
        // the points at 35.
        const int64_t n = std::min<int64_t>(ganz(20.0 * e), 16);
        for (int64_t k = 0; k < n; ++k) {
            const GRZufall::Rechteck r = rng.box(W, H, 5, 20);
            // The upper bound of `integers` is exclusive, so the + 1 admits the position flush
            // with the right edge.
            const int64_t tx = rng.integers(0, W - r.b + 1);
            const int64_t ty = rng.integers(0, H - r.h + 1);
            d[3 + 2 * k] = Vier{f(tx), f(ty), f(r.b), f(r.h)};
            d[4 + 2 * k] = Vier{f(r.x), f(r.y), 0, 0};
        }
        d[0][0] = f(n);
    }
    if (rng.gleich() < 0.4) {
        d[0][1] = 1.0f;
        const double s = gleich(rng, 10, 30), p1 = gleich(rng, 0, 10), p2 = gleich(rng, 0, 10), p3 = gleich(rng, 0, 10);
        d[1] = Vier{f(s), f(p1), f(p2), f(p3)};
    }
    if (rng.gleich() < 0.5) {
        // The cap of 80 fills the reserved places exactly, the last one being 114.
        const int64_t n = std::min<int64_t>(ganz(100.0 * e), 80);
        const int64_t weite = std::max<int64_t>(1, ganz(e * std::min(W, H) * 0.3));
        // Drawn column by column: all sx, all sy, then the offsets in x and those in y. Merging
        // the loops would hand the same random numbers to other points and change the picture for
        // a given seed.
        std::vector<int64_t> sx(n), sy(n), tx(n), ty(n);
        for (auto& v : sx) v = rng.integers(0, W);
        for (auto& v : sy) v = rng.integers(0, H);
        // Offsets run from -weite to +weite inclusive; the clamp keeps the moved point on the
        // picture.
        for (int64_t j = 0; j < n; ++j) tx[j] = std::clamp<int64_t>(sx[j] + rng.integers(-weite, weite + 1), 0, W - 1);
        for (int64_t j = 0; j < n; ++j) ty[j] = std::clamp<int64_t>(sy[j] + rng.integers(-weite, weite + 1), 0, H - 1);
        for (int64_t j = 0; j < n; ++j) d[35 + j] = Vier{f(tx[j]), f(ty[j]), f(sx[j]), f(sy[j])};
        d[0][2] = f(n);
    }
    if (rng.gleich() < 0.3) {
        const int64_t n = rng.integers(0, 3) + 1;
        for (int64_t k = 0; k < n; ++k) {
            const GRZufall::Rechteck r = rng.box(W, H, 50, 200);
            // Ten waves of equal weight 0.1, each with one frequency and one phase used for both
            // axes.
            double fr[10], ph[10];
            for (int m = 0; m < 10; ++m) {
                fr[m] = gleich(rng, 0.01, 0.1);
                ph[m] = gleich(rng, 0, 2 * kPi);
            }
            // Finds the range of the wave sum so that it can be normalised. Every third pixel in
            // both directions is sampled, about 4,500 points for a 200 x 200 box, so values
            // between the samples may lie slightly outside.
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (int64_t v = 0; v < r.h; v += 3)
                for (int64_t u = 0; u < r.b; u += 3) {
                    double s = 0;
                    for (int m = 0; m < 10; ++m)
                        s += 0.1 * std::sin(fr[m] * static_cast<double>(u) + ph[m]) *
                             std::cos(fr[m] * static_cast<double>(v) + ph[m]);
                    lo = std::min(lo, s);
                    hi = std::max(hi, s);
                }
            // Seven records per box: the box, the lowest value with the span, and five that hold
            // two frequency and phase pairs each. Box k therefore starts at 115 + 7 k.
            d.push_back(Vier{f(r.x), f(r.y), f(r.b), f(r.h)});
            d.push_back(Vier{f(lo), f(hi - lo), 0, 0});
            for (int m = 0; m < 5; ++m)
                d.push_back(Vier{f(fr[2 * m]), f(ph[2 * m]), f(fr[2 * m + 1]), f(ph[2 * m + 1])});
        }
        d[0][3] = f(n);
    }
    passes.push_back({"grDim2", Z::kette, {Q::kette}, d});
    return passes;
}

// Draws one vein and then grows branches from it by recursion. `budget` is passed by reference and
// shared by the whole tree, and in `dim3` by all trees, so it bounds the total number of lines and
// not the depth.
void NativGlitchDimension::adern(gd::Formen& formen, int64_t x, int64_t y, int tiefe, int64_t tiefste, int64_t& budget,
                                 int W, int H) {
    // Checked before any draw, so a branch that ends here uses up no random numbers.
    if (tiefe >= tiefste || x < 0 || x >= W || y < 0 || y >= H || budget <= 0) return;
    // Paid before the recursion, which makes the number of lines at most the starting budget. The
    // depth limit alone would not do that: with three branches everywhere and six levels, one tree
    // reaches 1 + 3 + 9 + 27 + 81 + 243 = 364.
    budget -= 1;
    const int64_t laenge = rng.integers(10, 40);
    const double winkel = gleich(rng, 0, 2 * kPi);
    const int64_t x2 = ganz(std::clamp(static_cast<double>(x) + std::cos(winkel) * laenge, 0.0, W - 1.0));
    const int64_t y2 = ganz(std::clamp(static_cast<double>(y) + std::sin(winkel) * laenge, 0.0, H - 1.0));
    // The thickness falls from 3 to 2 to 1 with depth and stays at 1.
    formen.linie(static_cast<double>(x), static_cast<double>(y), static_cast<double>(x2), static_cast<double>(y2),
                 std::max(1, 3 - tiefe), 0.0f);
    const int64_t zweige = rng.integers(1, 4);
    for (int64_t z = 0; z < zweige; ++z) {
        // A branch leaves its parent somewhere between 30 percent of the length and the end.
        const double t = gleich(rng, 0.3, 1.0);
        adern(formen, ganz(static_cast<double>(x) + t * static_cast<double>(x2 - x)),
              ganz(static_cast<double>(y) + t * static_cast<double>(y2 - y)), tiefe + 1, tiefste, budget, W, H);
    }
}

// Builds the optional mask passes first, then one long record list for `grDim3`: 3 head records,
// the stains at 11 records each, the line and circle shapes, the tile lists of the shapes, and the
// tile lists of the stains. The head stores where the later parts start, so whoever moves a part
// must move its offset too.
std::vector<NativGlitchDimension::Durchgang> NativGlitchDimension::dim3(int W, int H) {
    std::vector<Durchgang> passes;
    const double staerke = gleich(rng, 0.4, 0.9);
    std::vector<Vier> d(3, Vier{});
    if (rng.gleich() < 0.8) {
        const int64_t cx = rng.integers(W / 4, 3 * W / 4);
        const int64_t cy = rng.integers(H / 4, 3 * H / 4);
        // At least 4, so that the ranges drawn below from R / 2 and R / 3 are never empty. For a
        // short side of 600 and a strength of 0.5, R is 120.
        const int64_t R = std::max<int64_t>(4, ganz(std::min(W, H) * 0.4 * staerke));
        const int64_t n = rng.integers(3, 8);
        const double sigma = static_cast<double>(R) / 5.0;
        std::vector<Vier> m{Vier{1.0f, f(n), f(sigma), 0}};
        int64_t groesster = 0;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t dx = rng.integers(abwaerts(-R / 2.0), R / 2);
            const int64_t dy = rng.integers(abwaerts(-R / 2.0), R / 2);
            const int64_t r = rng.integers(R / 3, R);
            groesster = std::max(groesster, r);
            m.push_back(Vier{f(cx + dx), f(cy + dy), f(r), 0});
        }
        // The share of a 21 x 21 Gaussian window's weight that falls within the largest radius.
        // From radius 15 on, even the corners count (10² + 10² = 200 <= 225) and the share is 1;
        // smaller circles give less. The lower limit keeps the stored value above zero.
        double innen = 0, alle = 0;
        for (int j = -10; j <= 10; ++j)
            for (int i = -10; i <= 10; ++i) {
                const double w = std::exp(-(i * i + j * j) / (2.0 * sigma * sigma));
                alle += w;
                if (i * i + j * j <= groesster * groesster) innen += w;
            }
        const double hoechstens = std::max(0.001, innen / alle);
        // The order matters: the second pass reads the `maske2` that the first one writes, and
        // `grDim3` reads the resulting `maske`. The 1 in d[0] is set only together with these
        // passes.
        passes.push_back({"grDim3Vereinigung", Z::maske2, {}, m});
        passes.push_back({"grDim3MaskeA", Z::maske, {Q::kette, Q::maske2}, m});
        d[0] = Vier{1.0f, f(cx), f(cy), f(R)};
        d[1] = Vier{f(sigma), f(hoechstens), f(staerke), 0};
    }
    const int64_t s = rng.integers(2, 8);
    d[1][3] = f(s);
    for (int64_t k = 0; k < s; ++k) {
        const int64_t x = rng.integers(0, W), y = rng.integers(0, H), r = rng.integers(5, 30);
        std::vector<float> punkte;
        // An uneven outline: 18 corners at steps of 20 degrees, each at 0.7 to 1.3 times the
        // radius and clamped to the picture. That makes 36 floats, which fill nine records without
        // a gap.
        for (int a = 0; a < 18; ++a) {
            const double winkel = a * 20.0 * kPi / 180.0;
            const double radius = gleich(rng, 0.7, 1.3) * static_cast<double>(r);
            punkte.push_back(f(ganz(std::clamp(static_cast<double>(x) + std::cos(winkel) * radius, 0.0, W - 1.0))));
            punkte.push_back(f(ganz(std::clamp(static_cast<double>(y) + std::sin(winkel) * radius, 0.0, H - 1.0))));
        }
        int64_t art = 0, rot = 0, blau = 0;
        // The two colour draws happen in this branch alone, so the kind of a stain shifts all
        // random numbers after it.
        if (rng.gleich() < 0.7) {
            rot = rng.integers(0, 15);
            blau = rng.integers(0, 20);
        } else {
            art = 1;
        }
        // A third of the radius, capped: r = 12 gives 4, and from 13 on it is 4.3.
        const double weich = std::min(static_cast<double>(r) / 3.0, 4.3);
        // Two records plus nine for the outline make the 11 per stain that the offsets 3 + 11 * s
        // and 3 + 11 * k below rely on.
        d.push_back(Vier{f(x), f(y), f(r), f(art)});
        d.push_back(Vier{f(rot), f(blau), f(weich), 0});
        for (int m = 0; m < 9; ++m) d.push_back(Vier{punkte[4 * m], punkte[4 * m + 1], punkte[4 * m + 2], punkte[4 * m + 3]});
    }
    gd::Formen formen;
    if (rng.gleich() < 0.4) {
        const int64_t n = rng.integers(3, 10);
        for (int64_t k = 0; k < n; ++k) {
            const int64_t x = rng.integers(0, W), y = rng.integers(0, H), g = rng.integers(2, 8);
            if (rng.gleich() < 0.5) {
                formen.kreis(static_cast<double>(x), static_cast<double>(y), static_cast<double>(g), 0.0f);
            } else {
                // The draw goes from half to double the first half axis, so the ellipse may be
                // longer in either direction.
                const int64_t zweite = ganz(gleich(rng, 0.5, 2.0) * static_cast<double>(g));
                const int64_t drehung = rng.integers(0, 180);
                formen.ellipse(static_cast<double>(x), static_cast<double>(y), static_cast<double>(g),
                               static_cast<double>(zweite), static_cast<double>(drehung), 0.0f);
            }
        }
    }
    if (rng.gleich() < 0.6) {
        // One budget for all two to five trees: an early, dense tree can leave less for the later
        // ones.
        int64_t budget = 300;
        const int64_t n = rng.integers(2, 6);
        for (int64_t k = 0; k < n; ++k) {
            const int64_t x = rng.integers(0, W), y = rng.integers(0, H), tiefste = rng.integers(3, 7);
            adern(formen, x, y, 0, tiefste, budget, W, H);
        }
    }
    // Number of shapes and the record where they start; with 4 stains that is 3 + 44 = 47.
    d[2] = Vier{f(int64_t{formen.zahl()}), f(3 + 11 * s), 0, 0};
    d.insert(d.end(), formen.saetze.begin(), formen.saetze.end());
    if (formen.zahl() > 0) {
        // Up to 300 veins: the kernel tests only those of its pixel's tile.
        d[2][2] = f(static_cast<int64_t>(d.size()));
        // The start was noted from the size before this insertion. Without shapes it stays 0,
        // which cannot be mistaken for a real start because the head comes first.
        const std::vector<Vier> kacheln = formen.kachelListen(W, H);
        d.insert(d.end(), kacheln.begin(), kacheln.end());
    }
    // The stains too: each reaches 2 r + 16 pixels from its centre at most.
    std::vector<gd::Kasten> flecken;
    for (int64_t k = 0; k < s; ++k) {
        // Centre and radius are read back from the stain's own record. The reference into d is
        // good within this loop only, as the insertion that follows may move the storage.
        const Vier& st = d[static_cast<size_t>(3 + 11 * k)];
        const double w = 2.0 * st[2] + 16.0;
        flecken.push_back({st[0] - w, st[1] - w, st[0] + w, st[1] + w});
    }
    d[2][3] = f(static_cast<int64_t>(d.size()));
    const std::vector<Vier> fleckKacheln = gd::kachelListen(flecken, W, H);
    d.insert(d.end(), fleckKacheln.begin(), fleckKacheln.end());
    passes.push_back({"grDim3", Z::kette, {Q::kette, Q::maske}, d});
    if (rng.gleich() < 0.7) {
        // `maske2` can be overwritten here, since the mask passes that used it are already behind.
        passes.push_back({"grDim3DunkelA", Z::maske2, {Q::kette}, {}});
        passes.push_back({"grDim3DunkelB", Z::kette, {Q::kette, Q::maske2}, {}});
    }
    return passes;
}

// Up to three passes, each rolled separately, so the result may be empty: a lens-like distortion,
// shifted planes with mirrored boxes, and strips with folds.
std::vector<NativGlitchDimension::Durchgang> NativGlitchDimension::dim4(int W, int H) {
    std::vector<Durchgang> passes;
    const double e = gleich(rng, 0.3, 0.9);
    if (rng.gleich() < 0.8) {
        const int64_t cx = W / 2 + rng.integers(abwaerts(-W / 4.0), W / 4);
        const int64_t cy = H / 2 + rng.integers(abwaerts(-H / 4.0), H / 4);
        const double k1 = e * gleich(rng, -0.3, 0.3);
        const double k2 = e * gleich(rng, -0.2, 0.2);
        const double drehung = gleich(rng, 0, 2 * kPi);
        const double skala = gleich(rng, 0.7, 1.3);
        passes.push_back({"grDim4Verzerrung", Z::kette, {Q::kette},
                          {Vier{f(cx), f(cy), f(k1), f(k2)}, Vier{f(drehung), f(skala), f(int64_t{W}), f(int64_t{H})}}});
    }
    std::vector<Vier> ebenen, spiegel;
    int P = 0, M = 0;
    if (rng.gleich() < 0.5) {
        const int64_t zahl = rng.integers(2, 5);
        const int64_t lo = std::max(2, W / 4), hi = std::max(2, W / 2);
        for (int64_t k = 0; k < zahl; ++k) {
            const GRZufall::Rechteck r = rng.box(W, H, lo, hi);
            // Limits the plane to half the picture height, or to 2 rows when the picture has 3 or
            // fewer; the line below then moves it up if it would hang over the bottom edge.
            const int64_t h = H > 3 ? std::min<int64_t>(r.h, H / 2) : std::min<int64_t>(r.h, 2);
            const int64_t y = std::min<int64_t>(H - h, r.y);
            const int64_t j = ganz(static_cast<double>(std::min(h, r.b)) * 0.3 * e);
            // A width or height of one pixel would put corners on top of each other, and j = 0
            // would leave an empty range for the draws.
            if (r.b >= 2 && j > 0 && h > 1) {
                const double b = static_cast<double>(r.b - 1), hh = static_cast<double>(h - 1);
                const std::vector<gd::Punkt> ecken{{0, 0}, {b, 0}, {b, hh}, {0, hh}};
                std::vector<gd::Punkt> bewegt;
                for (const gd::Punkt& p : ecken) {
                    // Shifts run from -j to j - 1.
                    const int64_t dx = rng.integers(0, 2 * j) - j;
                    const int64_t dy = rng.integers(0, 2 * j) - j;
                    bewegt.push_back({p.x + static_cast<double>(dx), p.y + static_cast<double>(dy)});
                }
                // The result leads from the moved corners back to the straight ones, in
                // coordinates relative to the box. When there is none, the plane is dropped and P
                // does not count it, though its draws are spent.
                if (const auto m = gd::perspektive(ecken, bewegt)) {
                    ebenen.push_back(Vier{f(r.x), f(y), f(r.b), f(h)});
                    for (int z = 0; z < 3; ++z) ebenen.push_back(Vier{f((*m)[3 * z]), f((*m)[3 * z + 1]), f((*m)[3 * z + 2]), 0});
                    ++P;
                }
            }
        }
    }
    if (rng.gleich() < 0.3) {
        const int64_t n = rng.integers(1, 4);
        for (int64_t k = 0; k < n; ++k) {
            const GRZufall::Rechteck r = rng.box(W, H, 50, 200);
            const int64_t art = rng.integers(0, 3);
            const bool farbton = rng.gleich() < 0.5;
            spiegel.push_back(Vier{f(r.x), f(r.y), f(r.b), f(r.h)});
            spiegel.push_back(Vier{f(art), farbton ? 1.0f : 0.0f, 0, 0});
            ++M;
        }
    }
    if (P + M > 0) {
        // A plane takes four records and a mirror two, planes first, so the mirrors start at 1 + 4
        // P: with two planes, at record 9.
        std::vector<Vier> d{Vier{static_cast<float>(P), static_cast<float>(M), 0, 0}};
        d.insert(d.end(), ebenen.begin(), ebenen.end());
        d.insert(d.end(), spiegel.begin(), spiegel.end());
        passes.push_back({"grDim4Ebenen", Z::kette, {Q::kette}, d});
    }
    // The head is always three records, d[0] for the strips and d[1] with d[2] for the folds, so
    // strip i sits at 3 + 3 i whether or not there are folds.
    std::vector<Vier> d(3, Vier{});
    bool streifen = false, falten = false;
    if (rng.gleich() < 0.4) {
        streifen = true;
        const bool senkrecht = rng.gleich() < 0.5;
        const int64_t n = rng.integers(4, 12);
        // A is the side that is cut into strips, L the length of a strip.
        const int64_t A = senkrecht ? W : H, L = senkrecht ? H : W;
        // The division drops the remainder: 100 pixels in 11 strips give strips of 9, and the last
        // pixel belongs to none. The minimum of 1 applies when there are more strips than pixels.
        const int64_t s = std::max<int64_t>(1, A / n);
        d[0] = Vier{1.0f, senkrecht ? 1.0f : 0.0f, f(n), f(s)};
        for (int64_t i = 0; i < n; ++i) {
            const int64_t start = i * s, ende = std::min(A, (i + 1) * s), band = ende - start;
            Vier r1{}, r2{};
            // The draw stands first, so it is made even for a strip that lies beyond the edge;
            // swapping the two conditions would change the random sequence. An unchosen strip
            // keeps kind 0 but still takes its three records.
            if (rng.gleich() < 0.5 && start < ende) {
                const int64_t k = rng.integers(0, 3);
                if (k == 0) {
                    r1 = Vier{1.0f, f(rng.integers(abwaerts(-L / 4.0), L / 4)), 0, 0};
                } else if (k == 1) {
                    r1 = Vier{2.0f, f(std::max<int64_t>(1, ganz(gleich(rng, 0.7, 1.3) * static_cast<double>(L)))), 0, 0};
                } else {
                    const double winkel = gleich(rng, -10, 10);
                    const double skala = gleich(rng, 0.9, 1.1);
                    // The turn is about the middle of the strip in the strip's own coordinates,
                    // and its inverse is stored, six numbers across two records.
                    const gd::Affin I = gd::affinInvers(
                        gd::drehMatrix(static_cast<double>(L / 2), static_cast<double>(band / 2), winkel, skala));
                    r1 = Vier{3.0f, f(I[0]), f(I[1]), f(I[2])};
                    r2 = Vier{f(I[3]), f(I[4]), f(I[5]), 0};
                }
            }
            d.push_back(r1);
            d.push_back(r2);
            d.push_back(Vier{f(L), f(band), 0, 0});
        }
    }
    if (rng.gleich() < 0.6) {
        falten = true;
        const int64_t art = rng.integers(0, 3);
        d[1][0] = 1.0f;
        d[1][1] = f(art);
        if (art == 0) {
            const int64_t cx = W / 2 + rng.integers(abwaerts(-W / 4.0), W / 4);
            const int64_t cy = H / 2 + rng.integers(abwaerts(-H / 4.0), H / 4);
            const int64_t ringe = rng.integers(2, 5);
            // The third number is half the diagonal, the distance from the middle of the picture
            // to a corner: 500 for 800 x 600.
            d[2] = Vier{f(cx), f(cy), f(0.5 * std::hypot(static_cast<double>(W), static_cast<double>(H))), f(ringe)};
        } else if (art == 1) {
            const double winkel = gleich(rng, 0, kPi);
            // Scaled by the longer side, so the phase advances by 5 to 15 times pi along it at any
            // picture size.
            const double frequenz = gleich(rng, 5, 15) * kPi / std::max(W, H);
            d[2] = Vier{f(winkel), f(frequenz), 0, 0};
        } else {
            d[2] = Vier{f(rng.integers(3, 8)), 0, 0, 0};
        }
        d[1][2] = f(rng.integers(0, 3));
        d[1][3] = f(e * gleich(rng, 0.3, 0.7));
    }
    if (streifen || falten) passes.push_back({"grDim4Streifen", Z::kette, {Q::kette}, d});
    return passes;
}

// Colour for a value v from 0 to 255: kind 0 is computed, 1 and the rest interpolate between nine
// fixed colours. v must stay in that range, because it selects the table row.
std::array<int, 3> NativGlitchDimension::farbtabelle(int art, int v) {
    static constexpr int viridis[9][3] = {{68, 1, 84},    {71, 44, 122},  {59, 81, 139},  {44, 113, 142}, {33, 144, 141},
                                          {39, 173, 129}, {92, 200, 99},  {170, 220, 50}, {253, 231, 37}};
    static constexpr int plasma[9][3] = {{13, 8, 135},   {84, 2, 163},   {139, 10, 165}, {185, 50, 137}, {219, 92, 104},
                                         {244, 136, 73}, {254, 188, 43}, {249, 233, 37}, {240, 249, 33}};
    const double x = v / 255.0;
    std::array<int, 3> c{};
    const auto rund = [](double a) { return static_cast<int>(std::floor(a + 0.5)); };
    if (art == 0) {
        // Each channel is a trapezoid over x, shifted by a quarter from the next and centred at
        // 3/4, 1/2 and 1/4 for red, green and blue. v = 0 gives 0, 0, 128 and v = 255 gives 128,
        // 0, 0.
        for (int k = 0; k < 3; ++k)
            c[k] = rund(255.0 * std::clamp(1.5 - std::abs(4.0 * x - (3 - k)), 0.0, 1.0));
        return c;
    }
    const auto& t = art == 1 ? viridis : plasma;
    const double fl = 8.0 * x;
    // Nine colours bound eight sections. For v = 255, fl is 8; the limit of 7 makes a = 1 and
    // yields the last colour instead of reading past the table. For v = 51, fl is 1.6, so the red
    // of kind 1 is 71 - 12 * 0.6 = 63.8, rounded to 64.
    const int i = std::min(static_cast<int>(std::floor(fl)), 7);
    const double a = fl - i;
    for (int k = 0; k < 3; ++k) c[k] = rund(t[i][k] + (t[i + 1][k] - t[i][k]) * a);
    return c;
}

// Grows a crack from a picture edge towards a point near the middle and gathers its points in
// `alle`. The passes then build on these points: first the crack itself, then an aura, a vortex at
// every point, and possibly colour shifts and disturbed boxes.
std::vector<NativGlitchDimension::Durchgang> NativGlitchDimension::bruch(int W, int H) {
    const int64_t kante = rng.integers(0, 4);
    gd::GanzPunkt kandidat[4];
    // All four edges draw their point although one is used, so the number of draws does not depend
    // on the chosen edge.
    kandidat[0] = {rng.integers(0, W), 0};
    kandidat[1] = {W - 1, rng.integers(0, H)};
    kandidat[2] = {rng.integers(0, W), H - 1};
    kandidat[3] = {0, rng.integers(0, H)};
    const gd::GanzPunkt start = kandidat[kante];
    const int64_t tx = W / 2 + rng.integers(abwaerts(-W / 4.0), W / 4);
    const int64_t ty = H / 2 + rng.integers(abwaerts(-H / 4.0), H / 4);
    const double chaos = gleich(rng, 0.3, 0.8);
    const int64_t schritte = rng.integers(10, 30);
    // The minimum of 11 here and of 4 for the branches keep the ranges that start at 10 and 3 from
    // being empty.
    const int64_t m = std::max<int64_t>(11, ganz(0.1 * std::min(W, H)));
    const int64_t zweigGrenze = std::max<int64_t>(4, schritte / 3);

    std::vector<gd::GanzPunkt> haupt{start}, alle;
    gd::Formen formen;
    double px = static_cast<double>(start.x), py = static_cast<double>(start.y);
    for (int64_t k = 0; k < schritte; ++k) {
        // Aims at the target anew in every step and strays by up to 60 degrees times `chaos`, so
        // the path wanders but keeps being pulled back.
        const double winkel = std::atan2(static_cast<double>(ty) - py, static_cast<double>(tx) - px) +
                              (rng.gleich() * 2.0 * kPi / 3.0 - kPi / 3.0) * chaos;
        const int64_t schritt = rng.integers(10, m);
        px = std::clamp(px + std::cos(winkel) * static_cast<double>(schritt), 0.0, W - 1.0);
        py = std::clamp(py + std::sin(winkel) * static_cast<double>(schritt), 0.0, H - 1.0);
        // Only the stored point is cut to whole pixels; px and py keep their fractions, so the
        // errors do not add up.
        haupt.push_back({ganz(px), ganz(py)});
        const double u = rng.gleich();
        // u is drawn before the test, so the first two steps use up a number as well.
        if (k >= 2 && u < 0.3) {
            double richtung = winkel + rng.gleich() * kPi - kPi / 2.0;
            const int64_t teile = rng.integers(3, zweigGrenze);
            double bx = px, by = py;
            std::vector<gd::GanzPunkt> zweig;
            for (int64_t t = 0; t < teile; ++t) {
                // Unlike the main crack, a branch has no target: its turns of up to 45 degrees
                // times `chaos` add up. Its steps are shorter than the step it left from, which is
                // at least 10, so the range from 5 is never empty.
                richtung += (rng.gleich() * kPi / 2.0 - kPi / 4.0) * chaos;
                const int64_t laenge = rng.integers(5, schritt);
                bx = std::clamp(bx + std::cos(richtung) * static_cast<double>(laenge), 0.0, W - 1.0);
                by = std::clamp(by + std::sin(richtung) * static_cast<double>(laenge), 0.0, H - 1.0);
                zweig.push_back({ganz(bx), ganz(by)});
            }
            alle.insert(alle.end(), zweig.begin(), zweig.end());
            // Separate declarators fix the order r, g, b; as arguments of one call the draws could
            // be evaluated in any order.
            const int64_t r = 50 + rng.modulo(100), g = 50 + rng.modulo(150), b = 100 + rng.modulo(156);
            formen.polylinie(zweig, rng.integers(1, 4), gd::farbe(r, g, b));
        }
    }
    // Branch points come first and the main crack last. The loops below draw per point in this
    // order, so it is part of the random sequence.
    alle.insert(alle.end(), haupt.begin(), haupt.end());
    {
        const int64_t r = 150 + rng.modulo(106), g = 200 + rng.modulo(56), b = 200 + rng.modulo(56);
        // Added after the branches, so the thicker and brighter main crack comes later in the
        // painting order.
        formen.polylinie(haupt, rng.integers(3, 9), gd::farbe(r, g, b));
    }
    const int64_t N = static_cast<int64_t>(alle.size());

    std::vector<Durchgang> passes;
    std::vector<Vier> riss{Vier{f(int64_t{formen.zahl()}), 0, 0, 0}};
    riss.insert(riss.end(), formen.saetze.begin(), formen.saetze.end());
    passes.push_back({"grDimRiss", Z::kette, {Q::kette}, riss});

    std::vector<Vier> aura{Vier{f(N), 0, 0, 0}};
    for (const gd::GanzPunkt& p : alle) {
        const int64_t r = rng.modulo(256), g = rng.modulo(256), b = rng.modulo(256);
        const int64_t radius = rng.integers(5, 20);
        aura.push_back(Vier{f(p.x), f(p.y), f(radius), gd::farbe(r, g, b)});
    }
    // The circles go to `ueber`, which is softened into `weich` and then combined with the
    // picture; `kette` is not written before the last of the three.
    passes.push_back({"grDimAuraKreise", Z::ueber, {}, aura});
    passes.push_back({"grDimAuraA", Z::weich, {Q::ueber}, {}});
    passes.push_back({"grDimAuraB", Z::kette, {Q::kette, Q::weich}, {}});

    // A second run over the same points: all aura draws come before the first vortex draw, so the
    // two loops cannot be merged.
    std::vector<Vier> wirbel{Vier{f(N), 0, 0, 0}};
    for (const gd::GanzPunkt& p : alle) {
        const int64_t radius = rng.integers(10, 50);
        const double staerke = gleich(rng, 5, 15);
        wirbel.push_back(Vier{f(p.x), f(p.y), f(radius), f(staerke)});
    }
    passes.push_back({"grDimWirbel", Z::kette, {Q::kette}, wirbel});

    std::vector<Vier> felder, anomalien;
    if (rng.gleich() < 0.7) {
        for (const gd::GanzPunkt& p : alle) {
            const int64_t h = rng.integers(20, 60);
            const int64_t rdx = rng.integers(-5, 6), rdy = rng.integers(-5, 6);
            const int64_t gdx = rng.integers(-5, 6), gdy = rng.integers(-5, 6);
            // The box reaches h to both sides and is cut at the picture edges; its draws are made
            // before the test, so a dropped box does not shift the later ones.
            const int64_t x0 = std::max<int64_t>(0, p.x - h), x1 = std::min<int64_t>(p.x + h, W);
            const int64_t y0 = std::max<int64_t>(0, p.y - h), y1 = std::min<int64_t>(p.y + h, H);
            if (x0 < x1 && y0 < y1) {
                felder.push_back(Vier{f(x0), f(y0), f(x1), f(y1)});
                felder.push_back(Vier{f(rdx), f(rdy), f(gdx), f(gdy)});
            }
        }
    }
    if (rng.gleich() < 0.5 && N > 0) {
        const int64_t zahl = rng.integers(3, 10);
        for (int64_t k = 0; k < zahl; ++k) {
            // Points are picked with replacement, so several boxes may gather around the same one.
            const gd::GanzPunkt p = alle[static_cast<size_t>(rng.integers(0, N))];
            // Limited to the picture, so that W - breite below cannot become negative.
            const int64_t breite = std::min<int64_t>(W, rng.integers(10, 50));
            const int64_t hoehe = std::min<int64_t>(H, rng.integers(10, 50));
            const int64_t dx = rng.integers(-30, 31), dy = rng.integers(-30, 31);
            const double t = rng.gleich();
            Vier art{};
            // The three kinds are about equally likely; their number of draws differs, one for the
            // first and the last, two for the middle one.
            if (t < 0.33) {
                art = Vier{0.0f, f(rng.integers(5, 20)), 0, 0};
            } else if (t < 0.66) {
                const int64_t kanal = rng.integers(0, 3);
                art = Vier{1.0f, f(kanal), f(rng.modulo(256)), 0};
            } else {
                art = Vier{2.0f, f(rng.integers(5, 15)), 0, 0};
            }
            // Moves the box back inside as a whole instead of cutting it: with W = 640, a width of
            // 40 and p.x + dx = 655, x becomes 600.
            const int64_t x = std::min<int64_t>(W - breite, std::max<int64_t>(0, p.x + dx));
            const int64_t y = std::min<int64_t>(H - hoehe, std::max<int64_t>(0, p.y + dy));
            anomalien.push_back(Vier{f(x), f(y), f(breite), f(hoehe)});
            anomalien.push_back(art);
        }
    }
    if (!felder.empty() || !anomalien.empty()) {
        // Both lists hold two records per entry, hence the halves. The disturbed boxes start after
        // the fields, at 1 + 2 times the first count.
        std::vector<Vier> d{Vier{f(static_cast<int64_t>(felder.size() / 2)), f(static_cast<int64_t>(anomalien.size() / 2)), 0, 0}};
        d.insert(d.end(), felder.begin(), felder.end());
        d.insert(d.end(), anomalien.begin(), anomalien.end());
        passes.push_back({"grDimAberration", Z::kette, {Q::kette}, d});
    }
    return passes;
}
