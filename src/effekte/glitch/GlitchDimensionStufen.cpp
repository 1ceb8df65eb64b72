// Glitch-Dimension: the records of the stage passes (blocks and channel
// offsets, disturbances, jumps, time anomalies) and of dimensions 0 and 1.

#include <algorithm>
#include <cmath>

#include "GdZuege.h"
#include "NativGlitchDimension.h"

namespace {
using gd::abwaerts;
using gd::f;
using gd::ganz;
using gd::gleich;
using gd::kSaat;
constexpr double kZweiPi = 6.283185307179586;
}  // namespace

// Record 0 carries the three channel offsets and, in its last slot, the number of blocks that
// follow. A kept block adds three records (corners, kind with strength and seed, offsets), so the
// list ends up with 1 + 3n entries.
std::vector<Vier> NativGlitchDimension::basisDaten(int W, int H) {
    const double F = 1.0 - stabilitaet;
    std::vector<Vier> d{Vier{f(kanalVersatz[0]), f(kanalVersatz[1]), f(kanalVersatz[2]), 0.0f}};
    int n = 0;
    for (const Block& b : bloecke) {
        // One draw is spent on a block whether it is kept or not. At stability 0.6 a block with
        // korruption 0.5 shows with a chance of 0.4 x 0.5 = 20 percent.
        if (!(rng.gleich() <= F * b.korruption)) continue;
        // Blocks may drift a little past the picture (-0.1 to 1.1), so the corners are clamped.
        // The far corner starts from the clamped near one: at W = 1000, x = -0.1 with breite 0.2
        // covers 0 to 200, while x = 1.1 gives 999 twice and is dropped by the test below.
        const int64_t x1 = ganz(std::min(std::max(b.x * W, 0.0), W - 1.0));
        const int64_t y1 = ganz(std::min(std::max(b.y * H, 0.0), H - 1.0));
        const int64_t x2 = ganz(std::min(std::max(static_cast<double>(x1) + b.breite * W, 0.0), W - 1.0));
        const int64_t y2 = ganz(std::min(std::max(static_cast<double>(y1) + b.hoehe * H, 0.0), H - 1.0));
        if (x1 < x2 && y1 < y2) {
            d.push_back(Vier{f(x1), f(y1), f(x2), f(y2)});
            // Only a block of art 3 that passed the size test takes a seed; the others use up no
            // draw here.
            const int64_t saat = b.art == 3 ? rng.modulo(kSaat) : 0;
            d.push_back(Vier{f(b.art), f(b.korruption), f(saat), 0.0f});
            d.push_back(Vier{f(b.versatz[0]), f(b.versatz[1]), f(b.versatz[2]), 0.0f});
            ++n;
        }
    }
    // The count is known only after the loop, because blocks can fail the chance or the size test.
    d[0][3] = static_cast<float>(n);
    return d;
}

// The list has 65 records with fixed places: 0 and 1 hold switches, counts and seeds, 2 to 5 up to
// four row shifts, 6 to 54 up to 49 dots, 56 to 64 up to nine row bands. A larger upper bound in
// one of the count draws would need a new layout. A stage that does not fire leaves its zeros,
// which read as switch off or count 0.
std::vector<Vier> NativGlitchDimension::rauschDaten(int W, int H) {
    const double F = 1.0 - stabilitaet;
    std::vector<Vier> d(65, Vier{});
    if (rng.gleich() < 0.7) {
        d[0][0] = 1.0f;
        d[0][1] = f(rng.modulo(kSaat));
    }
    if (rng.gleich() < 0.3) {
        const int64_t zahl = rng.integers(1, 5);
        d[0][2] = f(zahl);
        for (int64_t i = 0; i < zahl; ++i) {
            const int64_t erste = rng.integers(0, H);
            const int64_t laenge = rng.integers(1, 10);
            // Cuts the band at the bottom edge: with H = 1080, a start of 1075 and a length of 9
            // end at 1080, not 1084.
            const int64_t ende = std::min<int64_t>(erste + laenge, H);
            const int64_t schub = rng.integers(abwaerts(-W / 5.0), W / 5);
            d[2 + i] = Vier{f(erste), f(ende), f(schub), 0.0f};
        }
    }
    // With a stability above 0.95 the strength is below 1 and the condition stops before its draw,
    // so the stage then uses no random number.
    if (20.0 * F >= 1.0 && rng.gleich() < 0.5) {
        d[0][3] = f(20.0 * F);
        d[1][0] = f(rng.modulo(kSaat));
    }
    if (rng.gleich() < 0.2) {
        const int64_t zahl = rng.integers(10, 50);
        d[1][1] = f(zahl);
        for (int64_t i = 0; i < zahl; ++i) {
            // Separate declarators fix the order of the three draws; written as arguments of
            // gd::farbe, their order would be left to the compiler.
            const int64_t r = rng.modulo(256), g = rng.modulo(256), b = rng.modulo(256);
            const int64_t x = rng.integers(0, W), y = rng.integers(0, H), radius = rng.integers(1, 5);
            d[6 + i] = Vier{f(x), f(y), f(radius), gd::farbe(r, g, b)};
        }
    }
    if (rng.gleich() < 0.15 * F) {
        const int64_t zahl = rng.integers(1, 10);
        d[1][2] = f(zahl);
        d[1][3] = f(rng.modulo(kSaat));
        for (int64_t i = 0; i < zahl; ++i) {
            const int64_t erste = rng.integers(0, H);
            const int64_t laenge = rng.integers(1, 5);
            const int64_t ende = std::min<int64_t>(erste + laenge, H);
            int art = 0;
            // Art 0 comes up half the time, 1 and 2 a quarter each; the second draw happens only
            // when the first did not settle on 0.
            if (!(rng.gleich() < 0.5)) art = rng.gleich() < 0.5 ? 1 : 2;
            d[56 + i] = Vier{f(erste), f(ende), static_cast<float>(art), 0.0f};
        }
    }
    return d;
}

