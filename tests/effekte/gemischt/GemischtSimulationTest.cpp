// The mixed family's sound and simulation members on llvmpipe: Klang-Beben,
// Bio-Wucherung and Sand-Zerfall. The sand is checked by invariants only:
// its grains take ring slots and land through atomic additions, in no fixed order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GemischtHilfen.h"
#include "Goldbild.h"
#include "NativBioWucherung.h"
#include "NativKlangBeben.h"
#include "NativSandZerfall.h"

using gemischt_test::nur;

namespace {

Vier ton(float pegel, float bass = 0, float mitte = 0, float hoehen = 0) { return Vier{pegel, bass, mitte, hoehen}; }

// Pixels farther than `rand` from the ring of the record (inner and outer radius).
template <class F>
void abseitsVomRing(const GmeRecords& r, int b, int h, float rand, F f) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const float d = std::hypot(x - b / 2.0f, y - h / 2.0f);
            if (d < r.ring[3] - rand || d > r.ring[4] + rand) f(x, y);
        }
}

// Bio-Wucherung's (u, v) state, two floats per cell.
std::vector<float> bioZustand(const NativBioWucherung& bio) {
    const Textur* t = bio.zustand();
    if (!t) return {};
    std::vector<float> w(static_cast<size_t>(t->breite()) * t->hoehe() * 2);
    if (!t->rohAuslesen(w.data(), w.size() * sizeof(float))) return {};
    return w;
}

// Strong edges: a bright disc and a bar on a dark ground.
BGRABild kantenbild(int b, int h) {
    return testbild::grau(b, h, [&](int x, int y) {
        const bool scheibe = std::hypot(x - b / 3.0, y - h / 2.0) < h / 4.0;
        const bool balken = x > 2 * b / 3 && x < 2 * b / 3 + b / 8;
        return scheibe || balken ? 230 : 20;
    });
}

}  // namespace

TEST(GemischtKlangBeben, StilleLaesstDasBildAusserRingUndSchein) {
    Pruefstand p{nur<NativKlangBeben>()};
    auto* kb = dynamic_cast<NativKlangBeben*>(p.nativ.effekt("Klang-Beben"));
    const BGRABild ein = testbild::verlauf(64, 48);
    for (int i = 0; i < 3; ++i) {
        const BGRABild aus = p.rendern(ein, {"Klang-Beben"}, 0.1 * i, 1.0f, {}, ton(0));
        ASSERT_EQ(aus.breite, 64);
        int gleich = 0;
        // The glow reaches 15 pixels beyond the line.
        abseitsVomRing(kb->records(), 64, 48, 20.0f, [&](int x, int y) {
            ++gleich;
            for (int k = 0; k < 3; ++k) ASSERT_EQ(aus.pixel(x, y)[k], ein.pixel(x, y)[k]) << x << "," << y;
        });
        EXPECT_GT(gleich, 200);
        // On the line the ring's colour is added.
        const int x0 = static_cast<int>(kb->records().ring[5]);
        const int y0 = static_cast<int>(kb->records().ring[6]);
        int heller = 0;
        for (int k = 0; k < 3; ++k) heller += aus.pixel(x0, y0)[k] - ein.pixel(x0, y0)[k];
        EXPECT_GT(heller, 100);
        if (i == 2) {
            EXPECT_TRUE(goldbild::gleich(aus, "gemischt/klang-beben-stille", p.gpu.beschreibung()));
        }
    }
}

