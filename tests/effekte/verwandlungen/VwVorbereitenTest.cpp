// The scene preparation on the CPU: the person threshold, the estimated
// face, grey, the seeded relief, the background from the plate, the
// environment map and the whole record.

#include <gtest/gtest.h>

#include "VwTestHilfen.h"
#include "VwVorbereiten.h"
#include "VwZufall.h"

namespace {

VwVorbereitung szene(int b, int h, const VwPlatte* platte = nullptr) {
    const auto rgb = vwtest::szenenRGB(b, h);
    return VwVorbereiten::verwandlung(rgb, b, h, vwtest::rechteckMaske(b, h, b / 3, h / 4, 2 * b / 3, h), std::nullopt, {},
                                      "Kontrastkontur", platte);
}

}  // namespace

TEST(VwVorbereiten, PersonSchwelleNachTabelle) {
    struct Fall {
        int b, h, x0, y0, x1, y1;
        bool person;
        int gesetzt;
    };
    const Fall faelle[] = {
        {512, 288, 100, 100, 159, 125, false, 0},     // 59 x 25 = 1475 pixels, 1 %: below 1.5 %
        {512, 288, 100, 100, 160, 140, true, 2400},   // 60 x 40
        {10, 10, 3, 3, 6, 6, true, 9},                // 3 x 3: at least 8
        {10, 10, 2, 2, 4, 6, true, 8},                // 2 x 4: exactly 8
        {10, 10, 2, 1, 3, 8, false, 0},               // 1 x 7: 7 set
    };
    for (const Fall& f : faelle) {
        const auto m = VwVorbereiten::maske(vwtest::rechteckMaske(f.b, f.h, f.x0, f.y0, f.x1, f.y1), f.b, f.h);
        EXPECT_EQ(m.has_value(), f.person) << f.b << "x" << f.h << " " << f.x1 - f.x0 << "x" << f.y1 - f.y0;
        if (!m) continue;
        int n = 0;
        for (uint8_t x : m->fest) n += x;
        EXPECT_EQ(n, f.gesetzt);
        EXPECT_EQ(m->rahmen, (VwCV::Kasten{f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0}));
    }
    EXPECT_FALSE(VwVorbereiten::maske({1, 2, 3}, 10, 10));  // wrong length
}

TEST(VwVorbereiten, GeschaetztesGesichtImOberenDrittel) {
    // A box of 200 x 400 at (100, 50): gw = min(168, 120), gh = 134.4, 16 rows below the top.
    const int b = 400, h = 500;
    const auto fest = vwtest::rechteckMaske(b, h, 100, 50, 300, 450);
    std::vector<uint8_t> eins(fest.size());
    for (size_t i = 0; i < fest.size(); ++i) eins[i] = fest[i] ? 1 : 0;
    const Gesichtsrechteck g = VwVorbereiten::gesichtGeschaetzt(eins, b, h, {100, 50, 200, 400});
    EXPECT_FLOAT_EQ(g.b, 120.0f);
    EXPECT_NEAR(g.h, 134.4f, 1e-4);
    EXPECT_FLOAT_EQ(g.y, 66.0f);
    EXPECT_FLOAT_EQ(g.x, 199.5f - 60.0f);  // centred on the mean column of the top third
    // Without set pixels in the top third the box's centre is used.
    const Gesichtsrechteck leer = VwVorbereiten::gesichtGeschaetzt(std::vector<uint8_t>(fest.size(), 0), b, h, {100, 50, 200, 400});
    EXPECT_FLOAT_EQ(leer.x, 200.0f - 60.0f);
}

TEST(VwVorbereiten, GrauRundetHalbWeg) {
    const std::vector<uint8_t> rgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 10, 10, 2, 0, 0};
    const VwFeld g = VwVorbereiten::grau(rgb, 5, 1);
    EXPECT_FLOAT_EQ(g.d[0], 76.0f / 255.0f);   // 76.245
    EXPECT_FLOAT_EQ(g.d[1], 150.0f / 255.0f);  // 149.685
    EXPECT_FLOAT_EQ(g.d[2], 29.0f / 255.0f);   // 29.07
    EXPECT_FLOAT_EQ(g.d[3], 10.0f / 255.0f);
    EXPECT_FLOAT_EQ(g.d[4], 1.0f / 255.0f);    // 0.598
}

