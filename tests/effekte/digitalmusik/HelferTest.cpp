// The family's shared helpers on the CPU, without GL: the beat follower,
// the flash limiter, the SplitMix64 draws, the option look-up, the frame
// step, the 32 bands and the glyph atlas with its cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "DmBlitzWaechter.h"
#include "DmGlyphen.h"
#include "DmHilfen.h"
#include "DmTakt.h"
#include "DmZufall.h"

namespace {

constexpr double kBild = 1.0 / 30.0;

// ---- DmTakt ----

TEST(DmTakt, ErsterSchrittMitHalberBassstaerkeSchlaegtUndHaeltDannStill) {
    DmTakt t;
    EXPECT_TRUE(t.schritt(0.5f, 0.0));  // 0.5 > max(1.35 * 0.1 + 0.05, 0.18) = 0.185
    EXPECT_FLOAT_EQ(t.huelle, 1.0f);
    EXPECT_EQ(t.schlaege, 1);
    EXPECT_FALSE(t.scharf);
    // The first step uses dt = 1/30: the mean moves 1/45 of the way, the fast level 1/30 / 0.08.
    EXPECT_NEAR(t.mittel, 0.1f + 0.4f / 45.0f, 1e-6);
    EXPECT_NEAR(t.glatt, 0.5f * (1.0f / 30.0f) / 0.08f, 1e-6);

    // A steady level never fires again; the follower re-arms once the mean passes 0.4364.
    bool scharfGesehen = false;
    for (int i = 1; i < 30 * 20; ++i) {
        const float vorher = t.mittel;
        EXPECT_FALSE(t.schritt(0.5f, i * kBild)) << i;
        if (t.scharf && !scharfGesehen) {
            scharfGesehen = true;
            EXPECT_GT(vorher, 0.4364f);
            EXPECT_LT(vorher, 0.4366f + 0.01f);
        }
    }
    EXPECT_TRUE(scharfGesehen);
    EXPECT_GT(1.35f * t.mittel + 0.05f, 0.639f);
    // The envelope decays with 0.18 s.
    DmTakt h;
    h.schritt(1.0f, 0.0);
    h.schritt(0.0f, 0.18);
    EXPECT_NEAR(h.huelle, std::exp(-1.0), 1e-6);
}

TEST(DmTakt, ZweiLauteSchritteInnerhalbVon0_2SekundenSindEinSchlag) {
    DmTakt t;
    t.schritt(0.0f, 0.0);
    EXPECT_TRUE(t.schritt(0.9f, 0.1));
    EXPECT_FALSE(t.schritt(0.0f, 0.15));  // re-armed by the quiet step
    EXPECT_TRUE(t.scharf);
    EXPECT_FALSE(t.schritt(0.9f, 0.2));   // 0.1 s after the beat
    EXPECT_TRUE(t.schritt(0.9f, 0.35));   // the refractory time of 0.2 s has passed
    EXPECT_EQ(t.schlaege, 2);
}

TEST(DmTakt, NichtEndlicherBassZaehltAlsStille) {
    for (float x : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
        DmTakt t;
        t.schritt(0.8f, 0.0);
        t.schritt(0.8f, 0.1);
        const float m = t.mittel, g = t.glatt;
        EXPECT_FALSE(t.schritt(x, 0.2));
        EXPECT_TRUE(t.scharf);
        EXPECT_LT(t.mittel, m);
        EXPECT_LT(t.glatt, g);
        EXPECT_TRUE(std::isfinite(t.mittel) && std::isfinite(t.glatt) && std::isfinite(t.huelle));
    }
    // Above 1 and below 0 are clamped.
    DmTakt a, b;
    a.schritt(7.0f, 0.0);
    b.schritt(1.0f, 0.0);
    EXPECT_FLOAT_EQ(a.mittel, b.mittel);
    DmTakt c;
    EXPECT_FALSE(c.schritt(-3.0f, 0.0));
    EXPECT_FLOAT_EQ(c.mittel, 0.1f - 0.1f / 45.0f);
}

TEST(DmTakt, StehendeZeitHaeltDieWerteAberEinSchlagKannFallen) {
    DmTakt t;
    t.schritt(0.05f, 0.0);
    t.schritt(0.05f, 0.5);
    const float m = t.mittel, g = t.glatt, h = t.huelle;
    EXPECT_FALSE(t.schritt(0.05f, 0.5));
    EXPECT_EQ(t.mittel, m);
    EXPECT_EQ(t.glatt, g);
    EXPECT_EQ(t.huelle, h);
    EXPECT_TRUE(t.schritt(0.9f, 0.5));  // armed and loud, with dt = 0
    EXPECT_FLOAT_EQ(t.huelle, 1.0f);
    EXPECT_EQ(t.mittel, m);
    // Time running back also counts as dt = 0.
    t.schritt(0.0f, 0.4);
    EXPECT_EQ(t.mittel, m);
    t.zuruecksetzen();
    EXPECT_EQ(t.letzteZeit, -1.0);
    EXPECT_EQ(t.letzterSchlag, -10.0);
    EXPECT_FLOAT_EQ(t.mittel, 0.1f);
}

// ---- DmBlitzWaechter ----

TEST(DmBlitzWaechter, DreiProSekundeUndMindestabstand) {
    struct Fall {
        std::vector<double> blitze;  // recorded flashes, each allowed
        double frage;
        bool darf;
    };
    const Fall faelle[] = {
        {{}, 0.0, true},
        {{0.0, 0.35, 0.7}, 0.99, false},   // three in the window
        {{0.0, 0.35, 0.7}, 1.05, true},    // 0.0 has left the window
        {{0.0, 0.35}, 0.6, false},         // closer than 0.34333 s to the last
        {{0.0, 0.35}, 0.7, true},
        {{0.0}, 0.34333, false},
        {{0.0}, 0.3434, true},
        {{5.0, 5.35}, 3.0, true},          // the clock went back by more than 2 s
        {{5.0, 5.35}, 3.5, false},         // back by less: 5.35 - 3.5 < 2, history stays
    };
    for (const Fall& f : faelle) {
        DmBlitzWaechter w(3);
        for (double b : f.blitze) {
            ASSERT_TRUE(w.darf(b)) << b;
            w.blitz(b);
        }
        EXPECT_EQ(w.darf(f.frage), f.darf) << f.frage;
    }
    DmBlitzWaechter w(3);
    w.blitz(5.0);
    w.darf(2.0);
    EXPECT_TRUE(w.zeiten().empty());
}

TEST(DmBlitzWaechter, GrenzeUndGedaechtnis) {
    DmBlitzWaechter eins(1);
    eins.blitz(0.0);
    EXPECT_FALSE(eins.darf(1.0));  // 1/1 + 0.01 s apart at least
    EXPECT_TRUE(eins.darf(1.01));
    EXPECT_EQ(DmBlitzWaechter(0).maxProSekunde(), 1);
    EXPECT_EQ(DmBlitzWaechter(9).maxProSekunde(), 3);
    DmBlitzWaechter w(3);
    for (int i = 0; i < 20; ++i) w.blitz(i);
    ASSERT_EQ(w.zeiten().size(), 16u);
    EXPECT_EQ(w.zeiten().front(), 4.0);
    EXPECT_EQ(w.zeiten().back(), 19.0);
}

// ---- DmZufall, dmWahl, dmSchritt, dmPegel, dmBaender ----

TEST(DmZufall, ObersteVierundzwanzigBitVonSplitMix64) {
    DmZufall z{0};
    EXPECT_EQ(z.ziehen(), static_cast<float>(0xE220A8397B1DCDAFull >> 40) / 16777216.0f);
    EXPECT_EQ(z.ziehen(), static_cast<float>(0x6E789E6AA1B965F4ull >> 40) / 16777216.0f);
    DmZufall a{4736344}, b{4736344};
    for (int i = 0; i < 1000; ++i) {
        const float x = a.ziehen();
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
        EXPECT_EQ(x, b.ziehen());
    }
}

TEST(DmHilfen, WahlSchrittPegelUndBaender) {
    const EffektOptionen o{{"farbe", {"Cyan", "Grün", "Orange"}}};
    EXPECT_EQ(dmWahl(o, "farbe", "Grün"), 1);
    EXPECT_EQ(dmWahl(o, "farbe", "Orange"), 2);
    EXPECT_EQ(dmWahl(o, "farbe", "Lila"), 0);
    EXPECT_EQ(dmWahl(o, "form", "Grün"), 0);

    struct Fall {
        double letzte, jetzt;
        float dt;
    };
    const Fall faelle[] = {{-1.0, 5.0, 0.033333335f}, {1.0, 1.1, 0.1f}, {1.0, 1.0, 0.0f}, {1.0, 0.5, 0.0f}, {1.0, 3.0, 0.25f}};
    for (const Fall& f : faelle) {
        double l = f.letzte;
        EXPECT_FLOAT_EQ(dmSchritt(l, f.jetzt), f.dt) << f.letzte << " " << f.jetzt;
        EXPECT_EQ(l, f.jetzt);
    }

    EXPECT_EQ(dmPegel(2.0f), 1.0f);
    EXPECT_EQ(dmPegel(-1.0f), 0.0f);
    EXPECT_EQ(dmPegel(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(dmPegel(0.25f), 0.25f);

    EffektUniforms u;
    u.bass = 0.1f;
    u.mitte = 0.2f;
    u.hoehen = 0.3f;
    TonDetails ton;
    ton.baender.assign(31, 0.9f);  // not exactly 32: the fallback
    const auto b = dmBaender(ton, u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(b[i], i < 8 ? 0.1f : (i < 20 ? 0.2f : 0.3f)) << i;
    ton.baender.assign(32, 0.0f);
    ton.baender[31] = 0.7f;
    EXPECT_EQ(dmBaender(ton, u)[31], 0.7f);
    EXPECT_EQ(dmBaender(ton, u)[0], 0.0f);
}

// ---- DmGlyphen ----

// Centre of the ink of glyph i in rows from the top of its cell.
double tintenMitte(const DmAtlas& a, int i) {
    double s = 0, sy = 0;
    for (int y = 0; y < a.hoehe; ++y)
        for (int x = 0; x < a.zellB; ++x) {
            const double v = a.pixel[static_cast<size_t>(y) * a.breite + i * a.zellB + x];
            s += v;
            sy += v * (y + 0.5);
        }
    return s > 0 ? sy / s : -1.0;
}

TEST(DmGlyphen, HexAtlasIstZwischengespeichertUndSteht) {
    const auto a = DmGlyphen::atlas("0123456789ABCDEF", 12, 20);
    ASSERT_TRUE(a) << "DejaVu Sans Mono Bold (fonts-dejavu-core) missing?";
    EXPECT_EQ(a->breite, 192);
    EXPECT_EQ(a->hoehe, 20);
    EXPECT_EQ(a->schluessel, "0123456789ABCDEF|12x20");
    EXPECT_EQ(a->pixel.size(), 192u * 20u);
    ASSERT_EQ(a->deckung.size(), 16u);
    const int gezeichnet = DmGlyphen::gezeichnet();
    EXPECT_EQ(DmGlyphen::atlas("0123456789ABCDEF", 12, 20), a);  // the same entry, not drawn again
    EXPECT_EQ(DmGlyphen::gezeichnet(), gezeichnet);
    for (float d : a->deckung) {
        EXPECT_GT(d, 0.08f);
        EXPECT_LT(d, 0.5f);
    }
    // Upright: rows are stored top first. "7" carries its ink high, "A" is
    // wider at the bottom than at the top.
    const auto zeile = [&](int glyphe, int y) {
        int s = 0;
        for (int x = 0; x < 12; ++x) s += a->pixel[static_cast<size_t>(y) * 192 + glyphe * 12 + x];
        return s;
    };
    EXPECT_LT(tintenMitte(*a, 7), 9.0);
    int oben = -1, unten = -1;
    for (int y = 0; y < 20; ++y)
        if (zeile(10, y) > 0) {
            if (oben < 0) oben = y;
            unten = y;
        }
    ASSERT_GE(oben, 0);
    const auto breite = [&](int y) {
        int l = 12, r = -1;
        for (int x = 0; x < 12; ++x)
            if (a->pixel[static_cast<size_t>(y) * 192 + 10 * 12 + x] > 128) {
                l = std::min(l, x);
                r = std::max(r, x);
            }
        return r - l;
    };
    EXPECT_GT(breite(unten), breite(oben));
    // The glyphs stand on one baseline inside their cells, a margin above and below.
    EXPECT_GE(oben, 2);
    EXPECT_LE(unten, 17);
}

TEST(DmGlyphen, AsciiZeichensatzLeerzeichenOhneTinte) {
    const auto a = DmGlyphen::atlas(" .,:;-~=+*oxO#%@", 12, 20);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->deckung[0], 0.0f);
    EXPECT_GT(a->deckung[15], a->deckung[1]);  // "@" against "."
    EXPECT_GT(tintenMitte(*a, 1), 12.0);       // the full stop sits low
    EXPECT_NEAR(tintenMitte(*a, 5), 10.0, 3.0); // the hyphen in the middle
    EXPECT_NE(DmGlyphen::atlas("0123456789ABCDEF", 12, 20), a);
}

TEST(DmGlyphen, UngueltigeAnfragenUndGleichzeitigeZugriffe) {
    EXPECT_FALSE(DmGlyphen::atlas("", 12, 20));
    EXPECT_FALSE(DmGlyphen::atlas("AB", 0, 20));
    EXPECT_FALSE(DmGlyphen::atlas("AB", 12, 100000));

    // Four threads ask for a new atlas at once: one drawing, one shared entry.
    const int vorher = DmGlyphen::gezeichnet();
    std::vector<std::shared_ptr<const DmAtlas>> ergebnis(4);
    std::vector<std::thread> faeden;
    for (int i = 0; i < 4; ++i) faeden.emplace_back([&, i] { ergebnis[i] = DmGlyphen::atlas("XYZ", 10, 16); });
    for (auto& f : faeden) f.join();
    ASSERT_TRUE(ergebnis[0]);
    for (const auto& e : ergebnis) EXPECT_EQ(e, ergebnis[0]);
    EXPECT_EQ(DmGlyphen::gezeichnet(), vorher + 1);
    EXPECT_EQ(ergebnis[0]->breite, 30);
    EXPECT_EQ(ergebnis[0]->hoehe, 16);
}

}  // namespace