TEST(GemischtKlangBeben, LauterEinsatzBlitztHoechstensEinViertel) {
    Pruefstand p{nur<NativKlangBeben>()};
    auto* kb = dynamic_cast<NativKlangBeben*>(p.nativ.effekt("Klang-Beben"));
    kb->zufall().saat(12);
    const BGRABild dunkel = testbild::flach(64, 48, 20, 20, 20);
    // The video deck hands over 2.5 x the track level: an onset with shards
    // and a flash that adds 64 levels, not a white frame.
    const BGRABild aus = p.rendern(dunkel, {"Klang-Beben"}, 0.1, 1.0f, {}, ton(2.5f));
    EXPECT_EQ(kb->zustand().splitter, 1.0f);
    EXPECT_EQ(kb->records().fertig[1], 0.25f);
    // Away from the ring: black gaps between the flying shards, the shards'
    // own 20 and their soft edges, all lifted by 64.
    int luecken = 0;
    int scherben = 0;
    abseitsVomRing(kb->records(), 64, 48, 20.0f, [&](int x, int y) {
        const uint8_t v = aus.pixel(x, y)[1];
        ASSERT_GE(v, 64) << x << "," << y;
        ASSERT_LE(v, 84) << x << "," << y;
        luecken += v == 64;
        scherben += v == 84;
    });
    EXPECT_GT(scherben, 20);
    EXPECT_GT(luecken, 20);
    EXPECT_TRUE(goldbild::gleich(p.rendern(testbild::verlauf(64, 48), {"Klang-Beben"}, 0.2, 1.0f, {}, ton(0)),
                                 "gemischt/klang-beben-scherben", p.gpu.beschreibung()));
}

TEST(GemischtKlangBeben, RingUndScheinWieMitAllenStrecken) {
    // On black the quake and the split stay black: the output is the ring
    // and its glow alone. The reference draws the ring against all 64
    // segments and blurs it on the CPU (8-bit between the passes).
    Pruefstand p{nur<NativKlangBeben>()};
    auto* kb = dynamic_cast<NativKlangBeben*>(p.nativ.effekt("Klang-Beben"));
    const int b = 64;
    const int h = 48;
    const BGRABild schwarz = testbild::flach(b, h, 0, 0, 0);
    const auto spiegel = [](int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); };
    const auto gauss = [&](const std::vector<float>& von, bool waagrecht) {
        std::vector<float> nach(von.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x)
                for (int c = 0; c < 3; ++c) {
                    double summe = 0.0;
                    double gewichte = 0.0;
                    for (int i = -15; i <= 15; ++i) {
                        const double w = std::exp(-i * i / 50.0);
                        const int qx = waagrecht ? spiegel(x + i, b) : x;
                        const int qy = waagrecht ? y : spiegel(y + i, h);
                        summe += w * von[static_cast<size_t>((qy * b + qx) * 3 + c)];
                        gewichte += w;
                    }
                    nach[static_cast<size_t>((y * b + x) * 3 + c)] = static_cast<float>(std::round(summe / gewichte));
                }
        return nach;
    };
    for (int bild = 0; bild < 3; ++bild) {
        const BGRABild aus = p.rendern(schwarz, {"Klang-Beben"}, 0.1 * bild, 1.0f, {}, ton(0, 1.2f, 0.3f, 0.8f));
        ASSERT_EQ(aus.breite, b);
        const auto& r = kb->records().ring;
        std::vector<float> ring(static_cast<size_t>(b * h * 3), 0.0f);
        int linie = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                const double d = std::hypot(x - b / 2.0, y - h / 2.0);
                if (d < r[3] - 4.0 || d > r[4] + 4.0) continue;
                double best = 1e30;
                for (int i = 0; i < 64; ++i) {
                    const int j = (i + 1) % 64;
                    const double ax = r[static_cast<size_t>(5 + 2 * i)], ay = r[static_cast<size_t>(6 + 2 * i)];
                    const double sx = r[static_cast<size_t>(5 + 2 * j)] - ax, sy = r[static_cast<size_t>(6 + 2 * j)] - ay;
                    const double t = std::clamp(((x - ax) * sx + (y - ay) * sy) / std::max(sx * sx + sy * sy, 1e-6), 0.0, 1.0);
                    best = std::min(best, std::hypot(x - ax - sx * t, y - ay - sy * t));
                }
                const double deckung = std::clamp(2.0 - best, 0.0, 1.0);
                linie += deckung > 0.0;
                for (int c = 0; c < 3; ++c)
                    ring[static_cast<size_t>((y * b + x) * 3 + c)] = static_cast<float>(std::round(r[static_cast<size_t>(c)] * deckung));
            }
        EXPECT_GT(linie, 100);
        const auto schein = gauss(gauss(ring, true), false);
        int groesste = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = static_cast<size_t>((y * b + x) * 3 + c);
                    const int soll = static_cast<int>(std::min(255.0f, ring[i] + schein[i]));
                    // Output bytes are B, G, R; the reference R, G, B.
                    groesste = std::max(groesste, std::abs(aus.pixel(x, y)[2 - c] - soll));
                }
        // Float against double at the line's soft edge: a level or two.
        EXPECT_LE(groesste, 3) << bild;
    }
}