TEST(VwVorbereiten, ReliefIstGesaetUndBleibtInDerPerson) {
    EXPECT_EQ(VwZufall::ausSaat(1991).s, 0xE49F9748D5FFE76CULL);
    const VwVorbereitung a = szene(64, 48);
    const VwVorbereitung b = szene(64, 48);
    ASSERT_GT(a.rahmen.b, 0);
    EXPECT_EQ(a.tiefe.d, b.tiefe.d);
    EXPECT_EQ(a.tiefe.b, 64);
    EXPECT_EQ(a.tiefe.k, 1);
    float innen = 0.0f, aussen = 0.0f;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            EXPECT_GE(a.tiefe.at(x, y), 0.0f);
            if (x < 10) aussen = std::max(aussen, a.tiefe.at(x, y));
            if (std::abs(x - 32) < 4 && y > 30) innen = std::max(innen, a.tiefe.at(x, y));
        }
    EXPECT_EQ(aussen, 0.0f);
    EXPECT_GT(innen, 3.0f);
}

TEST(VwVorbereiten, GanzeSzeneMitSchutzUndReparatur) {
    const int b = 64, h = 48;
    const VwVorbereitung v = szene(b, h);
    EXPECT_EQ(v.rahmen, (VwCV::Kasten{b / 3, h / 4, 2 * b / 3 - b / 3, h - h / 4}));
    EXPECT_EQ(v.bodenPx, h);  // the box reaches the last row
    EXPECT_EQ(v.segmentierung, "Kontrastkontur");
    ASSERT_TRUE(v.schutz);
    EXPECT_EQ(v.schutz->bereich, VwCV::morph(v.fest, b, h, 7, true));
    EXPECT_EQ(v.schutz->szene, v.szene);
    const auto fuenf = VwCV::morph(v.fest, b, h, 5, true);
    for (size_t i = 0; i < fuenf.size(); ++i) ASSERT_EQ(v.reparaturMaske[i], fuenf[i] ? 255 : 0);
    EXPECT_EQ(v.ausgebessert.b, b);
    EXPECT_EQ(v.ausgebessert.k, 3);
    EXPECT_EQ(v.umgebung.b, 512);
    EXPECT_EQ(v.umgebung.h, 256);
    EXPECT_EQ(v.raum.b, 512);
    EXPECT_EQ(v.abdeckung, 0.0f);
    // Away from the repair area the background is the scene itself.
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(v.hintergrund.at(2, 2, c), float(v.szene[(2 * b + 2) * 3 + c]));
    // Nobody: the placeholders.
    const VwVorbereitung leer =
        VwVorbereiten::verwandlung(vwtest::szenenRGB(b, h), b, h, std::vector<uint8_t>(size_t(b) * h, 0), std::nullopt, {}, "Apple Vision", nullptr);
    EXPECT_EQ(leer.rahmen.b, 0);
    EXPECT_EQ(leer.maske.d.size(), size_t(b) * h);
    EXPECT_EQ(leer.tiefe.pixel(), 1u);
    EXPECT_EQ(leer.hintergrund.k, 3);
    EXPECT_EQ(leer.hintergrund.pixel(), 1u);
    EXPECT_FALSE(leer.schutz);
    EXPECT_TRUE(leer.reparaturMaske.empty());
    EXPECT_EQ(leer.segmentierung, "Apple Vision");
}

