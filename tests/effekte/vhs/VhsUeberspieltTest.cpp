// "VHS Überspielte Kassette": the bicubic field against OpenCV, scroll and
// threshold, tear rows and line table, the ring's old recording, and the
// kernel against a CPU version on a small band.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "GpuTestHilfen.h"
#include "NativVHSUeberspielt.h"
#include "VhsReferenz.h"

namespace {

using UE = NativVHSUeberspielt;
using vhs_ref::Bild;
using vhs_ref::F3;

Bild vhsUeberspieltTestLesen(const Textur& t) { return Bild(t.auslesen()); }

// Tints the old recording: a quarter of its own colour and three quarters of its grey value, with
// red and blue lowered so that it leans to green. A grey of 100 gives a tint of 85, 100, 80 and a
// mix of 88.75, 100, 85 before the last rounding.
F3 misch(const Bild& alt, int x, int y) {
    const F3& c = alt.at(x, y);
    const float g = vhs_ref::u8(0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]);
    const F3 tint{std::floor(g * 0.85f), std::floor(g), std::floor(g * 0.8f)};
    F3 r;
    for (int k = 0; k < 3; ++k) r[k] = vhs_ref::u8(c[k] * 0.25f + tint[k] * 0.75f);
    return r;
}

// p holds scroll, threshold, tick and seed; a row of the table holds threshold noise, shift and
// added brightness. The field must have 2 h rows, since y + scroll runs past h, and scroll must
// stay below h.
Bild ueReferenz(const Bild& ein, const Bild& alt, const std::vector<float>& feld, const Vier& p,
                const std::vector<Vier>& zeilen) {
    const int w = ein.w, h = ein.h;
    Bild aus(w, h);
    const int scroll = int(p[0]);
    const uint32_t t = uint32_t(p[2]), k = uint32_t(p[3]) * 64u;
    const float g5[5] = {1, 4, 6, 4, 1}, g3[3] = {1, 2, 1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Vier& z = zeilen[size_t(y)];
            // The shifted column is used for picture, field, old recording and noise alike, so a
            // torn row moves as a whole and wraps at the edge.
            const int xs = vhs_ref::mod(x - int(z[1]), w);
            // The factor 7 makes a soft edge: the mask goes from 0 to 1 while the field rises 1/7
            // above the threshold. Even at 0 the old recording keeps a share of 0.12, and at 1 it
            // reaches 0.8.
            const float m = std::clamp((feld[size_t(y + scroll) * w + xs] + z[0] - p[1]) * 7.0f, 0.0f, 1.0f);
            const float al = 0.12f + 0.68f * m;
            F3 s{};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const F3 c = misch(alt, vhs_ref::r101(xs + dx, w), vhs_ref::r101(y + dy, h));
                    for (int c3 = 0; c3 < 3; ++c3) s[c3] += c[c3] * (g5[dx + 2] * g3[dy + 1]);
                }
            const float n = vhs_ref::ganz(-6, 6, xs, y, t, k + 70);
            F3 r;
            for (int c3 = 0; c3 < 3; ++c3) {
                // The weights sum to 16 x 4 = 64.
                const float o = vhs_ref::u8(s[c3] / 64.0f);
                // The cap at 255 must come before the noise: 250 + 35 is held at 255 and a noise
                // of -6 gives 249, whereas without the cap it would stay at 255.
                r[c3] = std::min(std::floor(ein.at(xs, y)[c3] * (1.0f - al) + o * al) + z[2], 255.0f);
                r[c3] = std::clamp(r[c3] + n, 0.0f, 255.0f);
            }
            aus.at(x, y) = r;
        }
    return aus;
}

