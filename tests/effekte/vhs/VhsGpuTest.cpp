// The VHS family on the GPU: the head's helpers, the signal model and each
// effect's kernels against the CPU version (±1 level), the area resize
// against OpenCV, determinism, the stage switch and size changes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "EffektSchritt.h"
#include "GpuTestHilfen.h"
#include "KopfLabor.h"
#include "NativVHSFarbbluten.h"
#include "NativVHSKopierkassette.h"
#include "NativVHSTrackingRiss.h"
#include "VhsReferenz.h"
#include "vhs_shader.h"

namespace {

using vhs_ref::Bild;
using vhs_ref::F3;

// The laboratory with the family's head in front; `ersatz` stands in for
// the input where a kernel reads a display layer.
class Labor : public effekt_test::KopfLabor {
public:
    Labor(const std::string& funktion, int breite, int hoehe)
        : effekt_test::KopfLabor(shader::vhs::nvhsKopf, "nvhsPruefung", funktion, breite, hoehe) {}
};

// A null texture becomes an empty picture, so a missing texture shows up as a failed comparison
// and not as a crash.
Bild vhsGpuTestLesen(const Textur* t) { return t ? Bild(t->auslesen()) : Bild(); }
// A null texture counts as a distance of 1048576, far above the 255 two 8-bit pictures can differ
// by, so the EXPECT_LE(..., 1) checks fail instead of dereferencing it.
int abstand(const Bild& a, const Textur* t) { return t ? vhs_ref::abstand(a, t->auslesen()) : 1 << 20; }

// The signal model's three textures after a frame, and its records.
struct SignalStand {
    Bild klein, chroma, tief;
};
// The entries are looked up with at(), which throws if the effect has not yet rendered a frame
// with its signal model. Call this only after such a frame.
SignalStand signalLesen(NativVHSSignal& s) {
    return {vhsGpuTestLesen(&s.speicher.t.at("klein")), vhsGpuTestLesen(&s.speicher.t.at("chroma")), vhsGpuTestLesen(&s.speicher.t.at("tief"))};
}

// Checks the signal model of effect `e` after a frame at `tick` on `bild`.
void signalPruefen(NativVHSEffekt& e, const BGRABild& bild, float wear) {
    // Each step of the model is recomputed from the GPU's own result of the step before, not from
    // the reference's. A rounding difference of one level in klein therefore cannot add up through
    // chroma into tief, and the tolerance stays at 1 throughout.
    const SignalStand g = signalLesen(e.signal);
    const auto [w, h] = NativVHS::bandGroesse(bild.breite, bild.hoehe);
    // The last argument of flaeche is true where an RGB source becomes a YCrCb plane, and false
    // where the source already has the colour space of the target, as for chroma below.
    EXPECT_LE(vhs_ref::abstand(vhs_ref::flaeche(Bild(bild), w, h, true), e.signal.speicher.t.at("klein").auslesen()), 1);
    const auto [cw, ch] = NativVHSSignal::chromaGroesse(w, h);
    EXPECT_LE(abstand(vhs_ref::flaeche(g.klein, cw, ch, false), &e.signal.speicher.t.at("chroma")), 1);
    // The frame advances the tick before it draws, so the tick read after rendering is the one the
    // frame used. The wear must be the one the effect itself uses: the tests pass 1.15 for
    // Tracking-Riss, 0.9 for Farbbluten and 1.8 for Kopierkassette.
    const auto p = NativVHSSignal::saetze(e.tick, wear, e.signal.saat, h);
    EXPECT_LE(abstand(vhs_ref::signal(g.klein, g.chroma, p[0], p[1]), &e.signal.speicher.t.at("tief")), 1);
}

}  // namespace

