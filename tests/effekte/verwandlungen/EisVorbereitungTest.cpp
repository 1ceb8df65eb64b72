// "Eis & Zerspringen" preparation: the seeded fields, shards, atlas packing
// and dust, on the CPU only.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "EisVorbereitung.h"

namespace {

namespace E = EisVorbereitung;

// A scene with a rectangular person of the given box, a colour gradient and
// a flat environment.
VwVorbereitung eisSzene(int b, int h, VwCV::Kasten box) {
    VwVorbereitung v;
    v.b = b;
    v.h = h;
    v.rahmen = box;
    v.fest.assign(size_t(b) * h, 0);
    v.maske = VwFeld(b, h, 1);
    v.tiefe = VwFeld(b, h, 1);
    v.szene.resize(size_t(b) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const size_t i = size_t(y) * b + x;
            v.szene[i * 3] = uint8_t(x * 255 / b);
            v.szene[i * 3 + 1] = uint8_t(y * 255 / h);
            v.szene[i * 3 + 2] = 90;
            if (x >= box.x && x < box.x + box.b && y >= box.y && y < box.y + box.h) {
                v.fest[i] = 1;
                v.maske.d[i] = 1.0f;
                v.tiefe.d[i] = 5.0f;
            }
        }
    v.umgebung = VwFeld(512, 256, 3);
    for (float& w : v.umgebung.d) w = 120.0f;
    v.bodenPx = box.y + box.h;
    return v;
}

}  // namespace

TEST(EisVorbereitung, OhnePersonBleibtLeer) {
    VwVorbereitung v = eisSzene(40, 30, {0, 0, 0, 0});
    const E::Zusatz z = E::planen(v);
    EXPECT_TRUE(z.scherben.empty());
    EXPECT_TRUE(z.staub0.empty());
    EXPECT_TRUE(z.staub1.empty());
    EXPECT_EQ(z.atlasA.b, 1024);
    EXPECT_EQ(z.atlasA.h, 1);
    EXPECT_EQ(z.atlasG.h, 1);
    for (float w : z.atlasA.d) EXPECT_EQ(w, 0.0f);
    for (size_t i = 0; i < z.t4.pixel(); ++i) {
        EXPECT_EQ(z.t4.d[i * 4 + 0], 0.0f);
        EXPECT_EQ(z.t4.d[i * 4 + 1], 0.0f);
    }
    // Without a person the ice composite is the scene at every time.
    const VwFeld j = E::eisCPU(3.6f, z.t1, z.t2, z.t3, z.t4, v.szene);
    for (size_t i = 0; i < j.d.size(); ++i) ASSERT_EQ(j.d[i], float(v.szene[i]));
}

TEST(EisVorbereitung, GleicheSzeneGibtGleichesEis) {
    const VwVorbereitung v = eisSzene(64, 48, {20, 6, 24, 36});
    const E::Zusatz a = E::planen(v);
    const E::Zusatz b = E::planen(v);
    EXPECT_EQ(a.t1.d, b.t1.d);
    EXPECT_EQ(a.t2.d, b.t2.d);
    EXPECT_EQ(a.t3.d, b.t3.d);
    EXPECT_EQ(a.t4.d, b.t4.d);
    EXPECT_EQ(a.atlasA.d, b.atlasA.d);
    EXPECT_EQ(a.staub0, b.staub0);
    ASSERT_EQ(a.scherben.size(), b.scherben.size());
    for (size_t k = 0; k < a.scherben.size(); ++k) EXPECT_EQ(a.scherben[k].tempo, b.scherben[k].tempo);
}

