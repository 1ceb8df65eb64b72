// The family's CPU side, without GL: the seeded generator, the print curve,
// the frame-rate hold's index, options, gate weave and flicker, the records
// the effects build from seed and time, the aperture patterns and the focus.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "FOFilm.h"
#include "FOSchaerfentiefe.h"
#include "NativFO16mm.h"
#include "NativFOBildrate.h"
#include "NativFOBleachBypass.h"
#include "NativFOBokeh.h"
#include "NativFOLichtlecks.h"
#include "NativFOLinsenfehler.h"
#include "NativFOSuper8.h"
#include "NativFOTechnicolor.h"
#include "NativFOTiltShift.h"
#include "NativFOVignette.h"
#include "NativFOZufall.h"
#include "NativFilmOptik.h"

namespace {

// ---- Generator ----

TEST(FOZufall, BekannteFolgenVonSplitMix64) {
    // A seed and the first outputs it must yield, in order.
    struct Fall {
        uint64_t saat;
        std::vector<uint64_t> folge;
    };
    const Fall faelle[] = {
        {0, {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full, 0xF88BB8A8724C81ECull}},
        {1234567, {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull}},
    };
    for (const Fall& f : faelle) {
        // Each case needs a fresh generator because every step advances the state.
        NativFOZufall z{f.saat};
        for (uint64_t soll : f.folge) EXPECT_EQ(z.naechste(), soll) << f.saat;
    }
    // A uniform draw is the top 53 bits of one step.
    NativFOZufall z{0};
    // The divisor is 2^53. A double holds 53 significant bits, so the conversion is exact and the
    // result stays below 1.
    EXPECT_DOUBLE_EQ(z.gleich(), static_cast<double>(0xE220A8397B1DCDAFull >> 11) / 9007199254740992.0);
}

TEST(FOZufall, NormalIstBoxMullerAusZweiZuegen) {
    NativFOZufall a{42};
    NativFOZufall b{42};
    // The draws are sequenced here, u1 before u2. Written as two calls inside one expression their
    // order would be open, and the radius and the angle could swap.
    const double u1 = b.gleich(), u2 = b.gleich();
    EXPECT_DOUBLE_EQ(a.normal(), std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2));
    // Equal states also show that the second value a Box-Muller pair could supply is not kept
    // back. A normal draw thus costs the same number of steps each time, which anything rebuilding
    // a sequence by hand relies on.
    EXPECT_EQ(a.zustand, b.zustand);  // two steps per number
    // Mean about 0, variance about 1.
    NativFOZufall z{7};
    double s = 0, q = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double x = z.normal();
        s += x;
        q += x * x;
    }
    // With 20000 draws the standard error is about 0.007 for the mean and 0.01 for the variance,
    // so both limits lie about four errors out. The fixed seed makes the outcome repeatable.
    EXPECT_NEAR(s / n, 0.0, 0.03);
    EXPECT_NEAR(q / n, 1.0, 0.04);
}

TEST(FOZufall, SaatFormen) {
    // A 20-bit seed shifted by 32 still fits into 64 bits, so no seed bits are lost.
    EXPECT_EQ(NativFOZufall::saatZustand(0xABCDE, 0x1111), (0xABCDEull << 32) ^ 0x1111ull);
    // The product is meant to wrap modulo 2^64, which unsigned arithmetic guarantees.
    EXPECT_EQ(NativFOZufall::zaehlerTerm(3, 0xB17D), (3ull ^ 0xB17Dull) * 0x9E3779B97F4A7C15ull);
}

// ---- Print curve ----

double druck(double l, const std::array<float, 4>& k) {
    // The floor keeps the logarithm finite: black is read as an exponent of -5.
    const double e = std::log10(std::max(l, 1e-5));
    // A logistic curve over the logarithm of the light, with k[1] as its steepness and k[2] as its
    // centre.
    const double s = 1.0 / (1.0 + std::exp(-k[1] * (e - k[2])));
    // The density runs from k[0] in the dark down to 0 in the light. With the values of the
    // example test (2.6, 1.826, -0.8283, 2.859), light of 0.18 gives s = 0.538, a density of 1.201
    // and 0.063 * 2.859 = 0.18.
    return std::pow(10.0, -k[0] * (1.0 - s)) * k[3];
}

