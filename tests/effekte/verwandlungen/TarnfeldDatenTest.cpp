// The camouflage's scene data: the person from the mask, the softened masks,
// the relief, the background with the plate, and the arcs.

#include <gtest/gtest.h>

#include <cmath>

#include "VwCV.h"
#include "VwpSzenendaten.h"

namespace {

namespace S = VwpSzenendaten;

std::vector<uint8_t> flachRGB(int b, int h, uint8_t r, uint8_t g, uint8_t bl) {
    std::vector<uint8_t> v;
    for (int i = 0; i < b * h; ++i) v.insert(v.end(), {r, g, bl});
    return v;
}

std::vector<uint8_t> rechteck(int b, int h, int x0, int y0, int x1, int y1, uint8_t wert = 255) {
    std::vector<uint8_t> m(size_t(b) * h, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) m[size_t(y) * b + x] = wert;
    return m;
}

}  // namespace

TEST(TarnfeldDaten, PersonAbSchwelleUndPunkteZeilenweise) {
    const int b = 24, h = 20;
    std::vector<uint8_t> m(size_t(b) * h, 0);
    m[3 * b + 5] = 110;  // not person
    m[3 * b + 7] = 111;
    m[2 * b + 9] = 255;
    m[3 * b + 2] = 200;
    const S::Daten d = S::vorbereiten(flachRGB(b, h, 90, 100, 110), b, h, m, std::nullopt);
    EXPECT_EQ(d.person[3 * b + 5], 0);
    EXPECT_EQ(d.person[3 * b + 7], 1);
    const std::vector<std::pair<int, int>> soll = {{9, 2}, {2, 3}, {7, 3}};
    EXPECT_EQ(d.punkte, soll);
    EXPECT_EQ(d.t1.k, 4);
    EXPECT_EQ(d.t1.at(7, 3, 3), 1.0f);
    EXPECT_EQ(d.t1.at(5, 3, 3), 0.0f);
    // The background of a flat room stays flat, person or not.
    EXPECT_EQ(d.hg.k, 3);
    for (float v : {d.hg.at(7, 3, 0), d.hg.at(0, 0, 1), d.hg.at(23, 19, 2)}) EXPECT_GE(v, 89.0f);
    EXPECT_FLOAT_EQ(d.hg.at(7, 3, 1), 100.0f);
}

TEST(TarnfeldDaten, WeitenFensterUndWeicheMasken) {
    EXPECT_EQ(S::weitenFenster(269), 3);
    EXPECT_EQ(S::weitenFenster(270), 3);
    EXPECT_EQ(S::weitenFenster(360), 4);
    EXPECT_EQ(S::weitenFenster(512), 5);
    // The outer alpha is the widened mask blurred at 1.5, the inner one the narrowed mask at 1.2.
    const int b = 40, h = 30;
    const auto m = rechteck(b, h, 12, 8, 28, 24);
    const S::Daten d = S::vorbereiten(flachRGB(b, h, 50, 60, 70), b, h, m, std::nullopt);
    auto alsFeld = [&](const std::vector<uint8_t>& v) {
        VwFeld f(b, h, 1);
        for (size_t i = 0; i < v.size(); ++i) f.d[i] = v[i];
        return f;
    };
    const VwFeld aussen = VwCV::gauss(alsFeld(VwCV::morph(d.person, b, h, 3, true)), 1.5f);
    const VwFeld innen = VwCV::gauss(alsFeld(VwCV::morph(d.person, b, h, 3, false)), 1.2f);
    for (auto [x, y] : {std::pair{11, 16}, std::pair{12, 8}, std::pair{20, 16}, std::pair{5, 5}}) {
        EXPECT_FLOAT_EQ(d.t1.at(x, y, 0), aussen.at(x, y)) << x << "," << y;
        EXPECT_FLOAT_EQ(d.t1.at(x, y, 2), innen.at(x, y)) << x << "," << y;
    }
    // The outer alpha reaches beyond the person, the inner one stays inside.
    EXPECT_GT(d.t1.at(11, 16, 0), 0.5f);
    EXPECT_LT(d.t1.at(12, 16, 2), 0.5f);
}

TEST(TarnfeldDaten, ReliefWaechstMitDerWurzelDesRandabstands) {
    // A person much wider than the blur's reach: along the middle row, the
    // distance to the left edge is x - 19 and grows linearly, so the blur
    // keeps it and the relief is sqrt(d * max(b / 40, 4)).
    const int b = 200, h = 200;
    const auto m = rechteck(b, h, 20, 10, 180, 190);
    const S::Daten d = S::vorbereiten(flachRGB(b, h, 80, 80, 80), b, h, m, std::nullopt);
    const float f = 5.0f;  // 200 / 40
    for (int x : {34, 40, 50}) EXPECT_NEAR(d.t1.at(x, 100, 1), std::sqrt((x - 19) * f), 1e-3f) << x;
    // Outside, beyond the blur's reach (radius 12), nothing.
    EXPECT_EQ(d.t1.at(5, 100, 1), 0.0f);
    EXPECT_EQ(d.t1.at(195, 100, 1), 0.0f);
    // Deeper inside, higher.
    EXPECT_GT(d.t1.at(100, 100, 1), d.t1.at(50, 100, 1));
}