TEST(VhsKopf, RundungRaenderHashes) {
    // The 256 pixels number i from 0 to 255. That makes v run from -20 to 107.5 in half steps, so
    // negative values and rounding ties both occur, and the index i - 40 runs from -40 to 215,
    // many reflections beyond a length of 5. The two reflected indices lie in 0...4 and share one
    // channel as units and tens: 3 and 4 give 43.
    Labor lab(R"(
vec4 pruefung(ivec2 p) {
    int i = p.x + 16 * p.y;
    float v = float(i) * 0.5 - 20.0;
    return vec4(nvhs_u8(v), float(nvhs_r101(i - 40, 5)) + 10.0 * float(nvhs_refl(i - 40, 5)),
                nvhs_ganz(-3, 3, uint(i), 2u, 3u, 4u), nvhs_gleich(uint(i), 9u, 8u, 7u));
})",
              16, 16);
    const auto w = lab.rechnen(testbild::flach(16, 16, 0, 0, 0));
    ASSERT_EQ(w.size(), 16u * 16 * 4);
    // Collects the distinct draws, to show that both ends of the range -3...3 are reached and
    // nothing lies outside it.
    std::set<int> ganze;
    for (int i = 0; i < 256; ++i) {
        const float v = i * 0.5f - 20.0f;
        // The comparisons are exact, without the one level of tolerance the picture tests allow:
        // these helpers return whole numbers or hash values that must agree bit for bit.
        EXPECT_EQ(w[4 * i], vhs_ref::u8(v)) << i;
        EXPECT_EQ(w[4 * i + 1], vhs_ref::r101(i - 40, 5) + 10 * vhs_ref::refl(i - 40, 5)) << i;
        EXPECT_EQ(w[4 * i + 2], vhs_ref::ganz(-3, 3, i, 2, 3, 4)) << i;
        EXPECT_EQ(w[4 * i + 3], vhs_ref::gleich(i, 9, 8, 7)) << i;
        ganze.insert(int(w[4 * i + 2]));
    }
    EXPECT_EQ(ganze, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
    // The design's cases: rint half to even, saturation, both reflections.
    EXPECT_EQ(vhs_ref::u8(2.5f), 2.0f);
    EXPECT_EQ(w[4 * 45], 2.0f);  // 45 x 0.5 - 20 = 2.5
    EXPECT_EQ(w[4 * 47], 4.0f);  // 3.5
    EXPECT_EQ(w[4 * 38], 0.0f);  // -1
    EXPECT_EQ(w[4 * 39 + 1], 1.0f + 10.0f * 0.0f);  // (-1, 5): 1 and 0
    EXPECT_EQ(w[4 * 45 + 1], 3.0f + 10.0f * 4.0f);  // (5, 5): 3 and 4
}

TEST(VhsKopf, OsdUeberlagerung) {
    // Layer: alpha 0 on the left half, opaque white on the right.
    Labor lab(R"(
vec4 pruefung(ivec2 p) { return vec4(nvhs_osd(vec3(10.0, 100.0, 200.5), eingang, p), 0.0); })",
              4, 1);
    // The texture below is created outside a rendered frame, so the context has to be made current
    // first.
    lab.stand().gpu.aktivieren();
    lab.ersatz = Textur::erzeugen({Texturformat::bgra8, 4, 1});
    // Bytes are in B, G, R, A order with premultiplied colour, while the kernel returns R, G, B.
    // The blue 64 of the last pixel is therefore its first byte here but its third component in w,
    // at index 3 * 4 + 2 = 14.
    const uint8_t px[16] = {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 64, 0, 0, 128};
    ASSERT_TRUE(lab.ersatz.rohHochladen(px));
    const auto w = lab.rechnen(testbild::flach(4, 1, 0, 0, 0));
    ASSERT_EQ(w.size(), 16u);
    EXPECT_EQ(w[0], 10.0f);
    EXPECT_EQ(w[1], 100.0f);
    EXPECT_EQ(w[2], 200.0f);  // rounded half to even
    EXPECT_EQ(w[8], 255.0f);
    EXPECT_EQ(w[10], 255.0f);
    // Half-transparent with blue 64 premultiplied: 200.5 x (1 - 128/255) + 64.
    EXPECT_NEAR(w[14], std::nearbyint(200.5f * (1 - 128 / 255.0f) + 64), 0.0f);
}