TEST(Druckkurve, MittelgrauBleibtUndDieSteigungIstDerKontrast) {
    // The stocks of the family's film effects (dmax, contrast).
    const std::pair<float, float> faelle[] = {{2.6f, 1.18f}, {2.7f, 1.22f}, {2.9f, 1.45f}, {3.0f, 1.35f},
                                              {2.7f, 1.2f},  {2.8f, 1.2f},  {2.8f, 1.65f}, {2.7f, 1.28f},
                                              {2.2f, 1.1f}};
    for (const auto& [dmax, kontrast] : faelle) {
        const auto k = NativFilmOptik::druckKurve(dmax, kontrast, 0.97f);
        EXPECT_EQ(k[0], dmax);
        EXPECT_NEAR(druck(0.18, k), 0.18, 2e-4) << dmax << " " << kontrast;
        // Brighter stays brighter, and the curve ends below the normalisation.
        EXPECT_GT(druck(0.5, k), druck(0.18, k));
        EXPECT_LT(druck(0.02, k), druck(0.18, k));
        // s stays below 1, so some density remains and the factor in front of k[3] cannot exceed
        // 1.
        EXPECT_LE(druck(1.0, k), k[3]);
        // The last iteration sets the steepness from the slope at mid grey.
        const double f = 1.0 / (1.0 + std::exp(-k[1] * (std::log10(0.18) - k[2])));
        // Derivative of the density by the logistic's argument; times k[1] it is the slope over
        // log light, which should equal the contrast. For 2.6 and 1.18, f = 0.538 gives 0.646, and
        // 1.18 / 0.646 = 1.826.
        const double steigung = dmax * f * (1.0 - f);
        EXPECT_NEAR(k[1], kontrast / steigung, 0.05 * k[1]);
    }
}

TEST(Druckkurve, DasBeispielDerBeschreibung) {
    const auto k = NativFilmOptik::druckKurve(2.6f, 1.18f, 0.97f);
    EXPECT_NEAR(druck(0.18, k), 0.18, 1e-4);
    EXPECT_NEAR(k[1], 1.826, 0.002);
    EXPECT_NEAR(k[2], -0.8283, 0.001);
    EXPECT_NEAR(k[3], 2.859, 0.002);
}

// ---- Frame-rate hold ----

TEST(Bildrate, NeuGenauWennSichDerBildindexAendert) {
    // fps 8 over one second at 60 redraws: the index changes 8 times.
    std::set<int64_t> gesehen;
    int wechsel = 0;
    int64_t vorher = NativFOBildrate::bildIndex(0.0, 8.0);
    // The loop has to include i = 60: the index goes from 0 to 8, and the eighth change falls
    // exactly on t = 1.
    for (int i = 1; i <= 60; ++i) {
        const int64_t k = NativFOBildrate::bildIndex(i / 60.0, 8.0);
        if (k != vorher) ++wechsel;
        vorher = k;
        gesehen.insert(k);
    }
    EXPECT_EQ(wechsel, 8);
    // 0.999 * 18 = 17.98, rounded down.
    EXPECT_EQ(NativFOBildrate::bildIndex(0.999, 18.0), 17);
    // -0.18 must round down to -1. Truncation towards zero would merge the time just before 0 with
    // the first held frame.
    EXPECT_EQ(NativFOBildrate::bildIndex(-0.01, 18.0), -1);
    // Nothing finite or huge wraps into the "nothing held" marker.
    EXPECT_EQ(NativFOBildrate::bildIndex(std::nan(""), 8.0), 0);
    // Converting a double outside the range of int64_t is undefined in C++, so the index has to be
    // limited first. The exact limit is left open here; only the sign and the distance from the
    // minimum count.
    EXPECT_GT(NativFOBildrate::bildIndex(-1e300, 8.0), std::numeric_limits<int64_t>::min());
    EXPECT_GT(NativFOBildrate::bildIndex(1e300, 8.0), 0);
}

// ---- Options ----