TEST(GemischtKlangBeben, HoehenTeilenDieFarben) {
    Pruefstand p{nur<NativKlangBeben>()};
    auto* kb = dynamic_cast<NativKlangBeben*>(p.nativ.effekt("Klang-Beben"));
    const BGRABild ein = testbild::verlauf(64, 48);
    // 0.5 takes red from 7 pixels to the left and blue from 7 to the right, clamped.
    const BGRABild aus = p.rendern(ein, {"Klang-Beben"}, 0.1, 1.0f, {}, ton(0, 0, 0, 0.5f));
    EXPECT_EQ(kb->records().beben[6], 7.0f);
    abseitsVomRing(kb->records(), 64, 48, 20.0f, [&](int x, int y) {
        EXPECT_EQ(aus.pixel(x, y)[2], ein.pixel(std::max(x - 7, 0), y)[2]) << x << "," << y;
        EXPECT_EQ(aus.pixel(x, y)[1], ein.pixel(x, y)[1]) << x << "," << y;
        EXPECT_EQ(aus.pixel(x, y)[0], ein.pixel(std::min(x + 7, 63), y)[0]) << x << "," << y;
    });
}

TEST(GemischtBioWucherung, FlachesBildBleibtUnveraendert) {
    Pruefstand p{nur<NativBioWucherung>()};
    const BGRABild grau = testbild::flach(100, 100, 128, 128, 128);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.rendern(grau, {"Bio-Wucherung"}, 0.1 * i), grau) << i;
    auto* bio = dynamic_cast<NativBioWucherung*>(p.nativ.effekt("Bio-Wucherung"));
    const auto z = bioZustand(*bio);
    ASSERT_EQ(z.size(), 32u * 32u * 2u);
    for (size_t i = 0; i < z.size(); i += 2) {
        ASSERT_EQ(z[i], 1.0f);
        ASSERT_EQ(z[i + 1], 0.0f);
    }
}