TEST(VhsRahmen, PufferLeerIstEinNullsatz) {
    // No effects are needed here, only a GPU context for the buffers.
    Pruefstand p{Effektliste{}};
    p.gpu.aktivieren();
    const Puffer b = vhsPuffer({});
    ASSERT_TRUE(b);
    ASSERT_EQ(b.groesse(), 16u);
    // Filled with ones beforehand, so the zeros checked below must have come from the buffer.
    float f[4] = {1, 1, 1, 1};
    ASSERT_TRUE(b.lesen(f, 16));
    EXPECT_EQ(f[0] + f[1] + f[2] + f[3], 0.0f);
    const Puffer c = vhsPuffer({Vier{1, 2, 3, 4}, Vier{5, 6, 7, 8}});
    // One Vier takes 16 bytes, so two make 32. The empty list above gives the size of a single
    // one.
    ASSERT_EQ(c.groesse(), 32u);
}

TEST(VhsSignal, FlaecheWieOpenCV) {
    // 480 x 40 becomes a 384 x 32 band: area weights of 1.25 pixels.
    Pruefstand p{nurEffekte<NativVHSTrackingRiss>()};
    auto* e = effektVon<NativVHSTrackingRiss>(p, "VHS Tracking-Riss");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 4242;
    const BGRABild bild = testbild::rauschen(480, 40, 7);
    ASSERT_EQ(p.rendern(bild, {"VHS Tracking-Riss"}, 0.0).breite, 480);
    // OpenCV's INTER_AREA of the YCrCb picture (as 8-bit, converted per pixel).
    const Bild ycc = [&] {
        // Converts and rounds pixel by pixel before averaging. Averaging first and rounding once
        // would give slightly different levels.
        Bild b(bild);
        for (auto& c : b.p) c = vhs_ref::u8(vhs_ref::ycc(c));
        return b;
    }();
    // cv::Mat takes rows before columns, whereas cv::Size below takes the width first.
    cv::Mat m(40, 480, CV_8UC3), r;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 480; ++x)
            for (int k = 0; k < 3; ++k) m.at<cv::Vec3b>(y, x)[k] = static_cast<uint8_t>(ycc.at(x, y)[k]);
    cv::resize(m, r, cv::Size(384, 32), 0, 0, cv::INTER_AREA);
    const Bild klein = vhsGpuTestLesen(&e->signal.speicher.t.at("klein"));
    ASSERT_EQ(klein.w, 384);
    ASSERT_EQ(klein.h, 32);
    // The largest difference over all pixels and channels, so a single wrong pixel fails the test.
    int m1 = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 384; ++x)
            for (int k = 0; k < 3; ++k) m1 = std::max(m1, std::abs(int(klein.at(x, y)[k]) - r.at<cv::Vec3b>(y, x)[k]));
    EXPECT_LE(m1, 1);
    signalPruefen(*e, bild, 1.15f);
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}

TEST(VhsSignal, WieReferenzUndGleichBeiGleicherSaat) {
    const BGRABild bild = testbild::verlauf(48, 36);
    std::vector<BGRABild> laeufe[2];
    // Each run builds its own stand and effect, so nothing carries over. Both generators have to
    // be seeded: saat feeds the signal model's noise, and zufall the draws for the tracking plan.
    for (auto& lauf : laeufe) {
        Pruefstand p{nurEffekte<NativVHSTrackingRiss>()};
        auto* e = effektVon<NativVHSTrackingRiss>(p, "VHS Tracking-Riss");
        e->signal.saat = 99;
        e->zufall.seed(3);
        for (int i = 0; i < 3; ++i) {
            lauf.push_back(p.rendern(bild, {"VHS Tracking-Riss"}, i / 30.0));
            signalPruefen(*e, bild, 1.15f);  // ticks 1 (tracking band), 2, 3
        }
    }
    EXPECT_EQ(laeufe[0], laeufe[1]);
}