TEST(FOBasis, OptionenSaatUndStufen) {
    // Any effect of the family would do; this one exercises the option handling they share.
    NativFO16mm e;
    EXPECT_LT(e.saat(), 1u << 20);
    EXPECT_EQ(e.kategorie(), "Film & Optik");
    EXPECT_FALSE(e.nutztZellen());
    EXPECT_EQ(e.wert("material"), "500T");
    EXPECT_EQ(e.stufe("material"), 0);
    // An unknown key reads as empty text and level 0 instead of failing.
    EXPECT_EQ(e.wert("gibtsnicht"), "");
    EXPECT_EQ(e.stufe("gibtsnicht"), 0);
    e.option("material", "S/W");
    // The level is the position of the value in the option's list, counted from 0.
    EXPECT_EQ(e.stufe("material"), 2);
    e.option("material", "Kodachrome");  // not in its list: stored, read as the default
    EXPECT_EQ(e.wert("material"), "Kodachrome");
    EXPECT_EQ(e.stufe("material"), 0);

    e.option("saat", "12345");
    EXPECT_EQ(e.saat(), 12345u);
    e.option("saat", "4294967295");  // masked to 20 bits
    EXPECT_EQ(e.saat(), 0xFFFFFu);
    // Rejected text must leave the previous seed in place. The last entry is 2^32: a parser that
    // wrapped it would store 0, and one that took the sign would turn -5 into a large number.
    for (const char* falsch : {"", "abc", "12x", "-5", "4294967296"}) {
        e.option("saat", falsch);
        EXPECT_EQ(e.saat(), 0xFFFFFu) << falsch;
    }
    // The seed is held apart from the chosen options, even after it was set through the same call.
    EXPECT_EQ(e.wahl().count("saat"), 0u);
}

TEST(FOBasis, ZweiInstanzenZiehenVerschiedeneSaaten) {
    std::set<uint32_t> saaten;
    for (int i = 0; i < 8; ++i) saaten.insert(NativFOVignette().saat());
    // Two independent draws may coincide, so only more than one distinct seed among the eight is
    // required.
    EXPECT_GT(saaten.size(), 1u);
}

TEST(FilmOptik, ZehnEffekteInMenuefolge) {
    const char* namen[] = {"Film Super-8", "Film 16-mm-Korn", "Film Technicolor", "Film Bleach-Bypass",
                           "Film Lichtlecks", "Optik Anamorphe Streifen", "Optik Tilt-Shift", "Optik Bokeh",
                           "Optik Linsenfehler", "Optik Vignette"};
    const Effektliste l = NativFilmOptik::effekte();
    // This must stop the test on a mismatch: a longer list would index past the end of the names.
    ASSERT_EQ(l.size(), 10u);
    for (size_t i = 0; i < l.size(); ++i) {
        // The list holds factories, so each call builds a new effect.
        const auto e = l[i]();
        EXPECT_EQ(e->name(), namen[i]);
        EXPECT_EQ(e->kategorie(), "Film & Optik");
        EXPECT_FALSE(e->shader().empty());
        EXPECT_FALSE(e->optionen().empty());
    }
}

// ---- Gate weave and flicker ----