// Records 0 to 2 belong to the swirl, except that the last slot of record 2 holds the portal
// count; portals follow from record 3 on, two records each. When neither fires the result is empty
// and planen leaves the pass out. A swirl alone returns an empty index list.
std::optional<std::pair<std::vector<Vier>, std::vector<int>>> NativGlitchDimension::sprungDaten(int W, int H) {
    const double F = 1.0 - stabilitaet;
    std::vector<Vier> d(3, Vier{});
    const bool wirbel = rng.gleich() < 0.02 * F;
    if (wirbel) {
        const int64_t cx = W / 2 + rng.integers(abwaerts(-W / 4.0), W / 4);
        const int64_t cy = H / 2 + rng.integers(abwaerts(-H / 4.0), H / 4);
        const double winkel = gleich(rng, 0.0, 360.0);
        const double skala = gleich(rng, 0.7, 1.3);
        gd::Affin m = gd::drehMatrix(static_cast<double>(cx), static_cast<double>(cy), winkel, skala);
        // The two extra stretches must come before the inversion, since the records carry the
        // inverse and not m itself.
        m[0] *= gleich(rng, 0.8, 1.2);
        m[4] *= gleich(rng, 0.8, 1.2);
        const gd::Affin i = gd::affinInvers(m);
        const int64_t farbton = rng.integers(0, 180);
        const int64_t radius = ganz(gleich(rng, 0.1, 0.3) * std::min(W, H));
        d[0] = Vier{1.0f, f(i[0]), f(i[1]), f(i[2])};
        d[1] = Vier{f(i[3]), f(i[4]), f(i[5]), f(farbton)};
        d[2] = Vier{f(cx), f(cy), f(radius), 0.0f};
    }
    const int zahlVerlauf = verlaufAnzahl();
    // The draw stands before the history test, so it is used up even when there is no earlier
    // frame to show.
    if (rng.gleich() < 0.03 * F && zahlVerlauf > 0) {
        // Gives one to three portals. planen binds the chain's source plus one texture per portal
        // and fills up to four, so a higher bound here has to change there too.
        const int64_t n = rng.integers(1, 4);
        std::vector<int> bilder;
        for (int64_t k = 0; k < n; ++k) {
            const GRZufall::Rechteck r = rng.box(W, H, 30, 200);
            bilder.push_back(static_cast<int>(rng.integers(0, zahlVerlauf)));
            const bool umkehren = rng.gleich() < 0.5;
            const int64_t rot = rng.modulo(256), gruen = rng.modulo(256), blau = rng.modulo(256);
            d.push_back(Vier{f(r.x), f(r.y), f(r.b), f(r.h)});
            d.push_back(Vier{umkehren ? 1.0f : 0.0f, gd::farbe(rot, gruen, blau), 0.0f, 0.0f});
        }
        // Has to follow the swirl branch, which assigns the whole of record 2 and would set the
        // count back to 0.
        d[2][3] = f(n);
        return std::pair{d, bilder};
    }
    if (wirbel) return std::pair{d, std::vector<int>{}};
    return std::nullopt;
}