namespace {

// CPU version of the tracking kernel. The order of the steps matters: the second band half follows
// the first, the noise line covers both, and the darkening of every third row comes last and so
// dims the bright lines and the noise too.
Bild trReferenz(const Bild& ein, const NativVHSTrackingRiss::Plan& pl, long long tick, float saat) {
    const int w = ein.w, h = ein.h;
    Bild aus(w, h);
    // Spreads the seed over steps of 64, so the small offset added for a noise use, here 10,
    // cannot run into the keys of the next seed.
    const uint32_t k = uint32_t(saat) * 64u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            F3 v = ein.at(x, y);
            // The band is two halves of bh rows, each clipped to the picture. With top = -12 and
            // bh = 32 the first half covers rows 0 to 19 and the second rows 20 to 51.
            const int b0 = std::max(0, pl.top), b1 = std::min(h, pl.top + pl.bh);
            const int c0 = std::max(0, pl.top + pl.bh), c1 = std::min(h, pl.top + 2 * pl.bh);
            // The bright line sits on the first visible row of the half, so it still appears at
            // row 0 when the band starts above the picture. The other rows are shifted sideways by
            // a1 and wrap round.
            if (b1 > b0 && y >= b0 && y < b1) v = y == b0 ? F3{235, 235, 235} : ein.at(vhs_ref::mod(x - pl.a1, w), y);
            if (c1 > c0 && y >= c0 && y < c1) v = y == c0 ? F3{235, 235, 235} : ein.at(vhs_ref::mod(x - pl.a2, w), y);
            // A negative riss means no noise line in this frame.
            if (pl.riss >= 0 && y >= pl.riss && y < std::min(h, pl.riss + pl.dicke)) {
                // One draw serves all three channels, so the noise is grey. The tick is cut to 24
                // bits, whole numbers that a float holds exactly.
                const float g = vhs_ref::ganz(15, 239, x, y, uint32_t(tick & 0xFFFFFF), k + 10);
                v = {g, g, g};
            }
            if (y % 3 == 0)
                for (auto& c : v) c = vhs_ref::idiv(c * 85, 100);
            aus.at(x, y) = v;
        }
    return aus;
}

}  // namespace

TEST(VhsTrackingRiss, WieReferenz) {
    Pruefstand p{nurEffekte<NativVHSTrackingRiss>()};
    auto* e = effektVon<NativVHSTrackingRiss>(p, "VHS Tracking-Riss");
    e->signal.saat = 1234;
    e->tick = 12;  // the next frames: 13 (noise line), 14 (noise line) and a band near the top
    const BGRABild bild = testbild::verlauf(40, 30);
    for (int i = 0; i < 2; ++i) {
        // Rendering draws from the effect's generator, so the copy must be taken before the frame.
        // Feeding it to plan afterwards repeats the same draws.
        std::mt19937 kopie = e->zufall;
        const BGRABild aus = p.rendern(bild, {"VHS Tracking-Riss"}, i / 30.0);
        const Bild tief = vhsGpuTestLesen(&e->signal.speicher.t.at("tief"));
        const auto plan = NativVHSTrackingRiss::plan(e->tick, 40, 30, kopie);
        // Makes sure the ticks chosen really cover the noise line, which the comparison alone
        // would not show.
        ASSERT_GE(plan.riss, 0);
        EXPECT_LE(abstand(trReferenz(tief, plan, e->tick, e->signal.saat), &e->speicher.t.at("aus")), 1);
        // The band is the frame's size, so the final copy changes nothing.
        EXPECT_EQ(aus, e->speicher.t.at("aus").auslesen());
    }
    // Line 0 is always darkened, also as a bright band line: 235 becomes 199.
    e->tick = 67;  // tick 68: top = 340 mod 320 - 32 = -12, no noise line (68 mod 13 = 3)
    // The picture already has the full band size of 384 x 288, so no scaling blurs the single rows
    // checked below.
    const BGRABild band = p.rendern(testbild::flach(384, 288, 0, 0, 0), {"VHS Tracking-Riss"}, 0.2);
    for (int x = 0; x < 384; x += 17)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(band.pixel(x, 0)[k], 199) << x;
    // Row 20 is not a multiple of 3, so it keeps its 235 where row 0 is dimmed.
    EXPECT_EQ(band.pixel(5, 20)[1], 235);  // 20 = top + bh: the second half's bright line
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}