// The frame's CPU draws replayed from a copy of the generator: the line table.
std::vector<Vier> zeilenNachspielen(std::mt19937& g, const std::vector<float>& feld, long long tick, int w, int h,
                                    bool neuesFeld) {
    if (neuesFeld)
        for (int i = 0; i < 3 * (h < 12 ? 2 : h / 6); ++i) std::uniform_real_distribution<double>(0.0, 1.0)(g);
    const int sc = UE::scroll(tick, h);
    std::vector<float> rauschen(static_cast<size_t>(h)), kante(static_cast<size_t>(h));
    for (int i = 0; i < h; ++i) {
        // Box-Muller with sigma 0.03. The lower bound keeps log away from 0, and u1 must be drawn
        // before u2, row by row, to match the effect's sequence.
        const double u1 = std::uniform_real_distribution<double>(0x1p-52, 1.0)(g);
        const double u2 = std::uniform_real_distribution<double>(0.0, 1.0)(g);
        rauschen[size_t(i)] = float(std::sqrt(-2.0 * std::log(u1)) * 0.03 * std::cos(2.0 * M_PI * u2));
        // The same mask formula as in the picture, taken at the middle column only; tears are
        // looked for where this value jumps between rows.
        kante[size_t(i)] = std::clamp((rauschen[size_t(i)] + feld[size_t(sc + i) * w + w / 2] - UE::schwelle(tick)) * 7.0f, 0.0f, 1.0f);
    }
    // The tears draw from the same generator, so they come after the noise of all rows.
    return UE::zeilen(rauschen, UE::risse(kante, g), w, h);
}

}  // namespace

TEST(VhsUeberspielt, KubischWieOpenCV) {
    std::mt19937 g(12);
    // Cubic interpolation takes four taps per axis but the sources are three columns wide, so the
    // border rule matters for all output columns. The last case has just two rows as well.
    for (auto [qw, qh, zw, zh] : {std::array{3, 8, 40, 60}, std::array{3, 48, 384, 576}, std::array{3, 2, 7, 22}}) {
        std::vector<float> q(size_t(qw) * qh);
        for (float& v : q) v = std::uniform_real_distribution<float>(0, 1)(g);
        const std::vector<float> z = UE::kubisch(q, qw, qh, zw, zh);
        // The Mat only wraps q's memory, so q has to outlive it.
        cv::Mat quelle(qh, qw, CV_32F, q.data()), ziel;
        cv::resize(quelle, ziel, cv::Size(zw, zh), 0, 0, cv::INTER_CUBIC);
        float m = 0;
        for (int j = 0; j < zh; ++j)
            for (int i = 0; i < zw; ++i) m = std::max(m, std::abs(ziel.at<float>(j, i) - z[size_t(j) * zw + i]));
        EXPECT_LT(m, 1e-5f) << zw << "x" << zh;
    }
}

TEST(VhsUeberspielt, ScrollSchwelleRisseZeilen) {
    EXPECT_EQ(UE::scroll(1, 30), 0);
    EXPECT_EQ(UE::scroll(10, 30), 7);
    // The offset moves 0.7 rows per tick, cut to whole rows and wrapped at h.
    EXPECT_EQ(UE::scroll(100, 30), 10);  // 70 mod 30
    EXPECT_FLOAT_EQ(UE::schwelle(0), 0.51f);
    for (long long t = 0; t < 400; ++t) {
        EXPECT_GE(UE::schwelle(t), 0.40f - 1e-6f);
        EXPECT_LE(UE::schwelle(t), 0.62f + 1e-6f);
    }
    std::mt19937 g(1);
    // A tear is named by the upper row of a jump. The steps of 0.3 at rows 0 and 3 count, the step
    // of 0.1 at row 4 does not.
    EXPECT_EQ(UE::risse({0, 0.3f, 0.3f, 0.3f, 0, 0.1f}, g), (std::vector<int>{0, 3}));
    EXPECT_EQ(UE::risse({0, 0.1f, 0.2f, 0.3f}, g), std::vector<int>{});
    EXPECT_EQ(UE::risse({0.5f}, g), std::vector<int>{});
    EXPECT_EQ(UE::risse({0, 1, 0, 1}, g), (std::vector<int>{0, 1, 2}));
    // Seven jumps for three places: which ones are kept is drawn at random, without repeats.
    const std::vector<float> viele{0, 1, 0, 1, 0, 1, 0, 1};
    std::set<std::vector<int>> gesehen;
    for (int i = 0; i < 40; ++i) {
        std::vector<int> r = UE::risse(viele, g);
        ASSERT_EQ(r.size(), 3u);
        std::set<int> s(r.begin(), r.end());
        EXPECT_EQ(s.size(), 3u);
        for (int v : r) EXPECT_TRUE(v >= 0 && v <= 6);
        gesehen.insert(r);
    }
    EXPECT_GT(gesehen.size(), 5u);
    // Tears: 2 rows and 1 pixel on a small band; 4 rows and 9 pixels at 384 x 288; the first row 35 brighter.
    const std::vector<float> null(300, 0.0f);
    auto z = UE::zeilen(null, {3}, 39, 79);
    EXPECT_EQ(z[3], (Vier{0, 1, 35, 0}));
    EXPECT_EQ(z[4], (Vier{0, 1, 0, 0}));
    EXPECT_EQ(z[5], (Vier{}));
    z = UE::zeilen(null, {10, 286}, 384, 288);
    for (int i = 10; i < 14; ++i) EXPECT_EQ(z[size_t(i)][1], 9) << i;
    EXPECT_EQ(z[14][1], 0);
    EXPECT_EQ(z[287][1], 9);  // clipped at the bottom
    std::vector<float> rausch(5, 0.25f);
    EXPECT_EQ(UE::zeilen(rausch, {}, 10, 5)[2], (Vier{0.25f, 0, 0, 0}));
}

