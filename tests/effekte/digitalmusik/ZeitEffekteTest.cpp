// Beat stutter, motion trail and oscilloscope on llvmpipe: frames replayed
// in loop order, the trail unclamped, the scope's screen against a CPU copy
// of its kernel, order-independent beam sums.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DigitalMusikHilfen.h"
#include "DmBeatStotterer.h"
#include "DmBewegungsspur.h"
#include "DmOszilloskop.h"
#include "Goldbild.h"

namespace {

using namespace dmtest;

constexpr double kZeitEffekteTestBild = 1.0 / 30.0;

TEST(DmBeatStottererBild, SchleifeDerErstenZweiBilderDannLive) {
    const std::string n = "Beat-Stotterer";
    Pruefstand p{nurEffekte<DmBeatStotterer>()};
    const BGRABild a = testbild::flach(16, 12, 20, 30, 40), b = testbild::flach(16, 12, 60, 50, 10);
    const BGRABild neu = testbild::flach(16, 12, 200, 0, 100);
    EXPECT_EQ(p.rendern(a, {n}, 1.0, 1.0f, {}, ton(0.0f)), a);
    EXPECT_EQ(p.rendern(b, {n}, 1.0 + kZeitEffekteTestBild, 1.0f, {}, ton(0.0f)), b);
    // The beat on the third frame loops the first two, four times; each
    // repetition opens with a flash of 0.35 x envelope, then 0.4 of that.
    DmBeatStotterer* s = effektVon<DmBeatStotterer>(p, n);
    for (int i = 0; i < 8; ++i) {
        const BGRABild aus = p.rendern(neu, {n}, 1.0 + (2 + i) * kZeitEffekteTestBild, 1.0f, {}, ton(i == 0 ? 1.0f : 0.0f));
        const BGRABild& quelle = i % 2 == 0 ? a : b;
        const double blitz = 0.35 * (i % 2 == 0 ? 1.0 : 0.4) * s->takt.huelle;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(aus.pixel(8, 6)[k], std::min(255.0, quelle.pixel(8, 6)[k] + 255.0 * blitz), 1.01) << i << " " << k;
    }
    // Played out: the live picture returns; the loop's frames were not recorded.
    EXPECT_EQ(p.rendern(neu, {n}, 1.0 + 10 * kZeitEffekteTestBild, 1.0f, {}, ton(0.0f)), neu);
    EXPECT_EQ(s->gefuellt, 3);

    // A size change rebuilds the ring and ends a running loop; the frame passes.
    p.rendern(neu, {n}, 1.0 + 11 * kZeitEffekteTestBild, 1.0f, {}, ton(1.0f));
    ASSERT_FALSE(s->schleife.empty());
    const BGRABild klein = testbild::flach(8, 6, 1, 2, 3);
    EXPECT_EQ(p.rendern(klein, {n}, 1.0 + 12 * kZeitEffekteTestBild, 1.0f, {}, ton(0.0f)), klein);
    EXPECT_TRUE(s->schleife.empty());
    EXPECT_EQ(s->ring.front().breite(), 8);

    // Golden: a replayed frame of a scene, split red and blue.
    p.rendern(szene(64, 48, 0.3), {n}, 3.0, 1.0f, {}, ton(0.0f));
    p.rendern(szene(64, 48, 0.5), {n}, 3.0 + kZeitEffekteTestBild, 1.0f, {}, ton(0.0f));
    const BGRABild gold = p.rendern(szene(64, 48, 0.7), {n}, 3.0 + 2 * kZeitEffekteTestBild, 1.0f, {}, ton(1.0f));
    EXPECT_TRUE(goldbild::gleich(gold, "digitalmusik/stotterer", p.gpu.beschreibung()));
}

// The four channels of every texel of a 16-bit float texture.
std::vector<float> texel(const Textur& t) {
    std::vector<float> v(static_cast<size_t>(t.breite()) * t.hoehe() * 4);
    EXPECT_TRUE(t.rohAuslesen(v.data(), v.size() * sizeof(float)));
    return v;
}

TEST(DmBewegungsspurBild, ErstesBildRuhigBewegungHinterlaesstUngeklemmteSpur) {
    const std::string n = "Bewegungsspur";
    Pruefstand p{nurEffekte<DmBewegungsspur>()};
    DmBewegungsspur* s = effektVon<DmBewegungsspur>(p, n);
    const BGRABild ruhig = szene(48, 32, 0.3);
    EXPECT_LE(testbild::maxAbweichung(p.rendern(ruhig, {n}, 1.0, 1.0f, {}, ton(1.0f)), ruhig), 1);  // no motion yet
    for (int i = 1; i < 4; ++i)
        EXPECT_LE(testbild::maxAbweichung(p.rendern(ruhig, {n}, 1.0 + i * kZeitEffekteTestBild, 1.0f, {}, ton(1.0f)), ruhig), 1) << i;

    // The disc moves with full bass: the deposit exceeds 1 and is stored unclamped.
    BGRABild aus;
    for (int i = 4; i < 8; ++i) aus = p.rendern(szene(48, 32, 0.3 + 0.06 * (i - 3)), {n}, 1.0 + i * kZeitEffekteTestBild, 1.0f, {}, ton(1.0f));
    const auto spur = texel(s->spur[static_cast<size_t>(s->seite)]);
    float groesste = 0.0f;
    for (size_t i = 0; i < spur.size(); i += 4) groesste = std::max({groesste, spur[i], spur[i + 1], spur[i + 2]});
    const float gewinn = 0.6f * s->takt.huelle + 0.9f * s->takt.glatt + 0.55f;
    EXPECT_GT(groesste, 1.05f);
    EXPECT_LE(groesste, 2.05f);
    EXPECT_GT(groesste, 0.9f * std::min(gewinn, 2.05f) * 0.8f);
    EXPECT_GT(testbild::maxAbweichung(aus, szene(48, 32, 0.54)), 60);
    EXPECT_TRUE(goldbild::gleich(aus, "digitalmusik/spur", p.gpu.beschreibung()));

    // Time standing still: the trail does not fade.
    const auto vorher = texel(s->spur[static_cast<size_t>(s->seite)]);
    p.rendern(szene(48, 32, 0.54), {n}, 1.0 + 7 * kZeitEffekteTestBild, 1.0f, {}, ton(0.0f));
    const auto danach = texel(s->spur[static_cast<size_t>(s->seite)]);
    for (size_t i = 0; i < vorher.size(); i += 4) ASSERT_GE(danach[i], vorher[i] - 1e-3f) << i;

    // aktivieren (a gap in time) clears the trail: the plain picture again.
    EXPECT_LE(testbild::maxAbweichung(p.rendern(ruhig, {n}, 4.0, 1.0f, {}, ton(1.0f)), ruhig), 1);
}

// The screen without a trace on the CPU ("Mitte", green).
BGRABild schirmSoll(const BGRABild& ein) {
    const int W = ein.breite, H = ein.hoehe;
    const auto f = DmOszilloskop::flaeche(0, W, H);
    const double farbe[3] = {0.35, 1.0, 0.45};
    const auto glatt = [](double a, double b, double x) {
        const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
        return t * t * (3 - 2 * t);
    };
    BGRABild b = ein;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double lx = (x + 0.5 - f.x) / f.b, ly = (y + 0.5 - f.y) / f.h;
            if (lx < 0 || lx > 1 || ly < 0 || ly > 1) continue;
            const auto rz = [&](double l, int s) { return std::abs(l * 8 + 0.5 - std::floor(l * 8 + 0.5) - 0.5) * s / 8.0; };
            const double raster = 1 - glatt(0, 1.2, std::min(rz(lx, f.b), rz(ly, f.h)));
            const double kreuz = 1 - glatt(0, 1.5, std::min(std::abs(lx - 0.5) * f.b, std::abs(ly - 0.5) * f.h));
            const double rand = 1 - glatt(0, 2, std::min(std::min(lx, 1 - lx) * f.b, std::min(ly, 1 - ly) * f.h));
            for (int k = 0; k < 3; ++k) {
                const double c = kanal(ein, x, y, 2 - k) * 0.3 + farbe[k] * (0.10 * raster + 0.12 * kreuz + 0.35 * rand);
                b.pixel(x, y)[2 - k] = static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
            }
        }
    return b;
}