TEST(Wackeln, ZufallsteilWechseltMitDemZaehlerSinusteilMitDerZeit) {
    const uint32_t saat = 777;
    const FOWackeln a = foWackeln(saat, 5, 1.25, 1920, 0.7, 0.012);
    // Repeating the call with equal arguments must give bit-identical results, hence the exact
    // comparison.
    const FOWackeln b = foWackeln(saat, 5, 1.25, 1920, 0.7, 0.012);
    EXPECT_EQ(a.dx, b.dx);
    EXPECT_EQ(a.flimmer, b.flimmer);
    // Between two counters at the same time only the normal part differs.
    const auto normale = [&](int64_t c, uint64_t klein) {
        NativFOZufall z{NativFOZufall::zaehlerTerm(static_cast<uint64_t>(c), klein) ^
                        NativFOZufall::saatZustand(saat, 0xD1B54A32D192ED03ull)};
        // The first draw moves dx and the second dy, so the order of these two calls matters.
        const double z1 = z.normal();
        return std::pair{z1, z.normal()};
    };
    const FOWackeln c = foWackeln(saat, 6, 1.25, 1920, 0.7, 0.012);
    const auto [z1a, z2a] = normale(5, 0xB17D);
    const auto [z1c, z2c] = normale(6, 0xB17D);
    // Both calls share the time 1.25, so the sine parts cancel and only the weighted difference of
    // the normal draws is left.
    EXPECT_NEAR(a.dx - c.dx, 0.7 * 0.25 * (z1a - z1c), 1e-12);
    EXPECT_NEAR(a.dy - c.dy, 0.7 * 0.4 * (z2a - z2c), 1e-12);
    // The flicker has no sine part, so it can be checked directly and not as a difference.
    EXPECT_NEAR(a.flimmer, 1.0 + 0.012 * normale(5, 0xF11C).first, 1e-12);
    // The amplitude scales with the width: A * W / 1920.
    const FOWackeln halb = foWackeln(saat, 5, 1.25, 960, 0.7, 0.012);
    EXPECT_NEAR(halb.dx, a.dx / 2, 1e-12);
    // No amplitude, no weave (bleach bypass).
    const FOWackeln ruhig = foWackeln(saat, 5, 1.25, 1920, 0.0, 0.006);
    EXPECT_EQ(ruhig.dx, 0.0);
    EXPECT_EQ(ruhig.dy, 0.0);
}

TEST(Wackeln, BleachBypassFlimmertUmBruchteileEinesProzents) {
    double summe = 0, groesste = 0;
    for (int c = 0; c < 2000; ++c) {
        // The deviation from 1 is taken as an absolute value, since the flicker goes both ways.
        const double f = std::abs(foWackeln(4242, c, c / 30.0, 640, 0.0, 0.006).flimmer - 1.0);
        summe += f;
        groesste = std::max(groesste, f);
    }
    // The mean absolute value of a standard normal draw is about 0.8, so roughly 0.0048 is
    // expected.
    EXPECT_LT(summe / 2000, 0.006);
    // That bound is about 7.43, so 7.5 leaves a little room.
    EXPECT_LT(groesste, 0.006 * 7.5);  // the normal draw is bounded by sqrt(-2 ln 1e-12)
    EXPECT_FLOAT_EQ(NativFOBleachBypass::kontrast(true, 1.0f), 1.65f);
    EXPECT_FLOAT_EQ(NativFOBleachBypass::kontrast(false, 0.5f), 1.2f);
}

TEST(Super8, KratzerBleibtEinenAbschnittLangUndWandertKaum) {
    int mitKratzer = 0;
    const int saaten = 400;
    for (uint32_t saat = 0; saat < saaten; ++saat) {
        // The state at time 0 decides for the whole span below: -1 means no scratch, and none may
        // appear before 2.1 seconds are over.
        const float x0 = NativFOSuper8::kratzer(saat, 0.0);
        if (x0 >= 0) ++mitKratzer;
        for (double t = 0.0; t < 2.1; t += 0.05) {
            const float x = NativFOSuper8::kratzer(saat, t);
            if (x0 < 0) {
                EXPECT_EQ(x, -1.0f);
            } else {
                // Positions are fractions of the picture width; the small extra term absorbs float
                // rounding.
                EXPECT_LE(std::abs(x - x0), 0.004f + 1e-6f);
                EXPECT_GE(x, 0.1f - 0.004f);
                EXPECT_LE(x, 0.9f + 0.004f);
            }
        }
    }
    // About 140 of the 400 seeds should carry a scratch. The standard error is near 0.024, so 0.08
    // is more than three of them.
    EXPECT_NEAR(mitKratzer / double(saaten), 0.35, 0.08);
}

// ---- Technicolor and light leaks ----