namespace {

// Colour bleed: (neu, aus) from the band, the narrow plane and the old chroma.
std::pair<Bild, Bild> fbReferenz(const Bild& ein, const Bild& klein, const Bild& alt, const std::vector<Vier>& p) {
    const int w = ein.w, h = ein.h;
    Bild neu(w, h), aus(w, h);
    // Record layout: p[0] holds the shift of Cr, the shift of Cb, the flag for lingering chroma
    // and the first row of the colour band; p[1][0] holds the band's height.
    const int rs = int(p[0][0]), bs = int(p[0][1]), bandY = int(p[0][3]), bandH = int(p[1][0]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const F3 ycc = vhs_ref::u8(vhs_ref::ycc(ein.at(x, y)));
            // Cr is read rs pixels to the left and Cb bs pixels to the right, so the two colours
            // drift apart in opposite directions, wrapping at the edges.
            float cr = vhs_ref::linX(klein, vhs_ref::mod(x - rs, w), y, w)[1];
            float cb = vhs_ref::linX(klein, vhs_ref::mod(x + bs, w), y, w)[2];
            // The old chroma is read only when the flag is set, so callers may pass a blank
            // picture otherwise. A Cr of 100 over an old 200 gives 72 + 56 = 128.
            if (p[0][2] > 0.5f) {
                cr = vhs_ref::u8(cr * 0.72f + alt.at(x, y)[1] * 0.28f);
                cb = vhs_ref::u8(cb * 0.72f + alt.at(x, y)[2] * 0.28f);
            }
            // Stored before the colour band replaces Cr below, so the fixed 175 never lingers into
            // the next frame.
            neu.at(x, y) = {0, cr, cb};
            float Y = ycc[0];
            if (y % 4 == 0) Y = vhs_ref::idiv(Y * 88, 100);
            if (bandY >= 0 && y >= bandY && y < std::min(h, bandY + bandH)) cr = 175;
            aus.at(x, y) = vhs_ref::u8(vhs_ref::rgb({Y, cr, cb}));
        }
    return {neu, aus};
}

// CPU version of the main pass: blur, partial desaturation, then the ghost. The result is also the
// next frame's vorher, so a ghost fades over several frames: 18 percent, then about 3.
Bild kkHaupt(const Bild& klein, const Bild& vorher, int w, int h, const std::vector<Vier>& p) {
    Bild aus(w, h);
    const float g5[5] = {1, 4, 6, 4, 1}, g3[3] = {1, 2, 1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            F3 s{};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    // The narrow picture is stretched to the full width first and the reflection
                    // at the edges applied to full-size positions, so the blur works in output
                    // pixels.
                    const F3 c = vhs_ref::linX(klein, vhs_ref::r101(x + dx, w), vhs_ref::r101(y + dy, h), w);
                    for (int k = 0; k < 3; ++k) s[k] += c[k] * (g5[dx + 2] * g3[dy + 1]);
                }
            // The weights sum to 16 x 4 = 64.
            const F3 b = vhs_ref::u8(F3{s[0] / 64, s[1] / 64, s[2] / 64});
            const float g = vhs_ref::u8(0.299f * b[0] + 0.587f * b[1] + 0.114f * b[2]);
            F3 r;
            for (int k = 0; k < 3; ++k) r[k] = vhs_ref::u8(b[k] * 0.62f + g * 0.38f - 3.0f);
            if (p[0][0] > 0.5f) {
                const F3& v = vorher.at(vhs_ref::mod(x - int(p[0][1]), w), y);
                for (int k = 0; k < 3; ++k) r[k] = vhs_ref::u8(r[k] * 0.82f + v[k] * 0.18f);
            }
            aus.at(x, y) = r;
        }
    return aus;
}

