// "VHS Vorspulen" and the picture ring: slot and rewind tables, the bars,
// the display, and the kernel against a CPU version on a small band.

#include <gtest/gtest.h>

#include "GpuTestHilfen.h"
#include "NativVHSVorspulen.h"
#include "VhsReferenz.h"

namespace {

using VS = NativVHSVorspulen;
using vhs_ref::Bild;
using vhs_ref::F3;

Bild vhsVorspulenTestLesen(const Textur& t) { return Bild(t.auslesen()); }

F3 kontrast(F3 c) {
    for (float& v : c) v = vhs_ref::u8(std::abs(v * 1.15f - 10.0f));
    return c;
}

// The kernel on a transparent layer.
Bild vsReferenz(const Bild& ein, const std::vector<Vier>& p) {
    const int w = ein.w, h = ein.h;
    Bild aus(w, h);
    const uint32_t t = uint32_t(p[0][0]), k = uint32_t(p[0][1]) * 64u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            F3 v = kontrast(ein.at(x, y));
            const int w2 = std::max(1, w / 2);
            const auto [i0, f] = vhs_ref::lin(x, w2, w);
            const int i1 = std::min(i0 + 1, w2 - 1);
            for (int i = 0; i < int(p[0][2]); ++i) {
                const Vier& b = p[1 + i];
                if (y < int(b[0]) || y >= int(b[1])) continue;
                const F3 band = kontrast(ein.at(vhs_ref::mod(x - int(b[2]), w), y));
                const float s0 = vhs_ref::ganz(0, 255, i0, y, t, k + 50 + i), s1 = vhs_ref::ganz(0, 255, i1, y, t, k + 50 + i);
                const float sn = vhs_ref::u8(s0 + (s1 - s0) * f);
                for (int c = 0; c < 3; ++c) v[c] = vhs_ref::u8(band[c] * 0.35f + sn * 0.65f);
            }
            const float n = vhs_ref::ganz(-7, 7, x, y, t, k + 60);
            for (float& c : v) c = std::clamp(c + n, 0.0f, 255.0f);
            aus.at(x, y) = v;
        }
    return aus;
}

NativVHSLeinwand leer(int w, int h) { return {w, h, std::vector<uint8_t>(size_t(w) * h * 4, 0)}; }
int vhsVorspulenTestAlpha(const NativVHSLeinwand& l, int x, int y) { return l.rgba[(size_t(y) * l.breite + x) * 4 + 3]; }

}  // namespace

TEST(VhsRing, Platztabelle) {
    // Fills slots 0..n-1, then overwrites the oldest and moves the start on.
    struct Fall {
        int anfang, anzahl, laenge, platz, anfangDanach, anzahlDanach;
    };
    const Fall faelle[] = {{0, 0, 90, 0, 0, 1},   {0, 89, 90, 89, 0, 90}, {0, 90, 90, 0, 1, 90},
                           {89, 90, 90, 89, 0, 90}, {5, 150, 150, 5, 6, 150}, {0, 149, 150, 149, 0, 150}};
    for (const Fall& f : faelle) {
        const auto s = NativVHSRing::naechster(f.anfang, f.anzahl, f.laenge);
        EXPECT_EQ(s.platz, f.platz);
        EXPECT_EQ(s.anfang, f.anfangDanach);
        EXPECT_EQ(s.anzahl, f.anzahlDanach);
    }
    // After 91 frames into 90 slots the oldest (slot anfang) is frame 2's picture, in slot 1.
    int anfang = 0, anzahl = 0, platz = -1;
    for (int i = 1; i <= 91; ++i) {
        const auto s = NativVHSRing::naechster(anfang, anzahl, 90);
        platz = s.platz, anfang = s.anfang, anzahl = s.anzahl;
    }
    EXPECT_EQ(platz, 0);
    EXPECT_EQ(anfang, 1);
}