TEST(Technicolor, PasserUndAnteil) {
    const auto genau = NativFOTechnicolor::parameter(99, 3.0, 1080, false, false, false);
    ASSERT_EQ(genau.size(), 3u);
    EXPECT_FLOAT_EQ(genau[0][2], 0.35f);
    // The last record holds offsets relative to genau[0][2], so the product is the actual shift
    // and must stay within that limit.
    for (int i = 0; i < 4; ++i) EXPECT_LE(std::abs(genau[2][i] * genau[0][2]), 0.35f);
    EXPECT_FLOAT_EQ(genau[0][0], 0.0f);
    EXPECT_FLOAT_EQ(genau[0][3], 0.12f);
    // Height and all three switches change together, so the values below hold for the combination
    // and not for one switch.
    const auto versetzt = NativFOTechnicolor::parameter(99, 3.0, 540, true, true, true);
    EXPECT_FLOAT_EQ(versetzt[0][2], 1.75f);
    EXPECT_FLOAT_EQ(versetzt[0][0], 1.0f);
    // The same 0.6 with which the picture test for "Mild" weights the print against 0.4 of the
    // input.
    EXPECT_FLOAT_EQ(versetzt[0][1], 0.6f);
    EXPECT_FLOAT_EQ(versetzt[0][3], 0.0f);
    // A pure function of seed and time.
    EXPECT_EQ(NativFOTechnicolor::parameter(99, 3.0, 1080, false, false, false), genau);
    // Without this, records that ignored the seed would pass the repeat check above.
    EXPECT_NE(NativFOTechnicolor::parameter(98, 3.0, 1080, false, false, false), genau);
}

TEST(Lichtlecks, ZurZeitNullUndNachDemBass) {
    const uint32_t saat = 31337;
    // At integer x the noise is the lattice value itself.
    for (int64_t k : {1, 2, 17, 50})
        EXPECT_DOUBLE_EQ(NativFOLichtlecks::rauschen(saat, k, 3.0), NativFOLichtlecks::rauschen(saat, k, 3.0 + 1e-12));
    const auto p = NativFOLichtlecks::parameter(saat, 0.0, 0.0f, 0, 0, 0);
    // One header record, then four with position, size and brightness of each leak, then four more
    // with their further values.
    ASSERT_EQ(p.size(), 9u);
    // A float represents whole numbers up to 2^24 exactly, so a 20-bit seed survives the trip
    // through the record unchanged.
    EXPECT_EQ(p[0], (Vier{4.0f, 1.0f, 0.0f, static_cast<float>(saat)}));
    EXPECT_GE(p[1][3], 0.45f);  // the first leak never goes fully dark
    for (int i = 0; i < 4; ++i) {
        // Undoes the stretch of 1.05 in x to get back the radius around the centre. A radius of
        // 0.43 straight to the right means x = 0.95, and 0.67 means 1.20, beyond the edge; this
        // keeps the leaks' centres near or outside the border.
        const double dx = (p[1 + i][0] - 0.5) / 1.05, dy = p[1 + i][1] - 0.5;
        const double r = std::hypot(dx, dy);
        EXPECT_GE(r, 0.43 - 1e-6) << i;
        EXPECT_LE(r, 0.67 + 1e-6) << i;
        EXPECT_GE(p[1 + i][2], 0.14f);
        EXPECT_LE(p[1 + i][2], 0.42f);
        EXPECT_GE(p[5 + i][0], 1.6f);
        EXPECT_LE(p[5 + i][0], 2.4f);
        EXPECT_FLOAT_EQ(p[5 + i][2], 0.0f);
    }
    // "Bass" moves at the speed of "Zügig"; only the brightness follows the bass.
    for (double zeit : {0.0, 1.7, 12.3}) {
        const auto zuegig = NativFOLichtlecks::parameter(saat, zeit, 0.0f, 0, 0, 1);
        // Tempo 3 is "Bass" and tempo 1 "Zügig"; their records are compared at the same moments.
        const auto still = NativFOLichtlecks::parameter(saat, zeit, 0.0f, 0, 0, 3);
        const auto laut = NativFOLichtlecks::parameter(saat, zeit, 2.5f, 0, 0, 3);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(still[1 + i][3], 0.35f * zuegig[1 + i][3], 1e-5);
            EXPECT_NEAR(laut[1 + i][3], 1.75f * zuegig[1 + i][3], 1e-5);
            // Exact equality, because the bass must not enter the position at all.
            EXPECT_EQ(still[1 + i][0], zuegig[1 + i][0]);
        }
    }
    // A bass level out of range never makes the leaks negative.
    const auto seltsam = NativFOLichtlecks::parameter(saat, 1.0, -3.0f, 0, 0, 3);
    for (int i = 0; i < 4; ++i) EXPECT_GT(seltsam[1 + i][3], 0.0f);
    // Strength and colour reach the first record.
    EXPECT_EQ(NativFOLichtlecks::parameter(saat, 0.0, 0.0f, 2, 2, 0)[0], (Vier{4.0f, 1.7f, 2.0f, float(saat)}));
}