TEST(GemischtBioWucherung, WaechstAnKantenUndBeginntBeiNeuemGitterNeu) {
    Pruefstand p{nur<NativBioWucherung>()};
    auto* bio = dynamic_cast<NativBioWucherung*>(p.nativ.effekt("Bio-Wucherung"));
    const BGRABild ein = kantenbild(64, 48);
    BGRABild aus;
    for (int i = 0; i < 20; ++i) aus = p.rendern(ein, {"Bio-Wucherung"}, 0.1 * i);
    const auto z = bioZustand(*bio);
    ASSERT_EQ(z.size(), 32u * 32u * 2u);
    float hoechstesV = 0.0f;
    for (size_t i = 0; i < z.size(); i += 2) {
        ASSERT_GE(z[i], 0.0f);
        ASSERT_LE(z[i], 1.0f);
        ASSERT_GE(z[i + 1], 0.0f);
        ASSERT_LE(z[i + 1], 1.0f);
        hoechstesV = std::max(hoechstesV, z[i + 1]);
    }
    EXPECT_GT(hoechstesV, 0.1f);
    EXPECT_GT(testbild::maxAbweichung(aus, ein), 30);
    EXPECT_TRUE(goldbild::gleich(aus, "gemischt/bio-wucherung", p.gpu.beschreibung()));

    // The same frames give the same picture.
    Pruefstand q{nur<NativBioWucherung>()};
    BGRABild zweit;
    for (int i = 0; i < 20; ++i) zweit = q.rendern(ein, {"Bio-Wucherung"}, 0.1 * i);
    EXPECT_EQ(zweit, aus);

    // A new grid size starts again from u = 1, v = 0: after one frame on a
    // flat picture nothing grows anywhere.
    p.rendern(testbild::flach(160, 128, 90, 90, 90), {"Bio-Wucherung"}, 3.0);
    const auto neu = bioZustand(*bio);
    ASSERT_EQ(neu.size(), 40u * 32u * 2u);
    EXPECT_TRUE(std::all_of(neu.begin(), neu.end(), [&](float v) { return v == 0.0f || v == 1.0f; }));
}

TEST(GemischtSandZerfall, ZaehlerUndDueneInIhrenGrenzen) {
    Pruefstand p{nur<NativSandZerfall>()};
    auto* sand = dynamic_cast<NativSandZerfall*>(p.nativ.effekt("Sand-Zerfall"));
    const int b = 64;
    const int h = 48;
    // A still flat picture: the first frame loosens only at the base rate.
    const BGRABild flach = testbild::flach(b, h, 40, 120, 200);
    BGRABild aus = p.rendern(flach, {"Sand-Zerfall"}, 0.0);
    std::vector<uint32_t> zaehler(4);
    ASSERT_TRUE(sand->zaehler()->lesen(zaehler.data(), 16));
    EXPECT_LT(zaehler[0], 20u);
    EXPECT_EQ(zaehler[1], 0u);
    // Where nothing was taken and nothing flies the picture is unchanged.
    int gleich = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) gleich += aus.pixel(x, y)[0] == 40 && aus.pixel(x, y)[1] == 120;
    EXPECT_GT(gleich, b * h * 9 / 10);

    // Motion everywhere: every sample loosens, at most 2500 grains a frame.
    struct Teil {
        float x, y, vx, vy, r, g, bl, lebt;
    };
    std::vector<Teil> teile(NativSandZerfall::kRing);
    std::vector<float> duene(b);
    std::vector<float> farben(4 * b);
    uint32_t kopf = zaehler[0];
    for (int n = 1; n <= 30; ++n) {
        const uint8_t v = n % 2 ? 230 : 20;
        aus = p.rendern(testbild::flach(b, h, v, v, v), {"Sand-Zerfall"}, 0.1 * n);
        ASSERT_TRUE(sand->zaehler()->lesen(zaehler.data(), 16));
        EXPECT_EQ(zaehler[0], (kopf + 2500u) % 60000u) << n;
        EXPECT_EQ(zaehler[1], 0u);
        kopf = zaehler[0];
        ASSERT_TRUE(sand->duene()->lesen(duene.data(), duene.size() * sizeof(float)));
        for (float d : duene) {
            ASSERT_GE(d, 0.0f);
            ASSERT_LE(d, 0.45f * h + 1e-4f);
        }
    }
    ASSERT_TRUE(sand->teile()->lesen(teile.data(), teile.size() * sizeof(Teil)));
    size_t lebend = 0;
    for (const Teil& t : teile) {
        if (t.lebt < 0.5f) continue;
        ++lebend;
        ASSERT_TRUE(t.r == 20.0f || t.r == 230.0f) << t.r;
        ASSERT_GE(t.x, 0.0f);
        ASSERT_LE(t.x, static_cast<float>(b));
        ASSERT_LT(t.y, static_cast<float>(h));
    }
    EXPECT_GT(lebend, 0u);
    EXPECT_LE(lebend, 30u * 2500u);
    // The dunes have risen and taken the grains' colours.
    ASSERT_TRUE(sand->dueneFarbe()->lesen(farben.data(), farben.size() * sizeof(float)));
    EXPECT_GT(*std::max_element(duene.begin(), duene.end()), 5.0f);
    for (int c = 0; c < b; ++c) {
        EXPECT_GE(farben[4 * c], 0.0f);
        EXPECT_LE(farben[4 * c], 230.0f);
    }
    // The dune shows at the bottom in its column's colour.
    const int spalte = static_cast<int>(std::max_element(duene.begin(), duene.end()) - duene.begin());
    EXPECT_EQ(aus.pixel(spalte, h - 1)[2], static_cast<uint8_t>(std::floor(farben[4 * spalte] * (1.3f - 0.5f * std::clamp(0.6f + 0.4f * (h - 1 - std::trunc(h - duene[spalte])) / 40.0f, 0.6f, 1.0f)))));
}