TEST(EisVorbereitung, FeldWerteFolgenDerPerson) {
    const VwCV::Kasten box{30, 20, 40, 60};
    const VwVorbereitung v = eisSzene(100, 100, box);
    const E::Zusatz z = E::planen(v);
    // Frost: below the box about 0.4 s, above it about 2.6 s (noise of small spread).
    double unten = 0, oben = 0;
    for (int x = 0; x < 100; ++x) {
        unten += z.t1.at(x, 95, 3);
        oben += z.t1.at(x, 5, 3);
    }
    EXPECT_NEAR(unten / 100, 0.4, 0.12);
    EXPECT_NEAR(oben / 100, 2.6, 0.12);
    // Crack time: about 3 s at the impact, later at the box rim.
    EXPECT_NEAR(z.t2.at(50, 47, 3), 3.0, 0.1);
    EXPECT_GT(z.t2.at(31, 21, 3), 3.2f);
    EXPECT_EQ(z.aufprall[0], 50.0f);
    EXPECT_EQ(z.aufprall[1], 47.0f);
    EXPECT_FLOAT_EQ(z.schwere, 9.81f * 60);
    for (size_t i = 0; i < z.t1.pixel(); ++i) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_GE(z.t1.d[i * 4 + c], 0.0f);
            ASSERT_LE(z.t1.d[i * 4 + c], 255.0f);
        }
        ASSERT_GE(z.t3.d[i * 4 + 3], 0.0f);
        ASSERT_LE(z.t3.d[i * 4 + 3], 0.3f + 1e-6f);
        ASSERT_EQ(z.t4.d[i * 4 + 2], v.maske.d[i]);
        ASSERT_EQ(z.t4.d[i * 4 + 3], 0.0f);
    }
    // Outside the person the cracked colour is the ice colour.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(z.t2.at(2, 2, c), z.t1.at(2, 2, c));
    // Cracks lie inside the person only.
    float ausserhalb = 0, innen = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool drin = x >= box.x - 3 && x < box.x + box.b + 3 && y >= box.y - 3 && y < box.y + box.h + 3;
            (drin ? innen : ausserhalb) += z.t4.at(x, y, 0);
        }
    EXPECT_EQ(ausserhalb, 0.0f);
    EXPECT_GT(innen, 10.0f);
}

TEST(EisVorbereitung, EisBildZeitpunkte) {
    const VwVorbereitung v = eisSzene(48, 40, {10, 5, 28, 30});
    const E::Zusatz z = E::planen(v);
    // Before any frost arrives the picture is the scene.
    const VwFeld vorher = E::eisCPU(-1.0f, z.t1, z.t2, z.t3, z.t4, v.szene);
    for (size_t i = 0; i < vorher.d.size(); ++i) ASSERT_EQ(vorher.d[i], float(v.szene[i]));
    // Long after frost and cracks, a person pixel is clear cracked ice blended with frost by its clarity.
    const float t = 10.0f;
    const VwFeld nach = E::eisCPU(t, z.t1, z.t2, z.t3, z.t4, v.szene);
    const int x = 24, y = 20;
    const size_t i = size_t(y) * 48 + x;
    const float* bb = &z.t2.d[i * 4];
    const float* cc = &z.t3.d[i * 4];
    const float* dd = &z.t4.d[i * 4];
    const float frost = cc[3];
    for (int c = 0; c < 3; ++c) {
        const float glanz[3] = {150, 168, 180};
        float eis = bb[c] * (1 - dd[0] * 0.2f) + dd[1] * glanz[c];
        eis = eis * (1 - frost) + cc[c] * frost;
        const float erwartet = v.szene[i * 3 + c] * (1 - dd[2]) + std::clamp(eis, 0.0f, 255.0f) * dd[2];
        EXPECT_NEAR(nach.d[i * 3 + c], erwartet, 1e-3f);
    }
}

TEST(EisVorbereitung, ScherbenUndAtlas) {
    const VwCV::Kasten box{20, 10, 60, 70};
    const VwVorbereitung v = eisSzene(100, 90, box);
    const E::Zusatz z = E::planen(v);
    // 60 x 70 / 900 < 30 seeds, plus up to 15 near the impact.
    ASSERT_GE(z.scherben.size(), 20u);
    ASSERT_LE(z.scherben.size(), 45u);
    EXPECT_EQ(z.scherben[0].atlas, (std::array<int, 2>{1, 1}));
    const float boden = float(std::min(90 - 3, v.bodenPx - 2));
    int pixel = 0;
    for (const auto& s : z.scherben) {
        const int w = s.box[2] - s.box[0], hb = s.box[3] - s.box[1];
        EXPECT_GE(s.box[0], box.x);
        EXPECT_LE(s.box[2], box.x + box.b);
        EXPECT_FLOAT_EQ(s.ruhe, boden - 0.3f * std::max(w, hb));
        EXPECT_GE(s.phase, 0.0f);
        EXPECT_LE(s.phase, 6.2832f);
        // The frame of each patch is empty; inside, alpha is 0 or 1.
        for (int u = 0; u < w + 2; ++u) {
            EXPECT_EQ(z.atlasA.at(s.atlas[0] + u, s.atlas[1], 3), 0.0f);
            EXPECT_EQ(z.atlasA.at(s.atlas[0] + u, s.atlas[1] + hb + 1, 3), 0.0f);
        }
        for (int vv = 0; vv < hb + 2; ++vv)
            for (int u = 0; u < w + 2; ++u) {
                const float a = z.atlasA.at(s.atlas[0] + u, s.atlas[1] + vv, 3);
                ASSERT_TRUE(a == 0.0f || a == 1.0f);
                pixel += a == 1.0f;
            }
        EXPECT_LE(std::abs(s.dreh), 4.5f * 6);
    }
    // Shards cover the person except labels of fewer than six pixels.
    EXPECT_GT(pixel, int(0.97 * 60 * 70));
    EXPECT_LE(pixel, 60 * 70);
    // Dust: clamp(60 * 70 / 60, 200, 1500) = 200 particles on crack pixels.
    ASSERT_EQ(z.staub0.size(), 200u);
    ASSERT_EQ(z.staub1.size(), 200u);
    for (size_t k = 0; k < z.staub0.size(); ++k) {
        const int x = int(z.staub0[k][0]), y = int(z.staub0[k][1]);
        EXPECT_GT(z.t4.at(x, y, 0), 0.0f);
        EXPECT_GE(z.staub1[k][0], 0.5f);
        EXPECT_LE(z.staub1[k][0], 1.4f);
        EXPECT_GE(z.staub1[k][1], 0.4f);
        EXPECT_LE(z.staub1[k][1], 1.0f);
    }
}

