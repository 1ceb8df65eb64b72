// Pixel sorting: the window, the phases and the sort against a CPU reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "GpuTestHilfen.h"
#include "NativPixelSort.h"

namespace {

// Grey in 15-bit fixed point, rounded. The weights add up to 32768, so a grey pixel's brightness
// is its own value, which lets the tests below write brightness directly.
int grau(const uint8_t* c) { return (9798 * c[2] + 19235 * c[1] + 3735 * c[0] + 16384) >> 15; }

// Sorts the runs of pixels strictly inside (unten, oben) of every line from
// bright to dark, equal brightness keeping its order.
BGRABild referenz(const BGRABild& ein, bool senkrecht, int unten, int oben) {
    // Pixels outside the runs keep this copy. Brightness and colour are read from the input
    // throughout, so pixels already written cannot influence a later comparison.
    BGRABild aus = ein;
    const int linien = senkrecht ? ein.breite : ein.hoehe;
    const int laenge = senkrecht ? ein.hoehe : ein.breite;
    const auto px = [&](const BGRABild& b, int linie, int l) {
        return senkrecht ? b.pixel(linie, l) : b.pixel(l, linie);
    };
    for (int linie = 0; linie < linien; ++linie) {
        int l = 0;
        while (l < laenge) {
            // Both bounds are exclusive: a pixel exactly at unten or oben is not sorted and ends a
            // run.
            const auto drin = [&](int i) { const int g = grau(px(ein, linie, i)); return g > unten && g < oben; };
            if (!drin(l)) { ++l; continue; }
            int ende = l;
            while (ende < laenge && drin(ende)) ++ende;
            // Positions are sorted instead of pixels, so whole pixels of four bytes move, and the
            // stable sort leaves equally bright ones in their order.
            std::vector<int> ordnung(ende - l);
            std::iota(ordnung.begin(), ordnung.end(), l);
            std::stable_sort(ordnung.begin(), ordnung.end(),
                             [&](int a, int b) { return grau(px(ein, linie, a)) > grau(px(ein, linie, b)); });
            for (int k = l; k < ende; ++k)
                std::copy_n(px(ein, linie, ordnung[k - l]), 4, senkrecht ? aus.pixel(linie, k) : aus.pixel(k, linie));
            l = ende;
        }
    }
    return aus;
}

}  // namespace

TEST(PixelSort, FensterUndNetz) {
    // The later tests use this window of frame 1 as plain numbers.
    EXPECT_EQ(NativPixelSort::unten(1), 70);
    EXPECT_EQ(NativPixelSort::oben(1), 215);
    for (int64_t z = 0; z < 2000; ++z) {
        EXPECT_TRUE(NativPixelSort::unten(z) >= 20 && NativPixelSort::unten(z) <= 120);
        EXPECT_TRUE(NativPixelSort::oben(z) >= 190 && NativPixelSort::oben(z) <= 240);
    }
    // The width is the next power of two, at least 2: 3 becomes 4 and 288 becomes 512, while 1024
    // stays.
    struct Fall { int laenge, n; };
    for (const Fall f : {Fall{1, 2}, Fall{2, 2}, Fall{3, 4}, Fall{288, 512}, Fall{1024, 1024}, Fall{2048, 2048}})
        EXPECT_EQ(NativPixelSort::netzBreite(f.laenge), f.n) << f.laenge;
}

TEST(PixelSort, RichtungsPhasen) {
    NativPixelSort e;
    e.rng = GRZufall(3);
    // The direction holds for 149 steps and turns with the 150th.
    for (int bild = 1; bild < 150; ++bild) {
        e.schritt();
        EXPECT_FALSE(e.senkrecht) << bild;
    }
    e.schritt();
    EXPECT_TRUE(e.senkrecht);
    EXPECT_EQ(e.zaehler, 150);
    // A fresh generator with the same seed yields the new phase length as its first draw, so
    // nothing may be drawn before the turn.
    GRZufall nach(3);
    EXPECT_EQ(e.bisWechsel, nach.integers(120, 300));
    for (int k = 0; k < 2000; ++k) {
        const bool vorher = e.senkrecht;
        e.schritt();
        if (e.senkrecht != vorher) { EXPECT_TRUE(e.bisWechsel >= 120 && e.bisWechsel < 300); }
    }
}