TEST(VhsVorspulen, PhasenRueckspulenUndBalken) {
    EXPECT_TRUE(VS::vorwaerts(1));
    EXPECT_TRUE(VS::vorwaerts(149));
    EXPECT_FALSE(VS::vorwaerts(150));
    EXPECT_FALSE(VS::vorwaerts(299));
    EXPECT_TRUE(VS::vorwaerts(300));
    // With 149 pictures: 145, 142, ..., 1, then the newest (148) again.
    std::vector<int> folge;
    int pos = 148;
    for (int i = 0; i < 50; ++i) folge.push_back(pos = VS::rueckSchritt(pos, 149));
    EXPECT_EQ(folge.front(), 145);
    EXPECT_EQ(folge[48], 1);
    EXPECT_EQ(folge[49], 148);
    // 384 x 288: three bars 19 rows high rolling by 0.6 rows per frame; shifts within +-48.
    std::mt19937 g(3);
    auto p = VS::saetze(10, 384, 288, 5, true, g);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], (Vier{10, 5, 3, 0}));
    const float mitten[3] = {57.6f + 6, 153.6f + 6, 249.6f + 6};  // (i + 0.6) h / 3 + scroll
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[1 + i][0], std::trunc(mitten[i]) - 9) << i;
        EXPECT_EQ(p[1 + i][1], std::trunc(mitten[i]) + 10) << i;
        EXPECT_GE(p[1 + i][2], -48);
        EXPECT_LE(p[1 + i][2], 48);
    }
    // Rewinding: two bars; a band under 32 rows has bars 3 rows high, clipped at the edges.
    p = VS::saetze(200, 100, 20, 5, false, g);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0][2], 2);
    EXPECT_EQ(p[1], (Vier{5, 8, p[1][2], 0}));  // fmod(6 + 120, 20) = 6
    EXPECT_GE(p[1][2], -13);
    EXPECT_LE(p[1][2], 12);
    p = VS::saetze(0, 100, 20, 5, false, g);
    EXPECT_EQ(p[1][0], 5);
    EXPECT_EQ(p[2][0], 15);  // 1.6 x 10 = 16
}

TEST(VhsVorspulen, AnzeigeDreieckeUndText) {
    ASSERT_FALSE(NativVHSOSD::schriftFehler().has_value()) << *NativVHSOSD::schriftFehler();
    // 384 x 288: a = 13, x0 = 306, centre line b = 28. Forward: bases at x 306.5 and 320.5, tips at
    // 319.5 and 333.5; rewinding: tips at 306.5 and 320.5, bases at 319.5 and 333.5; rows 20.5 to 36.5.
    NativVHSLeinwand vor = leer(384, 288), zurueck = leer(384, 288);
    VS::anzeige(vor, 384, 288, true);
    VS::anzeige(zurueck, 384, 288, false);
    EXPECT_EQ(vhsVorspulenTestAlpha(vor, 306, 28), 128);  // half the base column
    EXPECT_EQ(vhsVorspulenTestAlpha(vor, 307, 28), 255);
    EXPECT_EQ(vhsVorspulenTestAlpha(vor, 307, 22), 255);
    EXPECT_EQ(vhsVorspulenTestAlpha(vor, 312, 28), 255);
    EXPECT_EQ(vhsVorspulenTestAlpha(vor, 312, 22), 0);  // narrower towards the tip
    EXPECT_EQ(vhsVorspulenTestAlpha(vor, 305, 28), 0);
    EXPECT_EQ(vhsVorspulenTestAlpha(vor, 320, 28), 128);
    EXPECT_EQ(vhsVorspulenTestAlpha(vor, 334, 28), 0);
    EXPECT_EQ(vhsVorspulenTestAlpha(zurueck, 319, 28), 128);
    EXPECT_EQ(vhsVorspulenTestAlpha(zurueck, 318, 22), 255);
    EXPECT_EQ(vhsVorspulenTestAlpha(zurueck, 312, 28), 255);
    EXPECT_EQ(vhsVorspulenTestAlpha(zurueck, 312, 22), 0);
    EXPECT_EQ(vhsVorspulenTestAlpha(zurueck, 305, 28), 0);
    EXPECT_EQ(vhsVorspulenTestAlpha(zurueck, 333, 28), 128);
    for (int x = 300; x < 336; ++x) {
        EXPECT_EQ(vhsVorspulenTestAlpha(vor, x, 19), 0) << x;
        EXPECT_EQ(vhsVorspulenTestAlpha(vor, x, 37), 0) << x;
    }
    // "x5" with its outline right of the triangles (from x0 + 31), baseline at b + a / 2 = 34.
    NativVHSLeinwand text = leer(384, 288);
    NativVHSOSD::text(text, "x5", 337, 34, 288 / 420.0, {235 / 255.0, 235 / 255.0, 235 / 255.0}, 288, true);
    for (int y = 0; y < 288; ++y)
        for (int x = 336; x < 384; ++x) ASSERT_EQ(vhsVorspulenTestAlpha(vor, x, y), vhsVorspulenTestAlpha(text, x, y)) << x << "," << y;
    int textPunkte = 0;
    for (size_t i = 3; i < text.rgba.size(); i += 4) textPunkte += text.rgba[i] > 0;
    EXPECT_GT(textPunkte, 50);
    // Small bands show nothing.
    NativVHSLeinwand klein = leer(99, 80);
    VS::anzeige(klein, 99, 80, true);
    EXPECT_EQ(std::count(klein.rgba.begin(), klein.rgba.end(), 0), long(klein.rgba.size()));
}

