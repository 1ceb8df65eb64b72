// "Flüssigmetall-Schmelze": its timeline and studio (plain), its own scene
// preparation, and on llvmpipe the frozen frame at time zero, the melt and
// a golden picture.

#include <gtest/gtest.h>

#include "Goldbild.h"
#include "NativFluessigmetall.h"
#include "VwTestHilfen.h"

namespace {

using Param = NativFluessigmetall::Param;

float fluessigmetallTestGlatt(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

}  // namespace

TEST(Fluessigmetall, ZeitleisteNachTabelle) {
    const VwCV::Kasten box{40, 20, 100, 200};
    const int W = 320, H = 240;
    struct Fall {
        double t;
        float mm, melt, reveal;
    };
    const Fall faelle[] = {{0.0, 0, 0, 0},           {0.175, fluessigmetallTestGlatt(0.175f / 1.5f), 0, 0.5f}, {0.35, fluessigmetallTestGlatt(0.35f / 1.5f), 0, 1},
                           {1.5, 1, 0, 1},           {1.7, 1, 0, 1},                         {4.7, 1, 0.5f, 1},
                           {7.7, 1, 1, 1},           {30.0, 1, 1, 1}};
    for (const Fall& f : faelle) {
        const Param p = NativFluessigmetall::zeitleiste(f.t, box, W, H);
        SCOPED_TRACE(f.t);
        EXPECT_NEAR(p.mm, f.mm, 1e-6);
        EXPECT_NEAR(p.melt, f.melt, 1e-6);
        EXPECT_NEAR(p.reveal, f.reveal, 1e-6);
        EXPECT_FLOAT_EQ(p.center, 90.0f);
        EXPECT_NEAR(p.floor, std::min(220.0f, 239.0f) - 0.035f * 240.0f * f.melt, 1e-4);
        EXPECT_NEAR(p.scale, 1.0f - 0.985f * f.melt, 1e-6);
        EXPECT_NEAR(p.spread, 1.0f + 0.22f * f.melt, 1e-6);
        EXPECT_NEAR(p.rx, std::max(std::min((0.54f * std::sqrt(f.melt) + 0.16f) * 100.0f, 0.45f * W), 2.0f), 1e-4);
        EXPECT_NEAR(p.ry, std::max((0.078f * std::sqrt(f.melt) + 0.012f) * 200.0f, 2.0f), 1e-4);
        EXPECT_NEAR(p.poolTiefe, 0.042f * 200.0f * f.melt, 1e-4);
        EXPECT_NEAR(p.settling, 0.32f + 0.68f * std::exp(-0.35f * std::max(float(f.t) - 7.7f, 0.0f)), 1e-5);
        EXPECT_EQ(p.rahmen, (std::array<float, 4>{40, 20, 100, 200}));
        EXPECT_EQ(p.groesse, (std::array<float, 2>{320, 240}));
    }
    // After the melt: a flat pool whose ripples calm towards 0.32.
    EXPECT_NEAR(NativFluessigmetall::zeitleiste(1000.0, box, W, H).settling, 0.32f, 1e-6);
    EXPECT_NEAR(NativFluessigmetall::zeitleiste(8.0, box, W, H).scale, 0.015f, 1e-6);
    // The pool's radius: at most 45 % of the width, at least 2 pixels.
    EXPECT_FLOAT_EQ(NativFluessigmetall::zeitleiste(10.0, {0, 0, 1000, 100}, W, H).rx, 0.45f * W);
    EXPECT_FLOAT_EQ(NativFluessigmetall::zeitleiste(0.0, {0, 0, 3, 20}, W, H).rx, 2.0f);
    EXPECT_FLOAT_EQ(NativFluessigmetall::zeitleiste(0.0, {0, 0, 3, 20}, W, H).ry, 2.0f);
    // The floor never below the last row.
    EXPECT_FLOAT_EQ(NativFluessigmetall::zeitleiste(0.0, {0, 100, 10, 200}, W, H).floor, 239.0f);
}

TEST(Fluessigmetall, StudioNachMalschritten) {
    const VwFeld raum(512, 256, 3, std::vector<float>(512 * 256 * 3, 100.0f));
    const VwFeld s = NativFluessigmetall::studio(raum);
    const float grund = 100.0f * 0.7f + 20.0f;
    EXPECT_FLOAT_EQ(s.at(0, 0, 0), grund * 0.22f + 205.0f);
    EXPECT_NEAR(s.at(0, 20, 1), (grund * 0.22f + 205.0f - 105.0f * 20.0f / 59.0f) * 0.32f, 1e-3);
    EXPECT_FLOAT_EQ(s.at(30, 50, 2), 315.0f);
    EXPECT_FLOAT_EQ(s.at(500, 100, 0), 290.0f);
    EXPECT_FLOAT_EQ(s.at(0, 120, 0), grund * 0.22f);
    EXPECT_FLOAT_EQ(s.at(232, 100, 1), 15.0f);
    EXPECT_FLOAT_EQ(s.at(282, 100, 2), 400.0f);
    EXPECT_FLOAT_EQ(s.at(300, 60, 0), 18.0f);   // step 10 over step 7
    EXPECT_FLOAT_EQ(s.at(300, 150, 0), 265.0f);
    EXPECT_FLOAT_EQ(s.at(200, 155, 2), 30.0f);  // step 11 over step 6
    EXPECT_FLOAT_EQ(s.at(100, 200, 0), grund);
}

TEST(Fluessigmetall, EigeneVorbereitungOhneWartenUndOhnePlatte) {
    NativFluessigmetall m;
    EXPECT_FALSE(m.mitWarten());
    EXPECT_FALSE(m.nutztPlatte());
    EXPECT_EQ(m.kategorie(), "Natur & Material");
    EXPECT_EQ(m.px(), "lm36");
    const int b = 64, h = 48;
    const std::vector<uint8_t> rgb = vwtest::szenenRGB(b, h);
    VwVision::Portrait p;
    p.maske = vwtest::rechteckMaske(b, h, 24, 12, 40, 48);
    p.gesicht = Gesichtsrechteck{26, 12, 12, 12};
    p.merkmale["nose"] = {32, 19};
    const auto v = m.vorbereiten(rgb, b, h, VwVision::Ergebnis::person(p));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->segmentierung, "Apple Vision");
    EXPECT_EQ(v->rahmen, (VwCV::Kasten{24, 12, 16, 36}));
    EXPECT_FALSE(v->gesicht);  // face and landmarks are not kept
    EXPECT_TRUE(v->merkmale.empty());
    EXPECT_FALSE(v->schutz);
    EXPECT_EQ(v->bodenPx, h);
    EXPECT_EQ(v->umgebung.b, 512);
    EXPECT_EQ(v->raum.h, 256);
    for (float x : v->raum.d) {
        ASSERT_GE(x, 8.0f);
        ASSERT_LE(x, 230.0f);
    }
    for (float x : v->tiefe.d) ASSERT_GE(x, 0.0f);
    // Nobody still gives a scene (by contrast), never watch mode.
    const auto kontur = m.vorbereiten(rgb, b, h, VwVision::Ergebnis::niemand());
    ASSERT_TRUE(kontur);
    EXPECT_EQ(kontur->segmentierung, "Kontrastkontur");
}

