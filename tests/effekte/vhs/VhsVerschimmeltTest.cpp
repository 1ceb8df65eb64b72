// "VHS Verschimmeltes Band": lines, the seeded masks, the row choice, and
// the mask blur, row search and final pass against a CPU version.

#include <gtest/gtest.h>

#include <set>

#include "GpuTestHilfen.h"
#include "NativVHSSaat.h"
#include "NativVHSVerschimmelt.h"
#include "VhsReferenz.h"

namespace {

using VM = NativVHSVerschimmelt;
using vhs_ref::Bild;
using vhs_ref::F3;

Bild vhsVerschimmeltTestLesen(const Textur& t) { return Bild(t.auslesen()); }

// Copies a float texture row by row without gaps. EXPECT is used because ASSERT cannot return from
// a function with a result; after a failed read the vector is still returned.
std::vector<float> roh(const Textur& t) {
    std::vector<float> v(size_t(t.breite()) * t.hoehe());
    EXPECT_TRUE(t.rohAuslesen(v.data(), v.size() * sizeof(float)));
    return v;
}

// A Gaussian blur in two passes, across into a and then down, each divided by the sum of its own
// weights. The result is lifted by 1.1 and held to at least 0.6 of the raw mask, so thin streaks
// survive: a lone white pixel at sigma 1 blurs to about 0.16, but ends at 0.6.
std::vector<float> maskeReferenz(const std::vector<uint8_t>& m, int w, int h, float sigma, int r) {
    std::vector<float> a(m.size()), aus(m.size());
    auto k = [&](int i) { return std::exp(-float(i * i) / (2 * sigma * sigma)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0, G = 0;
            for (int i = -r; i <= r; ++i) s += m[size_t(y) * w + vhs_ref::r101(x + i, w)] / 255.0f * k(i), G += k(i);
            a[size_t(y) * w + x] = s / G;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float s = 0, G = 0;
            for (int i = -r; i <= r; ++i) s += a[size_t(vhs_ref::r101(y + i, h)) * w + x] * k(i), G += k(i);
            aus[size_t(y) * w + x] = std::clamp(std::max(s / G * 1.1f, m[size_t(y) * w + x] / 255.0f * 0.6f), 0.0f, 1.0f);
        }
    return aus;
}

// zeilen lists the rows to shift; p[0][3] is the tick and p[1][0] the seed. The mask passed in is
// already blurred.
Bild vmEnde(const Bild& ein, const std::vector<float>& maske, const std::vector<int>& zeilen, const std::vector<Vier>& p) {
    const int w = ein.w, h = ein.h;
    Bild aus(w, h);
    const uint32_t t = uint32_t(p[0][3]), k = uint32_t(p[1][0]) * 64u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int xs = x;
            // Listed rows move right by w / 50, at least one pixel, and wrap: 3 pixels at a width
            // of 160.
            for (int z : zeilen)
                if (z == y) xs = vhs_ref::mod(x - std::max(1, w / 50), w);
            const F3& c = ein.at(xs, y);
            // The mask is read at the shifted column, so the mould moves with its row, while the
            // noise below stays at x. The grey is a plain mean of the channels, not a weighted
            // luma.
            const float m = maske[size_t(y) * w + xs], g = (c[0] + c[1] + c[2]) / 3.0f;
            const float n = vhs_ref::ganz(-7, 7, x, y, t, k + 90);
            for (int i = 0; i < 3; ++i) {
                // Faded colours and raised black: black becomes 12 and white 246.6. Under full
                // mould they end at 216 and 251, so some of the picture still shows through.
                float v = (0.75f * c[i] + 0.25f * g) * 0.92f + 12.0f;
                v = std::floor(std::clamp(v * (1.0f - 0.85f * m) + 215.0f * m, 0.0f, 255.0f));
                // The value is whole before the noise is added, and one draw serves all three
                // channels, so the noise is grey.
                aus.at(x, y)[i] = std::clamp(v + n, 0.0f, 255.0f);
            }
        }
    return aus;
}

}  // namespace