TEST(GemischtSandZerfall, LoecherVerdunkelnMitIhremWeichzeichner) {
    // Motion everywhere for two frames leaves many holes, also at the edges.
    Pruefstand p{nur<NativSandZerfall>()};
    auto* sand = dynamic_cast<NativSandZerfall*>(p.nativ.effekt("Sand-Zerfall"));
    const int b = 160;
    const int h = 120;
    BGRABild ein;
    BGRABild aus;
    for (int n = 0; n < 3; ++n) {
        ein = testbild::flach(b, h, n % 2 ? 140 : 200, n % 2 ? 150 : 210, n % 2 ? 160 : 220);
        aus = p.rendern(ein, {"Sand-Zerfall"}, 0.1 * n);
    }
    std::vector<float> loch(static_cast<size_t>(b) * h);
    ASSERT_TRUE(sand->gefressen()->rohAuslesen(loch.data(), loch.size() * sizeof(float)));
    std::vector<float> duene(b);
    ASSERT_TRUE(sand->duene()->lesen(duene.data(), duene.size() * sizeof(float)));
    std::vector<float> teile(static_cast<size_t>(NativSandZerfall::kRing) * 8);
    ASSERT_TRUE(sand->teile()->lesen(teile.data(), teile.size() * sizeof(float)));
    // Where a flying grain is drawn the picture shows the grain.
    std::vector<bool> korn(static_cast<size_t>(b) * h, false);
    for (size_t i = 0; i < teile.size(); i += 8) {
        const float y = std::trunc(teile[i + 1]);
        if (teile[i + 7] < 0.5f || y < 0.0f || y >= h) continue;
        const int x = std::clamp(static_cast<int>(std::trunc(teile[i])), 0, b - 1);
        korn[static_cast<size_t>(y) * b + x] = true;
    }
    const auto spiegel = [](int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); };
    const float binom[5] = {1, 4, 6, 4, 1};
    int geprueft = 0;
    int dunkler = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            if (korn[static_cast<size_t>(y) * b + x] || y >= std::trunc(h - duene[x])) continue;
            float summe = 0.0f;
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i)
                    summe += binom[i] * binom[j] *
                             loch[static_cast<size_t>(spiegel(y + j - 2, h)) * b + spiegel(x + i - 2, b)];
            const float f = std::clamp(1.0f - 1.6f * (summe / 256.0f), 0.05f, 1.0f);
            for (int c = 0; c < 3; ++c) {
                const int soll = static_cast<int>(std::floor(std::clamp(ein.pixel(x, y)[c] * f, 0.0f, 255.0f)));
                ASSERT_NEAR(aus.pixel(x, y)[c], soll, 1) << x << "," << y << " channel " << c;
            }
            ++geprueft;
            dunkler += f < 0.9f;
        }
    EXPECT_GT(geprueft, b * h / 3);
    EXPECT_GT(dunkler, geprueft / 10);
}