TEST(PixelSort, ZeilenUndSpaltenWieReferenz) {
    Pruefstand p{nurEffekte<NativPixelSort>()};
    auto* e = effektVon<NativPixelSort>(p, "Pixel-Sorting");
    ASSERT_NE(e, nullptr);
    const BGRABild bild = testbild::rauschen(48, 20, 9);
    // Each rendering advances the frame count, and the window depends on it. This one is frame 1,
    // the columns below are frame 2, and the thin picture comes fourth; adding a call in between
    // would shift the expected windows.
    const BGRABild zeilen = p.rendern(bild, {"Pixel-Sorting"}, 0.0);
    EXPECT_EQ(zeilen, referenz(bild, false, 70, 215));
    // Guards against a noise picture in which there is nothing to sort.
    EXPECT_NE(zeilen, bild);
    e->senkrecht = true;
    const BGRABild spalten = p.rendern(bild, {"Pixel-Sorting"}, 0.033);
    EXPECT_EQ(spalten, referenz(bild, true, NativPixelSort::unten(2), NativPixelSort::oben(2)));
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();

    // Black and white only: nothing lies inside the window.
    const BGRABild sw = testbild::grau(40, 10, [](int x, int y) { return ((x * 7 + y * 3) % 5) < 2 ? 0 : 255; });
    EXPECT_EQ(p.rendern(sw, {"Pixel-Sorting"}, 0.066), sw);
    // Lines of length 1 (N = 2).
    const BGRABild duenn = testbild::rauschen(1, 6, 4);
    EXPECT_EQ(p.rendern(duenn, {"Pixel-Sorting"}, 0.1), referenz(duenn, true, NativPixelSort::unten(4), NativPixelSort::oben(4)));
    e->senkrecht = false;
    EXPECT_EQ(p.rendern(duenn, {"Pixel-Sorting"}, 0.13), duenn);
}

TEST(PixelSort, EinLaufZwischenUnmaskiertenPixeln) {
    Pruefstand p{nurEffekte<NativPixelSort>()};
    // Grey row: 10, 80, 150, 100, 200, 250, 5 (window 70..215 in frame 1).
    const int werte[] = {10, 80, 150, 100, 200, 250, 5};
    const BGRABild bild = testbild::grau(7, 1, [&](int x, int) { return werte[x]; });
    const BGRABild aus = p.rendern(bild, {"Pixel-Sorting"}, 0.0);
    // 10, 250 and 5 lie outside the window and stay. Only the run 80, 150, 100, 200 between them
    // is ordered, from bright to dark.
    const int erwartet[] = {10, 200, 150, 100, 80, 250, 5};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(aus.pixel(x, 0)[0], erwartet[x]) << x;
}

TEST(PixelSort, DreitausendBreit) {
    Pruefstand p{nurEffekte<NativPixelSort>()};
    auto* e = effektVon<NativPixelSort>(p, "Pixel-Sorting");
    const BGRABild bild = testbild::rauschen(3000, 200, 21);
    EXPECT_EQ(p.rendern(bild, {"Pixel-Sorting"}, 0.0), bild);  // rows of 3000 are not sorted
    // The picture is just as wide, but the lines are now columns of 200 pixels, so they are
    // sorted: the limit applies to the line's length.
    e->senkrecht = true;
    EXPECT_EQ(p.rendern(bild, {"Pixel-Sorting"}, 0.033),
              referenz(bild, true, NativPixelSort::unten(2), NativPixelSort::oben(2)));
}