TEST(DmOszilloskopBild, SchirmOhneSpurUndStrahlUnabhaengigVonDerReihenfolge) {
    const std::string n = "Oszilloskop";
    Pruefstand p{nurEffekte<DmOszilloskop>()};
    DmOszilloskop* o = effektVon<DmOszilloskop>(p, n);
    // 96 x 64, "Mitte": a 46 x 46 screen at (25, 9). No samples: no trace.
    const BGRABild ein = szene(96, 64);
    const BGRABild aus = p.rendern(ein, {n}, 1.0);
    EXPECT_EQ(o->flaecheGemacht, (DmOszilloskop::Flaeche{25, 9, 46, 46}));
    EXPECT_EQ(o->phosphor.front().breite(), 46);
    EXPECT_LE(testbild::maxAbweichung(aus, schirmSoll(ein)), 1);
    for (int y = 0; y < 64; ++y)
        for (int x : {0, 24, 71, 95}) EXPECT_EQ(aus.pixel(x, y)[1], ein.pixel(x, y)[1]) << x << "," << y;

    // A Lissajous figure: the same picture after a restart, whatever order the splats ran in.
    TonDetails t;
    for (int i = 0; i < 600; ++i) {
        t.links.push_back(0.6f * std::sin(i * 0.05f));
        t.rechts.push_back(0.6f * std::sin(i * 0.075f + 0.3f));
    }
    p.nativ.tonDetailsSetzen(t);
    const BGRABild spur = p.rendern(ein, {n}, 2.0);
    EXPECT_GT(testbild::maxAbweichung(spur, aus), 100);
    EXPECT_EQ(p.rendern(ein, {n}, 0.5), spur);  // time back: aktivieren, the same first frame
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 3.0), "digitalmusik/oszilloskop", p.gpu.beschreibung()));

    // The phosphor saturates at 8: a beam held on one spot glows near white.
    TonDetails punkt;
    punkt.links.assign(1024, 0.0f);
    punkt.rechts.assign(1024, 0.0f);
    p.nativ.tonDetailsSetzen(punkt);
    BGRABild hell;
    for (int i = 0; i < 3; ++i) hell = p.rendern(testbild::flach(96, 64, 0, 0, 0), {n}, 5.0 + i * kZeitEffekteTestBild);
    std::vector<float> ph(46 * 46);
    ASSERT_TRUE(o->phosphor[static_cast<size_t>(o->seite)].rohAuslesen(ph.data(), ph.size() * sizeof(float)));
    EXPECT_FLOAT_EQ(*std::max_element(ph.begin(), ph.end()), 8.0f);
    EXPECT_GT(hell.pixel(47, 31)[0], 200);  // blue of a green phosphor: the white-hot core

    // "Vollbild": the whole frame, the picture dimmed to 0.55.
    p.nativ.tonDetailsSetzen({});
    p.nativ.option(n, "lage", "Vollbild");
    const BGRABild voll = p.rendern(testbild::flach(40, 30, 200, 200, 200), {n}, 5.2);
    EXPECT_NEAR(voll.pixel(12, 9)[2], 200 * 0.55, 1.01);  // inside a grid cell, away from cross and rim
    EXPECT_EQ(o->flaecheGemacht, (DmOszilloskop::Flaeche{0, 0, 40, 30}));
}

}  // namespace