// With fewer than three history frames it returns before drawing anything. The records go to the
// first time pass, the index picks the history frame for the second.
std::optional<std::pair<std::vector<Vier>, int>> NativGlitchDimension::zeitDaten(int W, int H) {
    const int zahlVerlauf = verlaufAnzahl();
    if (zahlVerlauf <= 2) return std::nullopt;
    if (!(rng.gleich() < 0.1 * (1.0 - stabilitaet))) return std::nullopt;
    const int index = static_cast<int>(rng.integers(0, zahlVerlauf));
    const int64_t art = rng.integers(0, 4);
    std::vector<Vier> d(2, Vier{});
    // Packs one chance draw per position into an integer, bit i for position i. At most nine bits
    // are asked for, so the value stays at or below 511, which a float holds exactly.
    const auto bits = [this](int64_t zahl, double p) {
        int64_t b = 0;
        for (int64_t i = 0; i < zahl; ++i)
            if (rng.gleich() < p) b |= int64_t{1} << i;
        return b;
    };
    if (art == 0) {
        const double o = rng.gleich();
        const int64_t zahl = rng.integers(3, 10);
        const int64_t b = bits(zahl, 0.4);
        const int64_t groesse = std::max<int64_t>(1, (o < 0.5 ? W : H) / zahl);
        // The sign tells which side was divided: negative for the width, positive for the height.
        // A width of 1920 in 7 parts is stored as -274. The lower limit of 1 above covers a side
        // shorter than the number of parts.
        d[0] = Vier{0.0f, f(zahl), f(b), f(o < 0.5 ? -groesse : groesse)};
    } else if (art == 1) {
        const int64_t zahl = rng.integers(3, 8);
        d[0] = Vier{1.0f, f(zahl), f(bits(zahl, 0.5)), 0.0f};
    } else if (art == 2) {
        const int64_t n = rng.integers(2, 6);
        d[0] = Vier{2.0f, f(n), 0.0f, 0.0f};
        for (int64_t i = 0; i < n; ++i) {
            const int64_t x = rng.integers(0, W), y = rng.integers(0, H), r = rng.integers(20, 100);
            d.push_back(Vier{f(x), f(y), f(r), 0.0f});
        }
    } else {
        d[0] = Vier{3.0f, 0.0f, 0.0f, 0.0f};
        const double fx = gleich(rng, 1, 5), px = gleich(rng, 0, kZweiPi), fy = gleich(rng, 1, 5),
                     py = gleich(rng, 0, kZweiPi);
        d[1] = Vier{f(fx), f(px), f(fy), f(py)};
    }
    return std::pair{d, index};
}

// Records 0 and 1 are the header, 2 to 12 hold up to eleven bands, 13 to 22 up to five boxes of
// two records, and from 23 on one record serves four rows, rounded up. H = 1080 gives 23 + 270 =
// 293 records, more than the kept buffer of GrZeichner takes.
std::vector<Vier> NativGlitchDimension::dim0(int W, int H) {
    std::vector<Vier> d(static_cast<size_t>(23 + (H + 3) / 4), Vier{});
    // Used only at the very end, but drawn first; moving it would shift the numbers that the later
    // draws receive.
    const double u0 = rng.gleich();
    const int64_t n = rng.integers(3, 12);
    d[0][0] = f(n);
    for (int64_t i = 0; i < n; ++i) {
        const int64_t hoehe = rng.integers(10, H / 4);
        const int64_t erste = rng.integers(0, H - hoehe);
        const int64_t groesse = rng.integers(5, W / 3);
        const int64_t schub = rng.gleich() > 0.5 ? groesse : -groesse;
        d[2 + i] = Vier{f(erste), f(hoehe), f(schub), 0.0f};
    }
    if (rng.gleich() < 0.7) {
        d[0][1] = 1.0f;
        d[0][2] = f(rng.integers(5, 20));
        d[0][3] = f(rng.integers(5, 20));
    }
    const int64_t m = rng.integers(2, 6);
    d[1][0] = f(m);
    for (int64_t k = 0; k < m; ++k) {
        const GRZufall::Rechteck r = rng.box(W, H, 50, 150);
        d[13 + 2 * k] = Vier{f(r.x), f(r.y), f(r.b), f(r.h)};
        d[14 + 2 * k] = Vier{f(rng.integers(5, 20)), 0.0f, 0.0f, 0.0f};
    }
    if (rng.gleich() < 0.5) {
        d[1][1] = 1.0f;
        std::vector<int64_t> versatz(static_cast<size_t>(H), 0);
        const int64_t schritte = rng.integers(10, 50);
        for (int64_t k = 0; k < schritte; ++k) {
            const int64_t zeile = rng.integers(0, H);
            const int64_t menge = rng.integers(10, W / 2);
            // Hits on the same row add up and wrap at the width: with W = 1000, 700 plus 400
            // leaves 100. Rows that are not hit stay at 0.
            versatz[static_cast<size_t>(zeile)] = (versatz[static_cast<size_t>(zeile)] + menge) % W;
        }
        // Row 5 lands in record 23 + 1 = 24, slot 1.
        for (int r = 0; r < H; ++r) d[static_cast<size_t>(23 + r / 4)][static_cast<size_t>(r % 4)] = f(versatz[r]);
    }
    d[1][3] = f(rng.modulo(kSaat));
    // Maps u0 to the range 5 to 20; u0 = 0.5 gives 12.5.
    d[1][2] = f(25.0 * (0.2 + 0.6 * u0));
    return d;
}