Bild kkEnde(const Bild& aktuell, const std::vector<Vier>& p) {
    const int w = aktuell.w, h = aktuell.h;
    Bild aus(w, h);
    const int y0 = int(p[0][2]), sh = int(p[0][3]);
    const uint32_t k = uint32_t(p[1][1]) * 64u, t = uint32_t(p[1][0]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // From row y0 on the picture is shifted by sh with wrapping; a negative y0 means no
            // torn zone.
            const int xs = (y0 >= 0 && y >= y0) ? vhs_ref::mod(x - sh, w) : x;
            // Drawn at the shifted column xs, so the grain moves together with the torn picture.
            const float n = vhs_ref::ganz(-8, 8, xs, y, t, k + 20);
            F3 v;
            for (int c = 0; c < 3; ++c) {
                // Clamping comes before the darkening: 250 + 8 is cut to 255 and becomes 234 on an
                // even row, where the unclamped 258 would give 237.
                v[c] = std::clamp(aktuell.at(xs, y)[c] + n, 0.0f, 255.0f);
                if (y % 2 == 0) v[c] = vhs_ref::idiv(v[c] * 92, 100);
            }
            aus.at(x, y) = v;
        }
    return aus;
}

}  // namespace

TEST(VhsFarbbluten, WieReferenzMitNachleuchtenUndGroessenwechsel) {
    Pruefstand p{nurEffekte<NativVHSFarbbluten>()};
    auto* e = effektVon<NativVHSFarbbluten>(p, "VHS Farbbluten");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 31;
    e->tick = 17;  // ticks 18...20: the colour band shows in 19 and 20
    const BGRABild bild = testbild::verlauf(40, 24);
    Bild altGpu;
    for (int i = 0; i < 3; ++i) {
        // Read before rendering, because the frame itself sets the flag. The reference needs to
        // know whether old chroma existed when the frame began.
        const bool hatte = e->hatAlt;
        const BGRABild aus = p.rendern(bild, {"VHS Farbbluten"}, i / 30.0);
        signalPruefen(*e, bild, 0.9f);
        const Bild tief = vhsGpuTestLesen(&e->signal.speicher.t.at("tief"));
        const Bild klein = vhsGpuTestLesen(&e->speicher.t.at("klein"));
        EXPECT_EQ(klein.w, 2);  // 40 / 18
        EXPECT_LE(vhs_ref::abstand(vhs_ref::flaeche(tief, 2, 24, true), e->speicher.t.at("klein").auslesen()), 1);
        const auto saetze = NativVHSFarbbluten::saetze(e->tick, 40, 24, hatte);
        const auto [neu, ausRef] = fbReferenz(tief, klein, hatte ? altGpu : Bild(40, 24), saetze);
        // This frame's chroma went to the texture that is read as "old" next time.
        const Textur& neuT = e->speicher.t.at(e->wechsel ? "chromaB" : "chromaA");
        EXPECT_LE(abstand(neu, &neuT), 1) << i;
        EXPECT_LE(abstand(ausRef, &e->speicher.t.at("aus")), 1) << i;
        EXPECT_EQ(aus, e->speicher.t.at("aus").auslesen());
        // Kept for the next round, where the GPU mixes in this same texture while writing the
        // other one of the pair.
        altGpu = vhsGpuTestLesen(&neuT);
    }
    EXPECT_TRUE(e->hatAlt);
    // A new band size drops the lingering colour and remakes every texture.
    const BGRABild klein = testbild::verlauf(20, 12);
    // The texture object stays at its place in the cache and is remade in place, so the address
    // survives while the width and height change.
    const Textur* vorher = &e->speicher.t.at("aus");
    p.rendern(klein, {"VHS Farbbluten"}, 0.2);
    EXPECT_EQ(vorher, &e->speicher.t.at("aus"));
    EXPECT_EQ(e->speicher.t.at("aus").breite(), 20);
    EXPECT_EQ(e->signal.speicher.t.at("tief").hoehe(), 12);
    EXPECT_EQ(e->groesse, (std::pair{20, 12}));
    const Bild tief = vhsGpuTestLesen(&e->signal.speicher.t.at("tief"));
    const Bild schmal = vhsGpuTestLesen(&e->speicher.t.at("klein"));
    // Passes false and a blank picture: if the effect still mixed in the chroma of the 40 x 24
    // frames, this comparison would fail.
    const auto [neu, ausRef] = fbReferenz(tief, schmal, Bild(20, 12), NativVHSFarbbluten::saetze(e->tick, 20, 12, false));
    EXPECT_LE(abstand(ausRef, &e->speicher.t.at("aus")), 1);
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}