TEST(VhsVerschimmelt, StreckeUndZeilenwahl) {
    std::vector<uint8_t> m(5 * 3, 0);
    VM::strecke(m, 5, 3, 0, 0, 3, 1, 9);
    EXPECT_EQ(m, (std::vector<uint8_t>{9, 9, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0}));
    std::fill(m.begin(), m.end(), 0);
    // The line passes (6,2), (5,1), (4,0), (3,-1) and (2,-2); only (4,0) lies inside.
    VM::strecke(m, 5, 3, 6, 2, 2, -2, 1);  // clipped diagonal, both ends included
    EXPECT_EQ(m, (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::fill(m.begin(), m.end(), 0);
    // Start and end coincide, which still sets one pixel: 1 x 5 + 2 = 7.
    VM::strecke(m, 5, 3, 2, 1, 2, 1, 4);
    EXPECT_EQ(m[7], 4);
    // 12 hit rows: step 2, hit positions 0, 2, 4, 6, 8; 3 hits: all; none: none.
    std::vector<bool> t(40, false);
    for (int y = 10; y < 22; ++y) t[size_t(y)] = true;
    // A sixth position, row 20, would fit the step but is dropped, since at most five rows are
    // chosen.
    EXPECT_EQ(VM::zeilenWahl(t), (std::vector<int>{10, 12, 14, 16, 18}));
    std::vector<bool> drei(40, false);
    drei[3] = drei[20] = drei[39] = true;
    EXPECT_EQ(VM::zeilenWahl(drei), (std::vector<int>{3, 20, 39}));
    EXPECT_TRUE(VM::zeilenWahl(std::vector<bool>(40, false)).empty());
    // 384 wide: sigma 2.4, radius 10; the slice is T mod 120.
    const auto p = VM::saetze(121, 384, 6);
    EXPECT_EQ(p[0][0], 1);
    EXPECT_FLOAT_EQ(p[0][1], 2.4f);
    EXPECT_EQ(p[0][2], 10);
    EXPECT_EQ(p[0][3], 121);
    // In proportion to 2.4 at 384, a width of 100 would give 0.625; sigma is held at 1 instead.
    EXPECT_EQ(VM::saetze(5, 100, 6)[0][1], 1.0f);
}

TEST(VhsVerschimmelt, MaskenAusDerSaat) {
    const auto a = VM::rohMasken(64, 48, 13), b = VM::rohMasken(64, 48, 13);
    ASSERT_EQ(a.size(), 120u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, VM::rohMasken(64, 48, 14));
    const auto c = VM::rohMasken(96, 72, 13);
    EXPECT_EQ(c[0].size(), 96u * 72);
    // The spots come from the first 48 draws of the generator: centre, birth, size and shape.
    NativVHSSaat z(13);
    std::vector<std::array<double, 4>> flecken;
    for (int i = 0; i < 12; ++i) {
        // The order of these draws is the contract with rohMasken: swapping two of them would give
        // other spots and make the check below look at the wrong frames.
        const double x = z.gleich(0, 64), t0 = z.gleich(0, 120), f = z.gleich(0.04, 0.09), form = z.gleich(0, 1);
        flecken.push_back({x, t0, f * 64, form});
    }
    // A frame in which no spot lives shows only full-white dropout streaks, at most three rows.
    for (int i = 0; i < 120; ++i) {
        bool lebt = false;
        for (const auto& f : flecken) {
            // Ages wrap with the loop of 120 masks. fmod keeps the sign, hence the correction:
            // born at 110 and seen in mask 5, a spot has -105 + 120 = 15 and is alive.
            double alter = std::fmod(i - f[1], 120.0);
            if (alter < 0) alter += 120;
            lebt = lebt || alter <= 22;
        }
        if (lebt) continue;
        std::set<int> reihen;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t v = a[size_t(i)][size_t(y) * 64 + x];
                EXPECT_TRUE(v == 0 || v == 255) << i;
                if (v) reihen.insert(y);
            }
        EXPECT_LE(reihen.size(), 3u) << i;
    }
    // Streaks are w / 20 + 1 .. w / 5 + 1 long (4..13 at 64) unless cut at the right edge.
    int spuren = 0;
    for (const auto& m : a) spuren += int(std::count(m.begin(), m.end(), uint8_t(255)));
    EXPECT_GT(spuren, 0);
}

// The blurs' row table holds every pixel a tap can make non-zero: across, the
// columns of each row; down, the columns of each run of kLauf rows.
TEST(VhsVerschimmelt, BereicheHaltenDieUnschaerfe) {
    // Rebuilds by brute force which pixels the two passes can reach and demands that the ranges
    // contain them. The test is one-sided: a range that is too wide passes, one that is too narrow
    // would lose part of the blur.
    const auto pruefen = [](const std::vector<std::vector<uint8_t>>& masken, int w, int h, int r) {
        const auto spalten = VM::spalten(masken, w, h);
        for (int lage = 0; lage < int(masken.size()); ++lage) {
            const std::vector<uint8_t>& m = masken[size_t(lage)];
            const std::vector<Vier> t = VM::bereiche(spalten, lage, w, h, r);
            std::vector<bool> a(m.size(), false);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const size_t j = size_t(y) * w + x;
                    // Any non-zero tap counts, whatever its weight, so the result holds for any
                    // sigma with this radius.
                    for (int i = -r; i <= r; ++i) a[j] = a[j] || m[size_t(y) * w + vhs_ref::r101(x + i, w)];
                    if (a[j]) {
                        EXPECT_GE(x, t[size_t(y)][0]) << lage << " " << y;
                        EXPECT_LE(x, t[size_t(y)][1]) << lage << " " << y;
                    }
                }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    bool b = m[size_t(y) * w + x] != 0;
                    for (int i = -r; i <= r; ++i) b = b || a[size_t(vhs_ref::r101(y + i, h)) * w + x];
                    // Rows share their vertical range in runs of kLauf, read here from the first
                    // row of the run.
                    const Vier& lauf = t[size_t(y / VM::kLauf * VM::kLauf)];
                    if (b) {
                        EXPECT_GE(x, lauf[2]) << lage << " " << y;
                        EXPECT_LE(x, lauf[3]) << lage << " " << y;
                    }
                }
        }
    };
    pruefen(VM::rohMasken(64, 48, 13), 64, 48, 4);
    // Spots on the borders and corners, where the taps are reflected.
    std::vector<std::vector<uint8_t>> rand(VM::kMasken, std::vector<uint8_t>(12 * 10, 0));
    // One pixel per mask, stepping through the columns and, since 7 and 10 share no factor,
    // through all ten rows. This places pixels on all four borders.
    for (int i = 0; i < VM::kMasken; ++i) rand[size_t(i)][size_t((i * 7) % 10) * 12 + size_t(i % 12)] = 200;
    // The four corners, one in each of the first four masks.
    rand[0][0] = rand[1][11] = rand[2][9 * 12] = rand[3][9 * 12 + 11] = 255;
    pruefen(rand, 12, 10, 4);
    // A radius that could reflect a tap twice: every column stays with the taps.
    const auto spalten = VM::spalten(rand, 12, 10);
    // With radius 12 at width 12, the tap at -12 reflects to 12, past the last column 11, and must
    // reflect again. The ranges are then opened to the full width even for empty rows.
    for (const Vier& z : VM::bereiche(spalten, 5, 12, 10, 12)) {
        EXPECT_LT(z[0], 0.0f);
        EXPECT_GE(z[1], 11.0f);
        EXPECT_LT(z[2], 0.0f);
        EXPECT_GE(z[3], 11.0f);
    }
}