TEST(Fluessigmetall, ZeitNullZeigtDasEingefroreneBildDannChrom) {
    vwtest::Buehne<NativFluessigmetall> st("Flüssigmetall-Schmelze", 20);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(50.0);
    const BGRABild ein = vwtest::szenenBild(240, 120);
    st.bild(ein);
    EXPECT_EQ(st.welt.live->offen(), 0u);  // no plate, no live checks
    st.welt.analyse->alle();
    EXPECT_FALSE(st.welt.letztesMitNiemand);
    const BGRABild null = st.bild(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::spielen);
    EXPECT_EQ(testbild::maxAbweichung(null, ein), 0);
    // Fully metal, nothing melts yet: the room around is untouched, the body is chrome.
    uhr.setzen(51.5);
    const BGRABild chrom = st.bild(ein);
    EXPECT_LE(std::abs(int(chrom.pixel(5, 5)[1]) - int(ein.pixel(5, 5)[1])), 1);
    const uint8_t* k = chrom.pixel(120, 70);
    EXPECT_FALSE(k[0] == 60 && k[1] == 120 && k[2] == 220);
    // The same moment twice gives the same bytes.
    EXPECT_EQ(st.bild(ein).daten, chrom.daten);
    // Melted: the upper body is gone, the room shows there.
    uhr.setzen(70.0);
    const BGRABild pfuetze = st.bild(ein);
    const uint8_t* oben = pfuetze.pixel(120, 30);
    EXPECT_GT(std::abs(int(oben[2]) - 220), 60);
}

TEST(Fluessigmetall, Goldbild) {
    // 64 x 48: the vision service is skipped, the contrast contour finds the figure.
    vwtest::Buehne<NativFluessigmetall> st("Flüssigmetall-Schmelze", 0);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(10.0);
    const BGRABild ein = vwtest::szenenBild(64, 48);
    st.anspielen(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::spielen);
    uhr.setzen(14.0);
    EXPECT_TRUE(goldbild::gleich(st.bild(ein), "verwandlungen/fluessigmetall", st.lauf.p.gpu.beschreibung()));
}