TEST(VwVorbereiten, HintergrundAusDerPlatteWennSieZustimmt) {
    const int b = 64, h = 48;
    const VwVorbereitung v = szene(b, h);
    const size_t n = size_t(b) * h;
    // A plate that agrees with the scene outside and shows (7, 8, 9) behind the person.
    VwPlatte::Stand platte;
    platte.b = b;
    platte.h = h;
    platte.konfidenz.assign(n, 1.0f);
    platte.bild.resize(n * 3);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            platte.bild[i * 3 + c] = v.reparaturMaske[i] ? float(7 + c) : float(v.szene[i * 3 + c]);
    const auto mit = VwVorbereiten::hintergrundBerechnen(v, platte);
    EXPECT_NEAR(mit.abdeckung, 1.0f, 1e-5);
    const int x = b / 2, y = h / 2;  // deep inside the repair area
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(mit.bild.at(x, y, c), float(7 + c), 1e-3);

    // Disagreeing (median difference 22 or more), too few trusted pixels or
    // another size: the plate is not used.
    VwPlatte::Stand anders = platte;
    for (size_t i = 0; i < n * 3; ++i) anders.bild[i] = std::fmod(float(v.szene[i]) + 128.0f, 256.0f);
    VwPlatte::Stand wenig = platte;
    std::fill(wenig.konfidenz.begin(), wenig.konfidenz.end(), 0.5f);
    for (size_t i = 0; i < 49; ++i) wenig.konfidenz[i] = 1.0f;
    VwPlatte::Stand klein = platte;
    klein.b = b - 1;
    for (const auto* p : {&anders, &wenig, &klein}) {
        const auto ohne = VwVorbereiten::hintergrundBerechnen(v, *p);
        EXPECT_EQ(ohne.abdeckung, 0.0f);
        EXPECT_EQ(ohne.bild.d, v.hintergrund.d);
    }
    // Through the shared function and a plate object.
    VwPlatte echt;
    echt.lernen(v.szene, b, h, std::vector<uint8_t>(n, 0));
    const VwVorbereitung mitPlatte = szene(b, h, &echt);
    EXPECT_EQ(mitPlatte.abdeckung, 0.0f);  // one sighting: not trusted yet
}

TEST(VwVorbereiten, UmgebungskarteMitFenstern) {
    const VwFeld raum(512, 256, 3, std::vector<float>(512 * 256 * 3, 100.0f));
    const VwFeld k = VwVorbereiten::umgebungKarte(raum);
    // Rows 117 to 126: (5.28, 6.16, 8.8) + 0.12 raum, outside windows 1, 2 and 6.
    for (int j = 117; j <= 126; ++j) {
        EXPECT_NEAR(k.at(0, j, 0), 17.28f, 1e-4);
        EXPECT_NEAR(k.at(0, j, 1), 18.16f, 1e-4);
        EXPECT_NEAR(k.at(0, j, 2), 20.8f, 1e-4);
    }
    // Sky at the top: q = 1.
    EXPECT_NEAR(k.at(0, 0, 0), 0.88f * 104.0f + 12.0f, 1e-3);
    EXPECT_NEAR(k.at(0, 255, 2), 0.88f * 36.0f * 0.4f + 12.0f, 1e-3);
    // Window 1 at its centre column: B = fall x 420 with fall = 1 - 0.35 (k - 14) / 136.
    const float fall = 1.0f - 0.35f * (120.0f - 14.0f) / 136.0f;
    EXPECT_NEAR(k.at(203, 120, 1), fall * 420.0f, 1e-3);
    EXPECT_NEAR(k.at(203, 120, 0), 0.96f * fall * 420.0f, 1e-3);
    EXPECT_NEAR(k.at(203, 120, 2), 1.04f * fall * 420.0f, 1e-3);
    // Window 2 covers rows 117 and 118 only.
    EXPECT_GT(k.at(315, 118, 1), 200.0f);
    EXPECT_NEAR(k.at(315, 119, 1), 18.16f, 1e-4);
    // Window 6 at its edge column: a = 1, B = 0.55 x fall x 280.
    EXPECT_NEAR(k.at(452, 70, 1), 0.55f * 280.0f, 1e-3);
}