TEST(VhsVerschimmelt, WieReferenz) {
    Pruefstand p{nurEffekte<NativVHSVerschimmelt>()};
    auto* e = effektVon<NativVHSVerschimmelt>(p, "VHS Verschimmeltes Band");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 31;
    constexpr int W = 160, H = 120;  // spots large enough for dense mould after the blur
    const BGRABild bild = testbild::verlauf(W, H);
    // The masks depend on the fixed seed 13 and the size, not on the signal seed 31 set above.
    const auto masken = VM::rohMasken(W, H, 13);
    // The first two frames and the first three frames whose mask has dense rows (found on the CPU).
    std::vector<long long> bilder{1, 2};
    for (long long t = 3; t <= 120 && bilder.size() < 5; ++t) {
        const auto r = maskeReferenz(masken[size_t(t % 120)], W, H, 1.0f, 4);
        // The limit lies above the 0.9 used for the row search, so small differences between CPU
        // and GPU cannot make a chosen frame lose its dense rows.
        if (*std::max_element(r.begin(), r.end()) > 0.95f) bilder.push_back(t);
    }
    int gezittert = 0;
    for (long long t : bilder) {
        // Rendering raises the tick by one first, so t - 1 makes this frame t.
        e->tick = t - 1;
        const BGRABild aus = p.rendern(bild, {"VHS Verschimmeltes Band"}, t / 30.0);
        ASSERT_EQ(e->tick, t);
        const auto s = VM::saetze(t, W, 31);
        const std::vector<float> m = roh(e->speicher.t.at("maske"));
        const auto ref = maskeReferenz(masken[size_t(t % 120)], W, H, s[0][1], int(s[0][2]));
        float d = 0;
        for (size_t i = 0; i < m.size(); ++i) d = std::max(d, std::abs(m[i] - ref[i]));
        EXPECT_LT(d, 1e-4f) << t;
        std::vector<bool> treffer(H, false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) treffer[size_t(y)] = treffer[size_t(y)] || m[size_t(y) * W + x] > 0.9f;
        const std::vector<int> wahl = VM::zeilenWahl(treffer);
        // The buffer starts with the number of rows, followed by the rows in order. Eight places
        // are enough for the count and at most five rows.
        int32_t z[8] = {};
        ASSERT_TRUE(e->zeilen.lesen(z, sizeof z));
        ASSERT_EQ(z[0], int(wahl.size())) << t;
        for (size_t i = 0; i < wahl.size(); ++i) EXPECT_EQ(z[1 + i], wahl[i]);
        gezittert += z[0];
        // Picture and mask both come from the GPU, so this compares the final pass alone.
        EXPECT_LE(vhs_ref::abstand(vmEnde(vhsVerschimmeltTestLesen(e->signal.speicher.t.at("tief")), m, wahl, s), aus), 1) << t;
    }
    // Makes sure that shifted rows really occurred; otherwise that branch would have gone
    // untested.
    EXPECT_GT(gezittert, 0);
    // Equal seed and tick: identical bytes; the masks survive aktivieren.
    const uint32_t id = e->masken.id();
    e->aktivieren();
    const BGRABild eins = p.rendern(bild, {"VHS Verschimmeltes Band"}, 5.0);
    EXPECT_EQ(e->tick, 1);
    e->aktivieren();
    EXPECT_EQ(eins, p.rendern(bild, {"VHS Verschimmeltes Band"}, 5.1));
    // The same texture id shows that neither aktivieren nor the renders after it created the masks
    // again.
    EXPECT_EQ(e->masken.id(), id);
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}