TEST(VhsUeberspielt, AlteAufnahmeUndWieReferenz) {
    Pruefstand p{nurEffekte<NativVHSUeberspielt>()};
    auto* e = effektVon<NativVHSUeberspielt>(p, "VHS Überspielte Kassette");
    ASSERT_NE(e, nullptr);
    e->signal.saat = 8;
    e->zufall.seed(23);
    Bild erstes, zweites;
    for (long long t = 1; t <= 91; ++t) {
        // Noise seeded with t makes the frames differ, so a wrong ring slot cannot pass unnoticed.
        const BGRABild bild = testbild::rauschen(32, 24, uint32_t(t));
        std::mt19937 kopie = e->zufall;
        const BGRABild aus = p.rendern(bild, {"VHS Überspielte Kassette"}, t / 30.0);
        const Bild tief = vhsUeberspieltTestLesen(e->signal.speicher.t.at("tief"));
        if (t == 1) erstes = tief;
        if (t == 2) zweites = tief;
        // The two first frames, the frame that fills the ring and the first one that overwrites a
        // slot. At t = 91 frame 1 is gone and the oldest is 91 - 89 = 2.
        if (t == 1 || t == 2 || t == 90 || t == 91) {
            // The old recording: the first frame until the ring is full, then the one 89 frames back.
            const Bild& alt = t <= 90 ? erstes : zweites;
            EXPECT_EQ(vhsUeberspieltTestLesen(e->ring.bild(e->ring.anfang)).p, alt.p) << t;
            const auto z = zeilenNachspielen(kopie, e->feld, t, 32, 24, t == 1);
            // Equal next values show that the replay made exactly as many draws as the effect. The
            // check itself takes one value from the effect's generator, which does no harm because
            // the next frame copies it anew.
            EXPECT_EQ(e->zufall(), kopie()) << t;
            kopie = e->zufall;  // keep both in step for the comparison above
            const Vier q{float(UE::scroll(t, 24)), UE::schwelle(t), float(t), 8};
            EXPECT_LE(vhs_ref::abstand(ueReferenz(tief, alt, e->feld, q, z), aus), 1) << t;
        }
    }
    EXPECT_EQ(e->ring.anzahl, 90);
    EXPECT_EQ(e->ring.anfang, 1);
    // Width times twice the height, which the scrolled lookup needs.
    EXPECT_EQ(e->feld.size(), 32u * 48);
    // aktivieren: slot 0 again and a new field; equal seeds give equal bytes.
    const BGRABild bild = testbild::verlauf(32, 24);
    e->aktivieren();
    // The field is drawn during the first frame after aktivieren, so the seed must be set before
    // rendering.
    e->zufall.seed(5);
    const BGRABild eins = p.rendern(bild, {"VHS Überspielte Kassette"}, 4.0);
    EXPECT_EQ(e->ring.anzahl, 1);
    EXPECT_EQ(e->tick, 1);
    e->aktivieren();
    e->zufall.seed(5);
    EXPECT_EQ(eins, p.rendern(bild, {"VHS Überspielte Kassette"}, 4.1));
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
}