TEST(EisVorbereitung, AtlasPacken) {
    // The first patch sits at (1, 1); a shard 30 wide with the cursor at 1000 starts a new row.
    const E::Packung p = E::packen({{996, 10}, {30, 5}, {20, 20}});
    ASSERT_EQ(p.orte.size(), 3u);
    EXPECT_EQ(p.orte[0], (std::array<int, 2>{1, 1}));
    EXPECT_EQ(p.orte[1], (std::array<int, 2>{1, 15}));
    EXPECT_EQ(p.orte[2], (std::array<int, 2>{35, 15}));
    EXPECT_EQ(p.hoehe, 14 + 24);
    // A shard that ends exactly at column 1024 stays in the row (1000 + 24 < 1025).
    const E::Packung q = E::packen({{996, 3}, {20, 3}});
    EXPECT_EQ(q.orte[1], (std::array<int, 2>{1001, 1}));
    EXPECT_EQ(q.hoehe, 7);
    EXPECT_EQ(E::packen({}).hoehe, 1);
}

TEST(EisVorbereitung, RauschenUndLinie) {
    VwZufall z(E::kSaatZustand);
    const VwFeld r = E::rauschen(z, 64, 48, 2.0f);
    double summe = 0;
    for (float w : r.d) summe += w;
    EXPECT_NEAR(summe / r.d.size(), 0.0, 0.2);
    EXPECT_NEAR(r.streuung(), 1.0f, 1e-3f);

    VwFeld bild(20, 10, 1);
    E::linie(bild, 2, 5, 15, 5, 1.0f, 0.5f);
    EXPECT_NEAR(bild.at(8, 5), 0.5f, 1e-6f);
    EXPECT_EQ(bild.at(8, 3), 0.0f);
    EXPECT_EQ(bild.at(18, 5), 0.0f);
    // A second stroke over the first is composited with alpha 1.
    E::linie(bild, 8, 0, 8, 9, 1.0f, 0.25f);
    EXPECT_NEAR(bild.at(8, 5), 0.25f, 1e-6f);
}

TEST(EisVorbereitung, VorgemerktesRauschenGleichtDemGezogenen) {
    // Even and odd counts, with and without a value left over from a pair.
    for (const bool rest : {false, true})
        for (const auto& [b, h] : {std::pair{4, 3}, std::pair{5, 3}, std::pair{1, 1}, std::pair{0, 7}}) {
            VwZufall a(E::kSaatZustand), z(E::kSaatZustand);
            if (rest) {
                a.normal();
                z.normal();
            }
            const VwFeld soll = a.normalFeld(b, h);
            const E::Ziehung zg = E::vormerken(z, b, h);
            EXPECT_EQ(zg.ziehen().d, soll.d) << b << "x" << h << " " << rest;
            // The generator goes on as after the drawn field.
            EXPECT_EQ(z.s, a.s);
            EXPECT_EQ(z.vorrat, a.vorrat);
            EXPECT_EQ(z.normal(), a.normal());
            EXPECT_EQ(z.normal(), a.normal());
        }
}