TEST(VhsVorspulen, VorUndZurueckWieReferenz) {
    Pruefstand p{nurEffekte<NativVHSVorspulen>()};
    auto* e = effektVon<NativVHSVorspulen>(p, "VHS Vorspulen");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 41;
    e->zufall.seed(6);
    const BGRABild bild = testbild::verlauf(40, 30);
    BGRABild aus;
    for (long long t = 1; t <= 149; ++t) {
        std::mt19937 kopie = e->zufall;
        aus = p.rendern(bild, {"VHS Vorspulen"}, t / 30.0);
        if (t == 1 || t == 149) {
            const Bild tief = vhsVorspulenTestLesen(e->signal.speicher.t.at("tief"));
            EXPECT_EQ(vhsVorspulenTestLesen(e->ring.bild(int(t - 1))).p, tief.p);
            EXPECT_LE(vhs_ref::abstand(vsReferenz(tief, VS::saetze(t, 40, 30, 41, true, kopie)), aus), 1) << t;
        }
    }
    EXPECT_EQ(e->ring.anzahl, 149);
    EXPECT_EQ(e->rueckPos, 148);
    // The first rewind frame shows picture 145 (the newest minus 3).
    std::mt19937 kopie = e->zufall;
    aus = p.rendern(bild, {"VHS Vorspulen"}, 5.0);
    EXPECT_EQ(e->rueckPos, 145);
    EXPECT_EQ(e->ring.anzahl, 149);
    EXPECT_LE(vhs_ref::abstand(vsReferenz(vhsVorspulenTestLesen(e->ring.bild(145)), VS::saetze(150, 40, 30, 41, false, kopie)), aus), 1);
    // A new band size empties the ring: the rewind shows the live picture.
    const BGRABild anders = testbild::rauschen(24, 20, 2);
    kopie = e->zufall;
    aus = p.rendern(anders, {"VHS Vorspulen"}, 5.1);
    EXPECT_EQ(e->ring.anzahl, 0);
    EXPECT_TRUE(e->ring.bilder.empty());
    EXPECT_LE(vhs_ref::abstand(vsReferenz(vhsVorspulenTestLesen(e->signal.speicher.t.at("tief")), VS::saetze(151, 24, 20, 41, false, kopie)), aus), 1);
    // After aktivieren the next frame is a forward frame into slot 0; equal seeds give equal bytes.
    e->aktivieren();
    e->zufall.seed(1);
    const BGRABild eins = p.rendern(bild, {"VHS Vorspulen"}, 6.0);
    EXPECT_EQ(e->tick, 1);
    EXPECT_EQ(e->ring.anzahl, 1);
    e->aktivieren();
    e->zufall.seed(1);
    EXPECT_EQ(eins, p.rendern(bild, {"VHS Vorspulen"}, 6.1));
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}

TEST(VhsRing, SpeicherBeiArbeitsgroesseEinmalJeGroesse) {
    // Ring pictures at the 384 x 288 band of a 640 x 480 frame: 442,368 bytes each, so a full
    // ring of 90 takes 39,813,120 and one of 150 takes 66,355,200 bytes.
    constexpr size_t bild = 384 * 288 * 4;
    Pruefstand p{nurEffekte<NativVHSVorspulen>()};
    auto* e = effektVon<NativVHSVorspulen>(p, "VHS Vorspulen");
    ASSERT_NE(e, nullptr);
    const BGRABild gross = testbild::verlauf(640, 480);
    for (int i = 0; i < 3; ++i) p.rendern(gross, {"VHS Vorspulen"}, i / 30.0);
    EXPECT_EQ(e->ring.bytes(), 3 * bild);
    // Refilled from slot 0 after aktivieren with the same textures.
    const uint32_t id = e->ring.bilder[0].id();
    e->aktivieren();
    p.rendern(gross, {"VHS Vorspulen"}, 0.2);
    EXPECT_EQ(e->ring.bilder[0].id(), id);
    EXPECT_EQ(e->ring.anzahl, 1);
    EXPECT_EQ(e->ring.bytes(), 3 * bild);
}