TEST(TarnfeldDaten, PlatteNurPassendUndNachVertrauen) {
    const int b = 32, h = 24;
    const auto rgb = flachRGB(b, h, 100, 100, 100);
    const auto m = rechteck(b, h, 10, 6, 22, 20);
    const S::Daten ohne = S::vorbereiten(rgb, b, h, m, std::nullopt);
    auto stand = [&](float konfidenz, int sb, int sh) {
        VwPlatte::Stand s;
        s.b = sb;
        s.h = sh;
        s.bild.assign(size_t(sb) * sh * 3, 10.0f);
        s.konfidenz.assign(size_t(sb) * sh, konfidenz);
        return std::optional<VwPlatte::Stand>(s);
    };
    EXPECT_EQ(S::vorbereiten(rgb, b, h, m, stand(1.0f, 16, 12)).hg.d, ohne.hg.d);  // another size
    EXPECT_EQ(S::vorbereiten(rgb, b, h, m, stand(0.5f, b, h)).hg.d, ohne.hg.d);
    const S::Daten voll = S::vorbereiten(rgb, b, h, m, stand(1.0f, b, h));
    for (float v : voll.hg.d) EXPECT_FLOAT_EQ(v, 10.0f);
    // Confidence 0.75: half and half.
    const S::Daten halb = S::vorbereiten(rgb, b, h, m, stand(0.75f, b, h));
    EXPECT_FLOAT_EQ(halb.hg.at(16, 12, 0), 0.5f * ohne.hg.at(16, 12, 0) + 5.0f);
}

TEST(TarnfeldDaten, StrichDeckt) {
    VwFeld f(14, 10, 1);
    // Pixel centres (2, 5) to (10, 5): row 5 covered from the middle of column 2
    // to the middle of column 10, rows 4 and 6 untouched.
    S::intern::strich(f, {{2.5f, 5.5f}, {10.5f, 5.5f}});
    EXPECT_FLOAT_EQ(f.at(2, 5), 0.5f);
    for (int x = 3; x <= 9; ++x) EXPECT_FLOAT_EQ(f.at(x, 5), 1.0f) << x;
    EXPECT_FLOAT_EQ(f.at(10, 5), 0.5f);
    EXPECT_EQ(f.at(11, 5), 0.0f);
    for (int x = 0; x < 14; ++x) EXPECT_EQ(f.at(x, 4) + f.at(x, 6), 0.0f);
    // A second stroke lays over the first: 0.5 + 0.5 x 0.5.
    S::intern::strich(f, {{2.5f, 5.5f}, {10.5f, 5.5f}});
    EXPECT_FLOAT_EQ(f.at(2, 5), 0.75f);
    // Outside the picture nothing is drawn, and nothing breaks.
    VwFeld leer(4, 4, 1);
    S::intern::strich(leer, {{-50.5f, -3.5f}, {-20.5f, -9.5f}});
    for (float v : leer.d) EXPECT_EQ(v, 0.0f);
}

TEST(TarnfeldDaten, BoegenFesteSaatUndStartpunkte) {
    const int b = 120, h = 96;
    const S::Daten d = S::vorbereiten(flachRGB(b, h, 60, 70, 80), b, h, rechteck(b, h, 40, 10, 80, 90), std::nullopt);
    // Nobody: zeros, and the generator untouched.
    VwZufall z = VwZufall::ausSaat(5);
    const S::Daten niemand;
    const VwFeld null = S::boegen(niemand, b, h, 14, 30.0, z);
    EXPECT_EQ(null.b, b);
    for (float v : null.d) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(z.s, VwZufall::ausSaat(5).s);

    // The same seed, the same arcs; drawn over the person.
    VwZufall a = VwZufall::ausSaat(42), c = VwZufall::ausSaat(42);
    const VwFeld f1 = S::boegen(d, b, h, 10, std::nullopt, a);
    EXPECT_EQ(f1.d, S::boegen(d, b, h, 10, std::nullopt, c).d);
    EXPECT_EQ(a.s, c.s);
    float summe = 0, hoechstens = 0;
    for (float v : f1.d) summe += v, hoechstens = std::max(hoechstens, v);
    EXPECT_GT(summe, 20.0f);
    EXPECT_LE(hoechstens, 1.6f);

    // A row far from every person pixel: all of them are start points.
    VwZufall e = VwZufall::ausSaat(9), g = VwZufall::ausSaat(9);
    EXPECT_EQ(S::boegen(d, b, h, 14, 2.0, e).d, S::boegen(d, b, h, 14, std::nullopt, g).d);
    // Near row 50: only the points within 0.05 h (4.8 rows) start arcs.
    S::Daten nah = d;
    nah.punkte.clear();
    for (auto p : d.punkte)
        if (std::abs(p.second - 50.0) < 4.8) nah.punkte.push_back(p);
    VwZufall k = VwZufall::ausSaat(3), l = VwZufall::ausSaat(3);
    EXPECT_EQ(S::boegen(d, b, h, 14, 50.0, k).d, S::boegen(nah, b, h, 14, std::nullopt, l).d);
}
