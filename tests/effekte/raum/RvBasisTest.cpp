// The space-distortion family on the CPU, without GL: option values, the
// bass follower, each member's records and the ripples' drop schedule.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "RvDroste.h"
#include "RvFischauge.h"
#include "RvGlaskugel.h"
#include "RvKaleidoskop.h"
#include "RvLittlePlanet.h"
#include "RvPrisma.h"
#include "RvSpiegelkabinett.h"
#include "RvTunnel.h"
#include "RvWasserwellen.h"
#include "RvWirbel.h"

namespace {

// Checks the numbers the space-distortion effects compute for their shaders, without drawing. This
// helper builds the frame input, and bildParameter takes it, runs the bass follower where the
// effect listens to sound, and returns the records; the parameter functions are called directly
// with a given time and bass when no history is wanted. The follower and the ripples' drops live
// in the effect object, so calls within a test form a timeline and their order is part of the
// check, until aktivieren resets it.
EffektUniforms rahmen(float zeit, float bass, float breite = 384.0f, float hoehe = 288.0f) {
    EffektUniforms u;
    u.groesse = {breite, hoehe};
    u.zeit = zeit;
    u.bass = bass;
    return u;
}

TEST(RvBasis, NurWerteDerListeZaehlen) {
    RvKaleidoskop k;
    EXPECT_EQ(k.wert("Segmente"), "8");
    // A value outside the list is ignored and the old one stays, both in the text and in the
    // number passed on.
    k.option("Segmente", "7");  // not in the list
    EXPECT_EQ(k.wert("Segmente"), "8");
    EXPECT_EQ(k.parameter(0.0f, 0.0f, 384, 288)[0][0], 8.0f);
    k.option("Segmente", "12");
    EXPECT_EQ(k.wert("Segmente"), "12");
    // The position counts from zero, so 12 is the third value offered.
    EXPECT_EQ(k.stelle("Segmente"), 2u);
    EXPECT_EQ(k.parameter(0.0f, 0.0f, 384, 288)[0][0], 12.0f);
    EXPECT_EQ(k.wert("Farbe"), "");  // a key without values
    EXPECT_EQ(k.kategorie(), "Raum & Verzerrung");
    EXPECT_FALSE(k.nutztZellen());
}

TEST(RvBasis, JedesGliedHatNameUndErsteWerte) {
    struct Zeile {
        std::unique_ptr<RvEffekt> e;
        std::string name;
        std::vector<std::pair<std::string, std::string>> erste;
    };
    // Filled by push_back because a braced list would have to copy its rows, and a unique_ptr
    // can't be copied.
    std::vector<Zeile> tabelle;
    tabelle.push_back({std::make_unique<RvKaleidoskop>(), "Kaleidoskop", {{"Segmente", "8"}, {"Drehung", "Langsam"}, {"Ton", "Bass"}}});
    tabelle.push_back({std::make_unique<RvTunnel>(), "Zeitreise-Tunnel", {{"Form", "Rund"}, {"Tempo", "Mittel"}, {"Licht", "Zeitreise"}, {"Ton", "Bass"}}});
    tabelle.push_back({std::make_unique<RvFischauge>(), "Fischauge", {{"Projektion", "Äquidistant"}, {"Bildkreis", "Kreis"}, {"Stärke", "Mittel"}, {"Bewegung", "Atmen"}, {"Ton", "Bass"}}});
    tabelle.push_back({std::make_unique<RvWirbel>(), "Wirbel", {{"Art", "Wirbel"}, {"Richtung", "Links"}, {"Stärke", "Mittel"}, {"Ton", "Bass"}}});
    tabelle.push_back({std::make_unique<RvSpiegelkabinett>(), "Spiegelkabinett", {{"Spiegel", "3"}, {"Welle", "Mittel"}, {"Ton", "Bass"}}});
    tabelle.push_back({std::make_unique<RvGlaskugel>(), "Glaskugel", {{"Größe", "Mittel"}, {"Hintergrund", "Unscharf"}, {"Bewegung", "Schwebend"}, {"Ton", "Bass"}}});
    tabelle.push_back({std::make_unique<RvWasserwellen>(), "Wasserwellen", {{"Tropfen", "Regen"}, {"Stärke", "Mittel"}, {"Ton", "Bass"}}});
    tabelle.push_back({std::make_unique<RvLittlePlanet>(), "Little Planet", {{"Modus", "Planet"}, {"Naht", "Gespiegelt"}, {"Drehung", "Langsam"}, {"Ton", "Bass"}}});
    tabelle.push_back({std::make_unique<RvDroste>(), "Kavren-Droste", {{"Faktor", "4"}, {"Arme", "1"}, {"Tempo", "Langsam"}, {"Rahmen", "Fein"}}});
    tabelle.push_back({std::make_unique<RvPrisma>(), "Prisma-Kristall", {{"Facetten", "Kristall"}, {"Größe", "Mittel"}, {"Dispersion", "Mittel"}, {"Ton", "Bass"}}});
    for (const Zeile& z : tabelle) {
        EXPECT_EQ(z.e->name(), z.name);
        EXPECT_EQ(z.e->kategorie(), "Raum & Verzerrung");
        const EffektOptionen o = z.e->optionen();
        // The count must match exactly, so an option added to an effect fails here until the table
        // lists it.
        EXPECT_EQ(o.size(), z.erste.size()) << z.name;
        for (const auto& [k, v] : z.erste) {
            // Stops before at(), which would throw for a missing key.
            ASSERT_TRUE(o.count(k)) << z.name << " " << k;
            EXPECT_EQ(o.at(k).front(), v) << z.name << " " << k;
        }
        EXPECT_FALSE(z.e->shader().empty()) << z.name;
    }
}

TEST(RvBasis, BassFolgerSteigtSofortUndFaelltUm088ProBild) {
    RvWirbel w;
    const std::vector<std::pair<float, float>> tabelle = {
        {1.0f, 1.0f}, {0.0f, 0.88f}, {0.0f, 0.7744f}, {0.0f, 0.681472f},
        {0.5f, 0.599695f}, {0.7f, 0.7f}, {2.5f, 1.0f},  // above 1 counts as 1
        {-3.0f, 0.88f},                                 // below 0 as 0
        {NAN, 0.7744f},                                 // not a number as 0
    };
    // The rows run on one object and each expected value builds on the one before, so their order
    // can't be changed.
    for (const auto& [bass, soll] : tabelle) EXPECT_NEAR(w.bass(bass), soll, 1e-6f) << bass;
    w.aktivieren();
    EXPECT_EQ(w.bassGlatt(), 0.0f);
    EXPECT_EQ(w.bass(0.0f), 0.0f);
}

TEST(RvBasis, TonAusNutztNullUndLaesstDenFolgerStehen) {
    RvKaleidoskop k;
    // Without bass the source is scaled by 0.78, with a follower of 1 by 0.6396.
    EXPECT_FLOAT_EQ(k.bildParameter(rahmen(0.0f, 0.0f))[0][2], 0.78f);
    // 0.78 x (1 - 0.18 x 1) = 0.6396.
    EXPECT_FLOAT_EQ(k.bildParameter(rahmen(0.1f, 1.0f))[0][2], 0.6396f);
    k.option("Ton", "Aus");
    EXPECT_FLOAT_EQ(k.bildParameter(rahmen(0.2f, 0.5f))[0][2], 0.78f);
    EXPECT_FLOAT_EQ(k.bildParameter(rahmen(0.3f, 0.9f))[0][2], 0.78f);
    EXPECT_EQ(k.bassGlatt(), 1.0f);  // neither read nor updated
    k.option("Ton", "Bass");
    // The follower resumes from the 1 it held when the sound was switched off, so the first frame
    // of silence gives 0.88 and not a value decayed over the frames between.
    EXPECT_FLOAT_EQ(k.bildParameter(rahmen(0.4f, 0.0f))[0][2], 0.78f * (1.0f - 0.18f * 0.88f));
}

TEST(RvBasis, DrosteFolgtDemBassNicht) {
    RvDroste d;
    d.bildParameter(rahmen(0.0f, 1.0f));
    // This member offers no sound option, and a full bass in the frame leaves its follower at
    // zero.
    EXPECT_EQ(d.bassGlatt(), 0.0f);
}

TEST(RvKaleidoskop, StillHaeltBildUndDrift) {
    RvKaleidoskop k;
    const auto p = k.parameter(10.0f, 0.0f, 384, 288);
    // The default turns 0.07 radians per second. The two values below are the slow drift of the
    // centre, at 10 seconds.
    EXPECT_FLOAT_EQ(p[0][1], 0.07f * 10.0f);
    EXPECT_FLOAT_EQ(p[1][0], 0.14f * std::sin(1.1f));
    EXPECT_FLOAT_EQ(p[1][1], 0.09f * std::sin(2.7f));
    k.option("Drehung", "Still");
    // Stopping the rotation must also stop the drift, or the picture would still wander.
    for (float t : {0.0f, 3.0f, 77.0f}) {
        const auto s = k.parameter(t, 0.0f, 384, 288);
        EXPECT_EQ(s[0][1], 0.0f);
        EXPECT_EQ(s[1][0], 0.0f);
        EXPECT_EQ(s[1][1], 0.0f);
    }
    k.option("Drehung", "Schnell");
    // 0.3 radians per second over 2 seconds.
    EXPECT_FLOAT_EQ(k.parameter(2.0f, 0.0f, 384, 288)[0][1], 0.6f);
}

TEST(RvSpiegelkabinett, SatzAusSpiegelnWelleZeitUndFolger) {
    RvSpiegelkabinett s;
    // The record holds the mirror count, the wave strength, the time and the bass follower, in
    // that order. The strengths are 0.5, 1 and 2 from gentle to strong.
    EXPECT_EQ(s.parameter(1.5f, 0.25f, 384, 288)[0], (Vier{3.0f, 1.0f, 1.5f, 0.25f}));
    s.option("Spiegel", "5");
    s.option("Welle", "Sanft");
    EXPECT_EQ(s.parameter(1.5f, 0.0f, 384, 288)[0], (Vier{5.0f, 0.5f, 1.5f, 0.0f}));
    s.option("Welle", "Stark");
    EXPECT_EQ(s.parameter(1.5f, 0.0f, 384, 288)[0][1], 2.0f);
}

TEST(RvPrisma, FacettenGroesseUndDispersion) {
    RvPrisma p;
    // Time and bass travel in the second record; the first depends on the options alone, with
    // facet kinds numbered 0 for Kristall, 1 for Waben and 2 for Dreiecke.
    EXPECT_EQ(p.parameter(2.0f, 0.5f, 384, 288), (std::vector<Vier>{{0.0f, 0.12f, 0.45f, 0.25f}, {2.0f, 0.5f, 0.0f, 0.0f}}));
    p.option("Facetten", "Dreiecke");
    p.option("Größe", "Grob");
    p.option("Dispersion", "Aus");
    EXPECT_EQ(p.parameter(2.0f, 0.0f, 384, 288)[0], (Vier{2.0f, 0.22f, 0.45f, 0.0f}));
    p.option("Facetten", "Waben");
    p.option("Größe", "Fein");
    p.option("Dispersion", "Stark");
    EXPECT_EQ(p.parameter(2.0f, 0.0f, 384, 288)[0], (Vier{1.0f, 0.065f, 0.45f, 0.6f}));
}

TEST(RvPrisma, ZelltabelleDecktJedesPixelUndSeineNachbarn) {
    for (const auto& [w, h, zelle] : {std::tuple{384.0f, 288.0f, 0.065f}, std::tuple{64.0f, 48.0f, 0.22f},
                                     std::tuple{1920.0f, 1080.0f, 0.12f}, std::tuple{20.0f, 200.0f, 0.065f}}) {
        const RvPrisma::Zellbereich z = RvPrisma::zellbereich(w, h, zelle);
        // The cells a pixel reads: its own and up to three away.
        const float hb = 0.5f * w / h;
        // Coordinates are in picture heights from the centre. At 384x288 and cell 0.065, hb is
        // 0.667 and -hb / cell is -10.26, so the range must start at -14 or lower; the right side
        // needs 13, which makes 28 columns or more.
        EXPECT_LE(z.x0, std::floor(-hb / zelle) - 3);
        EXPECT_GE(z.x0 + z.breite - 1, std::floor(hb / zelle) + 3);
        EXPECT_LE(z.y0, std::floor(-0.5f / zelle) - 3);
        EXPECT_GE(z.y0 + z.hoehe - 1, std::floor(0.5f / zelle) + 3);
        // Caps the table size, which grows as cells shrink or the picture widens; the smallest
        // need for the first case is 28 x 22 = 616 cells.
        EXPECT_LE(z.breite * z.hoehe, 4000);
    }
}

TEST(RvTunnel, DrallUndFaecherNurImZeitreiseLicht) {
    RvTunnel t;
    const auto p = t.parameter(2.0f, 0.5f, 384, 288);
    // The bass of 0.5 takes off 0.12 x 0.5 = 0.06.
    EXPECT_FLOAT_EQ(p[0][1], 0.3f * (1.0f - 0.06f));
    EXPECT_FLOAT_EQ(p[0][2], 2.6f);
    EXPECT_FLOAT_EQ(p[0][3], 0.025f * std::sin(0.46f));
    EXPECT_EQ(p[1], (Vier{0.0f, 0.5f, 2.0f, 0.012f}));
    // The twist and the fan belong to the Zeitreise light, so either other setting must zero both,
    // even with time and bass running.
    for (const char* licht : {"Klar", "Dunkel"}) {
        t.option("Licht", licht);
        const auto q = t.parameter(2.0f, 0.5f, 384, 288);
        EXPECT_EQ(q[0][3], 0.0f) << licht;
        EXPECT_EQ(q[1][3], 0.0f) << licht;
    }
    t.option("Form", "Sechseckig");
    t.option("Tempo", "Schnell");
    const auto q = t.parameter(2.0f, 0.0f, 384, 288);
    EXPECT_EQ(q[0][0], 2.0f);
    EXPECT_FLOAT_EQ(q[0][2], 6.4f);
    // The light is still Dunkel from the loop's last round, position 2.
    EXPECT_EQ(q[1][0], 2.0f);
}

TEST(RvWirbel, WinkelRadiusUndSchlund) {
    RvWirbel w;
    // About 0.853, so the default twist is 0.853 x 3.6 = 3.07 radians, and full bass raises it by
    // 35 percent to 4.14.
    const float zeitteil = 0.78f + 0.08f * std::sin(2.0f);  // at t = 0
    const Vier p = w.parameter(0.0f, 0.0f, 384, 288)[0];
    EXPECT_FLOAT_EQ(p[0], zeitteil * 3.6f);
    EXPECT_EQ(p[1], 0.46f);
    EXPECT_EQ(p[2], 1.0f);
    EXPECT_EQ(p[3], 0.0f);
    EXPECT_FLOAT_EQ(w.parameter(0.0f, 1.0f, 384, 288)[0][0], 1.35f * zeitteil * 3.6f);
    w.option("Art", "Strudel");
    w.option("Richtung", "Rechts");
    w.option("Stärke", "Stark");
    const Vier s = w.parameter(0.0f, 0.0f, 384, 288)[0];
    // The direction flips the sign, and this kind multiplies the angle by a further 1.6: about
    // -10.2 radians.
    EXPECT_FLOAT_EQ(s[0], -zeitteil * 1.6f * 7.5f);
    EXPECT_EQ(s[1], 0.85f);
    EXPECT_EQ(s[2], 0.55f);
    EXPECT_EQ(s[3], 0.45f);
}

TEST(RvLittlePlanet, RadiusAtmetUndDrehungBleibtUnterEinerUmdrehung) {
    RvLittlePlanet p;
    const float t = 1.0f;
    EXPECT_FLOAT_EQ(p.parameter(t, 0.0f, 384, 288)[0][0], 0.3f * (1.0f + 0.04f * std::sin(0.3f)));
    // The turn is 0.012 per second and counted in whole turns: 1.2 is cut to 0.2, which keeps the
    // number small however long the effect runs.
    EXPECT_FLOAT_EQ(p.parameter(100.0f, 0.0f, 384, 288)[0][1], std::fmod(1.2f, 1.0f));
    // fmod keeps the sign of its first argument, so -1.2 becomes -0.2 and not 0.8.
    EXPECT_LT(p.parameter(-100.0f, 0.0f, 384, 288)[0][1], 0.0f);  // the sign of t
    p.option("Drehung", "Still");
    p.option("Modus", "Tunnel");
    p.option("Naht", "Direkt");
    const Vier s = p.parameter(t, 0.5f, 384, 288)[0];
    // With the rotation stopped the breathing term is gone as well, although t is 1. What remains
    // is the bass share, 0.12 x 0.5.
    EXPECT_FLOAT_EQ(s[0], 0.3f * 1.06f);
    EXPECT_EQ(s[1], 0.0f);
    EXPECT_EQ(s[2], 1.0f);
    EXPECT_EQ(s[3], 1.0f);
}

TEST(RvDroste, ZoomWiederholtSichAlle20Sekunden) {
    RvDroste d;
    const auto p = d.parameter(3.0f, 0.0f, 384, 288);
    // The factor is passed as its natural logarithm, here ln 4.
    EXPECT_FLOAT_EQ(p[0][0], 1.3862944f);
    EXPECT_EQ(p[0][1], 1.0f);
    EXPECT_FLOAT_EQ(p[0][2], 0.15f);
    EXPECT_FLOAT_EQ(p[0][3], 0.09f);
    EXPECT_EQ(p[1][0], 1.0f);
    // 23 x 0.05 = 1.15 wraps to 0.15, the phase of 3 seconds. The tolerance covers the digits lost
    // in float when the whole part is cut off.
    EXPECT_NEAR(d.parameter(23.0f, 0.0f, 384, 288)[0][2], p[0][2], 1e-5f);
    d.option("Tempo", "Still");
    d.option("Faktor", "2");
    d.option("Arme", "3");
    d.option("Rahmen", "Ohne");
    for (float t : {0.0f, 5.0f, 50.0f}) {
        const auto s = d.parameter(t, 0.0f, 384, 288);
        // A stopped tempo pins the phase at zero for each time tried, and no frame means width
        // zero.
        EXPECT_EQ(s[0], (Vier{std::log(2.0f), 3.0f, 0.0f, 0.0f}));
        EXPECT_EQ(s[1][0], 0.0f);
    }
}

TEST(RvFischauge, BildkreisUndFuellendTreffenIhreRaender) {
    RvFischauge f;
    f.option("Bewegung", "Still");
    const float w = 384.0f, h = 288.0f, hb = 0.5f * w / h;
    const auto kreis = f.parameter(0.0f, 0.0f, w, h);
    // fs is the distance at which half the width, hb, is seen under half of 125 degrees: 0.667 /
    // tan 62.5 = 0.347.
    EXPECT_FLOAT_EQ(kreis[0][2], hb / std::tan(125.0f * 3.1415925f / 360.0f));
    const float fs = kreis[0][2];
    // The largest angle is the one to the top edge of the source, atan(0.5 / 0.347) or about 55
    // degrees; the scale then maps it to a radius of 0.49.
    EXPECT_FLOAT_EQ(kreis[1][2], std::atan(0.5f / fs));
    EXPECT_FLOAT_EQ(kreis[0][1] * kreis[1][2], 0.49f);  // equidistant: G(A) = A
    EXPECT_EQ(kreis[0][3], 1.0f);
    EXPECT_EQ(kreis[1][0], 0.49f);
    EXPECT_EQ(kreis[1][1], 0.12f);

    f.option("Bildkreis", "Füllend");
    // Half the diagonal, sqrt(0.444 + 0.25) = 0.833. The filling form must place the source's
    // corner angle, about 67 degrees, exactly in the picture's corner.
    const float v = std::sqrt(hb * hb + 0.25f);
    const char* arten[] = {"Äquidistant", "Stereografisch", "Flächentreu", "Orthografisch"};
    for (int a = 0; a < 4; ++a) {
        f.option("Projektion", arten[a]);
        const auto p = f.parameter(0.0f, 0.0f, w, h);
        const float A = p[1][2];
        // G is the radius a projection gives the angle A. The scale differs by projection, but
        // scale times G has to reach v for all four.
        const float G = a == 0 ? A : a == 1 ? 2 * std::tan(A / 2) : a == 2 ? 2 * std::sin(A / 2) : std::sin(A);
        EXPECT_EQ(p[0][0], static_cast<float>(a));
        EXPECT_FLOAT_EQ(A, std::atan(v / fs)) << a;
        EXPECT_FLOAT_EQ(p[0][1] * G, v) << a;
        EXPECT_EQ(p[0][3], 0.0f);
    }
}

TEST(RvFischauge, BassWeitetDasBlickfeldHoechstensAuf170Grad) {
    RvFischauge f;
    const float hb = 0.5f * 384.0f / 288.0f;
    auto grad = [&](const std::vector<Vier>& p) {  // the field of view back from fs
        // Undoes fs = hb / tan(angle / 2); 360 / pi turns the half angle in radians into the full
        // angle in degrees.
        return 360.0f / 3.1415925f * std::atan(hb / p[0][2]);
    };
    EXPECT_NEAR(grad(f.parameter(0.0f, 0.0f, 384, 288)), 125.0f, 1e-3f);
    EXPECT_NEAR(grad(f.parameter(0.0f, 1.0f, 384, 288)), 139.0f, 1e-3f);
    // The breathing follows sin(0.45 t), which reaches 1 at about 3.49 seconds.
    const float spitze = 3.1415926f / 2.0f / 0.45f;  // breathing at its widest: 1.05
    // 125 x 1.05; at the strong setting the base is 150, hence 157.5. Bass adds up to 14 degrees
    // after the breathing.
    EXPECT_NEAR(grad(f.parameter(spitze, 0.0f, 384, 288)), 131.25f, 1e-3f);
    f.option("Stärke", "Stark");
    EXPECT_NEAR(grad(f.parameter(spitze, 0.0f, 384, 288)), 157.5f, 1e-3f);
    EXPECT_NEAR(grad(f.parameter(spitze, 1.0f, 384, 288)), 170.0f, 1e-3f);  // 171.5 capped
}

TEST(RvGlaskugel, SchwebtOderRuht) {
    RvGlaskugel k;
    const float t = 4.0f;
    // Full bass enlarges the ball by 5 percent, and both drift terms run at their own speed, so
    // the path does not close quickly.
    EXPECT_EQ(k.parameter(t, 1.0f, 384, 288),
              (std::vector<Vier>{{0.16f * std::sin(0.19f * t), 0.035f * std::sin(0.53f * t), 0.32f * 1.05f, 1.5f},
                                 {0.0f, 0.12f * t, 3.2f, 0.012f}}));
    k.option("Bewegung", "Still");
    k.option("Größe", "Klein");
    k.option("Hintergrund", "Dunkel");
    // Resting zeroes the position and also the time term in the second record, which makes the
    // picture independent of t.
    EXPECT_EQ(k.parameter(t, 0.0f, 384, 288), (std::vector<Vier>{{0.0f, 0.0f, 0.22f, 1.5f}, {2.0f, 0.0f, 3.2f, 0.012f}}));
}

// ---- Ripples: the sound drops and the stream of drops. ----

TEST(RvWasserwellen, EinSchlagStartetEinenTropfen) {
    RvWasserwellen w;
    const float asp = 384.0f / 288.0f;
    // The silent frame gives the beat a previous level of zero to rise from.
    w.bildParameter(rahmen(1.0f, 0.0f));
    auto p = w.bildParameter(rahmen(1.1f, 0.5f));
    ASSERT_EQ(w.tonTropfen().size(), 1u);
    const Vier d = w.tonTropfen()[0];
    EXPECT_EQ(d[2], 1.1f);
    EXPECT_FLOAT_EQ(d[3], 0.9f);  // 0.6 b + 0.6
    // Drops are placed in picture heights from the centre, so the sideways limit is widened by the
    // aspect ratio.
    EXPECT_LE(std::abs(d[0]), 0.45f * asp);
    EXPECT_LE(std::abs(d[1]), 0.45f);
    // The first record carries the number of sound drops, which tells the shader how many entries
    // follow before the stream.
    EXPECT_EQ(p[0][3], 1.0f);
    EXPECT_EQ(p[2], d);  // first after the two records
    // A steady bass starts none: it must exceed 1.25 x 0.5 + 0.05.
    for (float t : {1.2f, 1.5f, 1.8f}) w.bildParameter(rahmen(t, 0.5f));
    EXPECT_EQ(w.tonTropfen().size(), 1u);
    // The previous level is the raw bass of the last frame, not the decaying follower.
    EXPECT_EQ(w.vorherBass(), 0.5f);
}

TEST(RvWasserwellen, ZweiSchlaegeInEinerViertelsekundeSindEinTropfen) {
    RvWasserwellen w;
    w.bildParameter(rahmen(2.0f, 0.9f));
    // The dip is needed: after 0.9 a new beat would have to exceed 1.25 x 0.9 + 0.05 = 1.175, more
    // than the bass can reach.
    w.bildParameter(rahmen(2.05f, 0.0f));
    // A rise, but within a quarter of a second of the last drop, so it is dropped.
    w.bildParameter(rahmen(2.2f, 0.9f));  // 0.2 s after the first
    EXPECT_EQ(w.tonTropfen().size(), 1u);
    w.bildParameter(rahmen(2.25f, 0.0f));
    w.bildParameter(rahmen(2.3f, 0.9f));  // 0.3 s
    EXPECT_EQ(w.tonTropfen().size(), 2u);
}

TEST(RvWasserwellen, HoechstensAchtUndNurBisViereinhalbSekunden) {
    RvWasserwellen w;
    // Nine beats 0.4 seconds apart, each followed by silence so that the next counts as a rise.
    // The oldest is 3.2 seconds old at the ninth beat, so it leaves because of the limit of eight
    // and not its age.
    for (int i = 0; i < 9; ++i) {
        w.bildParameter(rahmen(0.4f * i, 0.8f));
        w.bildParameter(rahmen(0.4f * i + 0.2f, 0.0f));
    }
    ASSERT_EQ(w.tonTropfen().size(), 8u);  // the ninth pushed out the oldest
    EXPECT_FLOAT_EQ(w.tonTropfen().front()[2], 0.4f);
    EXPECT_FLOAT_EQ(w.tonTropfen().back()[2], 3.2f);
    auto p = w.bildParameter(rahmen(4.95f, 0.0f));  // the drop of 0.4 s is 4.55 s old
    EXPECT_EQ(w.tonTropfen().size(), 7u);
    EXPECT_EQ(p[0][3], 7.0f);
    // Time running backwards makes every drop younger than zero.
    w.bildParameter(rahmen(0.1f, 0.0f));
    EXPECT_TRUE(w.tonTropfen().empty());
}

TEST(RvWasserwellen, TonAusStartetNichtsUndLaesstVorherBass) {
    RvWasserwellen w;
    w.bildParameter(rahmen(1.0f, 0.3f));
    w.option("Ton", "Aus");
    // With the sound on, 1.0 would count as a beat, being above 1.25 x 0.3 + 0.05 = 0.425.
    // Switched off, it is not even stored as the previous level.
    for (float t : {1.1f, 1.5f, 2.0f}) w.bildParameter(rahmen(t, 1.0f));
    EXPECT_TRUE(w.tonTropfen().empty());
    EXPECT_EQ(w.vorherBass(), 0.3f);
}

TEST(RvWasserwellen, NeueKetteBeginntOhneTropfenUndNimmtDenErstenSchlag) {
    RvWasserwellen w;
    w.bildParameter(rahmen(5.0f, 0.9f));
    ASSERT_EQ(w.tonTropfen().size(), 1u);
    w.aktivieren();
    EXPECT_TRUE(w.tonTropfen().empty());
    EXPECT_EQ(w.vorherBass(), 0.0f);
    // Reactivation must also forget the time of the last drop, otherwise the quarter-second pause
    // would swallow this beat.
    w.bildParameter(rahmen(5.1f, 0.9f));  // 0.1 s after the last drop, but a new chain
    EXPECT_EQ(w.tonTropfen().size(), 1u);
}

TEST(RvWasserwellen, StromtropfenJeTropfenart) {
    struct Zeile {
        const char* tropfen;
        float periode;
        size_t anzahl;
    };
    const float asp = 384.0f / 288.0f;
    // Each count covers the 4.5 seconds a drop lives. The first older one left out is at least
    // (count - 0.6) x period old: 4.93 seconds for Regen, 6.16 for Einzeln and 7.48 for Mitte.
    for (const Zeile& z : {Zeile{"Regen", 0.32f, 16}, Zeile{"Einzeln", 1.4f, 5}, Zeile{"Mitte", 2.2f, 4}}) {
        RvWasserwellen w;
        w.option("Tropfen", z.tropfen);
        const float t = 7.3f;
        const auto p = w.bildParameter(rahmen(t, 0.0f));
        EXPECT_EQ(p[0][0], z.periode);
        // Two fixed records come first, and the silent frame adds no sound drops, so the stream
        // starts at index 2.
        ASSERT_EQ(p.size(), 2 + z.anzahl) << z.tropfen;
        const float j0 = std::floor(t / z.periode);
        for (size_t i = 0; i < z.anzahl; ++i) {
            const Vier d = p[2 + i];
            const float j = j0 - static_cast<float>(i);  // the newest first
            if (std::string(z.tropfen) == "Mitte") {
                // Centre drops have no random part: they start exactly on the period, in the
                // middle and at full strength.
                EXPECT_EQ(d, (Vier{0.0f, 0.0f, j * z.periode, 1.0f}));
            } else {
                // The start is delayed by up to 0.6 of a period. For Regen at 7.3 seconds, j0 is
                // 22, and the newest drop starts between 7.04 and 7.232.
                EXPECT_GE(d[2], j * z.periode);
                EXPECT_LE(d[2], (j + 0.6f) * z.periode);
                EXPECT_LE(std::abs(d[0]), 0.46f * asp);
                EXPECT_LE(std::abs(d[1]), 0.45f);
                EXPECT_GE(d[3], 0.6f);
                EXPECT_LE(d[3], 1.0f);
            }
        }
        // The next older drop, not in the list, started more than 4.5 s ago.
        const float naechster = j0 - static_cast<float>(z.anzahl);
        EXPECT_GT(t - (naechster + 0.6f) * z.periode, 4.5f) << z.tropfen;
    }
}

}  // namespace