// ---- Lens faults and vignette ----

TEST(Linsenfehler, ZoomHaeltDieEckenImBild) {
    const auto tele = NativFOLinsenfehler::parameter(3, 0);
    // A corner stretched by 1.09 * 1.002 = 1.0922 is brought back to 1 by a zoom of about 0.916.
    EXPECT_FLOAT_EQ(tele[0][3], 1.0f / (1.09f * 1.002f));
    const auto billig = NativFOLinsenfehler::parameter(0, 0);
    EXPECT_FLOAT_EQ(billig[0][3], 1.0f);  // barrel distortion shrinks: no zoom needed
    EXPECT_EQ(billig[0], (Vier{-0.10f, 0.02f, 0.0045f, 1.0f}));
    const auto vintage = NativFOLinsenfehler::parameter(1, 2);
    EXPECT_FLOAT_EQ(vintage[1][2], 1.0f);  // glare 0.6 * 1.7, limited to 1
    // 0.68 stays under the limit, so here the factor 1.7 shows unclipped.
    EXPECT_FLOAT_EQ(vintage[1][0], 0.4f * 1.7f);
}

TEST(Vignette, KreisSchnittUndEckhelligkeit) {
    const double pi = M_PI;
    // The arguments are two radii and the distance of the centres. 1.6 exceeds 0.5 + 1.0, so the
    // circles do not meet.
    EXPECT_DOUBLE_EQ(NativFOVignette::kreisSchnitt(0.5, 1.0, 1.6), 0.0);
    // At a distance of 1 - 0.175 the small circle touches the large one from inside and still
    // counts in full.
    EXPECT_DOUBLE_EQ(NativFOVignette::kreisSchnitt(0.175, 1.0, 0.825), pi * 0.175 * 0.175);
    // The usual lens formula divides by the distance, so circles with one centre must be handled
    // as containment before it.
    EXPECT_DOUBLE_EQ(NativFOVignette::kreisSchnitt(1.0, 1.0, 0.0), pi);
    EXPECT_LT(NativFOVignette::kreisSchnitt(1.0, 1.0, 0.01), pi);
    EXPECT_LT(NativFOVignette::kreisSchnitt(0.175, 1.0, 0.85), pi * 0.175 * 0.175);
    // Two unit circles one radius apart: 2 pi / 3 - sqrt(3) / 2.
    EXPECT_NEAR(NativFOVignette::kreisSchnitt(1.0, 1.0, 1.0), 2 * pi / 3 - std::sqrt(3.0) / 2, 1e-12);

    const auto normal = NativFOVignette::parameter(0, 0);
    EXPECT_EQ(normal[0], (Vier{0.432f, 1.0f, 0.6f, 0.0f}));
    EXPECT_EQ(normal[1], (Vier{0.0f, 1.0f, 0.0f, 0.0f}));
    // Cosine-fourth falloff written with the tangent 0.432: 1 / 1.1866^2 = 0.710. It checks the
    // constant itself and does not call the effect.
    const double natuerlich = 1.0 / std::pow(1.0 + 0.432 * 0.432, 2);
    EXPECT_NEAR(natuerlich, 0.71, 0.005);
    EXPECT_EQ(NativFOVignette::parameter(3, 2)[0][1], 0.85f);  // "Lomo" keeps its pupil open
    EXPECT_EQ(NativFOVignette::parameter(3, 0)[1], (Vier{0.5f, 1.35f, 0.45f, 0.0f}));
    EXPECT_EQ(NativFOVignette::parameter(2, 0)[1][0], 1.0f);
    EXPECT_EQ(NativFOVignette::parameter(2, 1)[1][0], 0.5f);
}

// ---- Depth of field ----