// The 40 records are split into a header (0 and 1), room for seven blocks of two records (2 to
// 15), fourteen lines (16 to 29) and ten patterns (30 to 39). The counts come from e, which is at
// most about 0.7, and that is what keeps them inside these sections.
std::vector<Vier> NativGlitchDimension::dim1(int W, int H) {
    std::vector<Vier> d(40, Vier{});
    d[1][1] = f(rng.modulo(kSaat));
    const double e = gleich(rng, 0.3, 0.7);
    if (rng.gleich() < 0.8) {
        const int64_t versuche = ganz(10.0 * e);
        int b = 0;
        for (int64_t v = 0; v < versuche; ++v) {
            const int64_t seite = rng.integers(std::min(15, W), std::min(60, W) + 1);
            const int64_t x = rng.integers(0, W - seite + 1);
            const int64_t ausdehnung = rng.integers(std::min(15, H), std::min(60, H) + 1);
            const int64_t y = rng.integers(0, H - ausdehnung + 1);
            // ausdehnung only limits how low y may lie; the recorded side is seite, cut at the
            // bottom edge. With H = 1080, y = 1050 and seite 60 it becomes 30.
            const int64_t s = std::min<int64_t>(H - y, seite);
            // A skipped attempt makes no further draws and leaves b alone, so the stored blocks
            // have no gaps.
            if (s <= 1) continue;
            const double k = rng.gleich();
            Vier zweiter{};
            int art;
            if (k < 0.25) {
                art = 0;
            } else if (k < 0.5) {
                art = 1;
                zweiter[0] = f(rng.integers(3, 8));
            } else if (k < 0.75) {
                art = 2;
                zweiter[0] = f(rng.integers(2, 6));
            } else {
                art = 3;
                zweiter[0] = f(rng.integers(-10, 11));
                zweiter[1] = f(rng.integers(-10, 11));
            }
            d[2 + 2 * b] = Vier{f(x), f(y), f(s), static_cast<float>(art)};
            d[3 + 2 * b] = zweiter;
            ++b;
        }
        d[0][0] = static_cast<float>(b);
    }
    if (rng.gleich() < 0.7) {
        const int64_t n = ganz(20.0 * e);
        d[0][1] = f(n);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t y = rng.integers(0, H);
            const int64_t laenge = rng.integers(std::max(1, W / 5), W);
            // laenge is at most W - 1, so there is a start to choose and the line ends inside the
            // picture.
            const int64_t x = rng.integers(0, W - laenge);
            const double a = rng.gleich();
            int art;
            // The resulting shares are 18 percent for art 0, 12 for 1, 30 for 2 and 40 for 3.
            if (a < 0.3)
                art = rng.gleich() < 0.6 ? 0 : 1;
            else
                art = a < 0.6 ? 2 : 3;
            d[16 + i] = Vier{f(y), f(x), f(laenge), static_cast<float>(art)};
        }
    }
    // Stores a count as a share of the picture area: e = 0.5 at 1000 x 1000 gives 50 / 1000000 =
    // 0.00005. W is widened first so that the product is not formed in int.
    if (rng.gleich() < 0.5) d[0][2] = f(static_cast<double>(ganz(100.0 * e)) / (static_cast<double>(W) * H));
    // Drawn before the size test, so small pictures use it up as well. Both sides must exceed 7,
    // or the position ranges below would be empty.
    const double muster = rng.gleich();
    if (W > 7 && H > 7 && muster < 0.6) {
        const int64_t n = ganz(15.0 * e);
        d[0][3] = f(n);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t x = rng.integers(0, W - 7), y = rng.integers(0, H - 7);
            const double k = rng.gleich();
            const int art = k < 0.33 ? 0 : (k < 0.66 ? 1 : 2);
            const int64_t grau = art == 2 ? rng.modulo(256) : 0;
            d[30 + i] = Vier{f(x), f(y), static_cast<float>(art), f(grau)};
        }
    }
    if (rng.gleich() < 0.4) {
        // From W = 18 on, W / 3 is at least 6 and the range holds a value; narrower pictures get
        // exactly 5.
        const int64_t menge = W < 18 ? rng.integers(5, 6) : rng.integers(5, W / 3);
        d[1][0] = f(rng.gleich() > 0.5 ? menge : -menge);
    }
    return d;
}