TEST(VhsKopierkassette, WieReferenzMitGeist) {
    // 37 x 21: a last group of lines shorter than the others, and a torn
    // zone (from line 18) that starts inside one.
    for (const auto& [w, h] : {std::pair{36, 24}, std::pair{37, 21}}) {
        Pruefstand p{nurEffekte<NativVHSKopierkassette>()};
        auto* e = effektVon<NativVHSKopierkassette>(p, "VHS Kopierkassette");
        ASSERT_NE(e, nullptr);
        e->signal.saat = 5;
        e->tick = 25;  // ticks 26, 27: the torn bottom shows
        const BGRABild bild = testbild::rauschen(w, h, 3);
        const int kw = NativVHSKopierkassette::kleinBreite(w);
        Bild vorher;
        for (int i = 0; i < 2; ++i) {
            // False in the first round and true in the second, so both paths of the main pass are
            // compared, without and with the ghost.
            const bool hatte = e->hatVorher;
            const BGRABild aus = p.rendern(bild, {"VHS Kopierkassette"}, i / 30.0);
            signalPruefen(*e, bild, 1.8f);
            const Bild tief = vhsGpuTestLesen(&e->signal.speicher.t.at("tief"));
            const Bild klein = vhsGpuTestLesen(&e->speicher.t.at("klein"));
            EXPECT_EQ(klein.w, 12);
            EXPECT_LE(vhs_ref::abstand(vhs_ref::flaeche(tief, kw, h, false), e->speicher.t.at("klein").auslesen()), 1);
            const auto saetze = NativVHSKopierkassette::saetze(e->tick, w, h, hatte, e->signal.saat);
            // The flag is flipped after writing, so once the frame is done it points to the
            // texture just written.
            const Textur& aktuell = e->speicher.t.at(e->wechsel ? "B" : "A");
            EXPECT_LE(abstand(kkHaupt(klein, hatte ? vorher : Bild(w, h), w, h, saetze), &aktuell), 1) << w << " " << i;
            EXPECT_LE(abstand(kkEnde(vhsGpuTestLesen(&aktuell), saetze), &e->speicher.t.at("aus")), 1) << w << " " << i;
            EXPECT_EQ(aus, e->speicher.t.at("aus").auslesen());
            // The ghost comes from the main pass, not from the finished picture, so noise, row
            // darkening and tearing do not feed back.
            vorher = vhsGpuTestLesen(&aktuell);
        }
        EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
    }
}

TEST(VhsRahmen, EchtStufeLaesstDasOriginalUnberuehrt) {
    Pruefstand p{nurEffekte<NativVHSTrackingRiss, NativVHSFarbbluten, NativVHSKopierkassette>()};
    for (const char* name : {"VHS Tracking-Riss", "VHS Farbbluten", "VHS Kopierkassette"}) {
        auto* e = dynamic_cast<NativVHSEffekt*>(p.nativ.effekt(name));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->kategorie(), "Retro & VHS");
        EXPECT_EQ(e->optionen(), NativVHSEcht::optionen());
        EXPECT_FALSE(e->nutztZellen());
        e->option("stufe", "Echt");
        EXPECT_TRUE(e->echt->an);
        const BGRABild bild = testbild::verlauf(24, 16);
        p.rendern(bild, {name}, 0.0);
        // The untouched tick and the empty caches together show that the original path did not run
        // at all, rather than running with its result thrown away.
        EXPECT_EQ(e->tick, 0) << name;
        EXPECT_TRUE(e->speicher.t.empty()) << name;
        EXPECT_TRUE(e->signal.speicher.t.empty()) << name;
        EXPECT_EQ(e->echt->tick, 1) << name;
        e->option("stufe", "Original");
        p.rendern(bild, {name}, 0.04);
        EXPECT_EQ(e->tick, 1) << name;
        // aktivieren resets the realistic stage only; these three keep counting.
        e->echt->chromaAlt = true;
        e->aktivieren();
        EXPECT_EQ(e->echt->tick, 0);
        EXPECT_FALSE(e->echt->chromaAlt);
        EXPECT_EQ(e->tick, 1);
    }
}