TEST(Schaerfentiefe, GoldenerWinkelImKreisUndImSechseck) {
    for (bool sechseck : {false, true}) {
        const auto m = FOSchaerfentiefe::muster(sechseck);
        ASSERT_EQ(m.size(), 80u);
        for (size_t i = 0; i < m.size(); ++i) {
            // Square-root spacing gives each sample the same share of the disc's area. The half
            // step keeps the first radius at 0.079, above 0, so the division below is defined.
            const double rho = std::sqrt((i + 0.5) / 80.0);
            EXPECT_NEAR(m[i][3], rho, 1e-6);
            const double k = std::hypot(m[i][0], m[i][1]) / rho;
            EXPECT_NEAR(m[i][2], k * k, 1e-5);
            if (sechseck) {
                // 0.866 is cos 30 degrees, the distance to the middle of a hexagon's side when its
                // corners lie at 1.
                EXPECT_GE(k, 0.8660254 - 1e-6);
                EXPECT_LE(k, 1.0 + 1e-6);
            } else {
                EXPECT_NEAR(k, 1.0, 1e-6);
            }
        }
        // The golden angle, about 137.5 degrees. Sample 1 is used because atan2 would wrap the
        // doubled angle of sample 2; scaling to the hexagon leaves the direction alone, so one
        // check serves both shapes.
        EXPECT_NEAR(std::atan2(m[1][1], m[1][0]), 2.399963, 1e-5);
    }
}

TEST(Schaerfentiefe, TiltShiftBandUndBokehPunkt) {
    const auto t = NativFOTiltShift::parameter(288, 0, 0);
    // The exact comparison works because the expected value repeats the float product; a rounded
    // literal could differ in the last bit.
    EXPECT_EQ(t[0], (Vier{1.0f, 288 * 0.016f, 0.5f, 0.55f}));
    EXPECT_EQ(t[2], (Vier{1.25f, 0.35f, 0.04f, 0.0f}));
    EXPECT_EQ(NativFOTiltShift::parameter(288, 1, 2)[0][3], 0.38f);
    const auto b = NativFOBokeh::parameter(288, NativFOBokeh::mitte, 2, 2);
    EXPECT_EQ(b[0], (Vier{0.0f, 288 * 0.036f, 0.5f, 0.42f}));
    EXPECT_EQ(b[1], (Vier{0.24f, 0.38f, 5.0f, 0.0f}));
    // 80 equals the number of samples in the aperture pattern.
    EXPECT_EQ(b[3], (Vier{80.0f, 0.55f, 0.6f, 0.0f}));
    EXPECT_EQ(NativFOBokeh::parameter(288, NativFOBokeh::mitte, 1, 0)[3][1], 0.0f);
}

TEST(Bokeh, FokusFolgtDemGesichtUmFuenfzehnProzent) {
    using F = NativFOBokeh::Fokus;
    EXPECT_EQ(NativFOBokeh::zielFokus(std::nullopt), NativFOBokeh::mitte);
    const F ziel = NativFOBokeh::zielFokus(FOGesicht{0.2f, 0.3f, 0.4f});
    EXPECT_FLOAT_EQ(ziel[2], 0.3f);
    // The face size 0.4 gave 0.3 above, three quarters of it. The same share of 0.05 would be
    // 0.0375, so the lower limit of 0.08 applies.
    EXPECT_FLOAT_EQ(NativFOBokeh::zielFokus(FOGesicht{0.2f, 0.3f, 0.05f})[2], 0.08f);
    // The first frame jumps, later ones ease by 15 %.
    const F sprung = NativFOBokeh::nachfuehren(NativFOBokeh::mitte, ziel, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sprung[i], ziel[i], 1e-6);
    F f = NativFOBokeh::mitte;
    // Counting starts at 1 because tick 0 would jump straight to the target.
    for (int tick = 1; tick <= 10; ++tick) f = NativFOBokeh::nachfuehren(f, ziel, tick);
    // Each step leaves 85 % of the distance, so 0.197 of it remains after ten: x goes from 0.5 to
    // 0.2 + 0.3 * 0.197 = 0.259.
    const double rest = std::pow(0.85, 10);
    EXPECT_NEAR(f[0], 0.2 + (0.5 - 0.2) * rest, 1e-5);
    EXPECT_NEAR(f[1], 0.3 + (0.42 - 0.3) * rest, 1e-5);
}

}  // namespace
