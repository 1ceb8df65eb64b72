// "Eis & Zerspringen" per frame on the CPU: the looping timeline, the shard
// motion and the shard records.

#include <gtest/gtest.h>

#include <cmath>

#include "EisZeitplan.h"

namespace {

namespace Z = EisZeitplan;

EisVorbereitung::Scherbe scherbe(float my, float ruhe) {
    EisVorbereitung::Scherbe s;
    s.box = {10, static_cast<int>(my) - 3, 16, static_cast<int>(my) + 4};
    s.mitte = {13.0f, my};
    s.tempo = {20.0f, -30.0f};
    s.dreh = 2.0f;
    s.tiefe = 0.3f;
    s.phase = 0.5f;
    s.ruhe = ruhe;
    s.atlas = {1, 1};
    return s;
}

}  // namespace

TEST(EisZeitplan, Zeitleiste) {
    struct Fall {
        double t, L, reveal;
    };
    for (const Fall f : {Fall{0, 0, 0}, Fall{3, 3, 1}, Fall{6.8, 6.8, 1}, Fall{8.8, 6.8, 1}, Fall{10, 5.6, 1},
                         Fall{15.6, 0, 0}, Fall{17.1, 0, 0}, Fall{17.1 + 0.175, 0.175, 0.5}, Fall{34.2 + 2, 2, 1}}) {
        const Z::Punkt p = Z::zeitplan(f.t);
        EXPECT_NEAR(p.L, f.L, 1e-9) << f.t;
        EXPECT_NEAR(p.reveal, f.reveal, 1e-9) << f.t;
    }
}

TEST(EisZeitplan, PoseFliegtUndLandet) {
    const float g = 500.0f;
    const auto s = scherbe(40.0f, 80.0f);
    const auto p0 = Z::pose(s, 0.0f, g);
    EXPECT_FLOAT_EQ(p0[0], 13.0f);
    EXPECT_FLOAT_EQ(p0[1], 40.0f);
    EXPECT_FLOAT_EQ(p0[2], 0.0f);
    // Landing time: 40 - 30 T + 250 T^2 = 80.
    const float a = g / 2;
    const float Tr = (std::sqrt(900.0f - 4 * a * (40.0f - 80.0f)) + 30.0f) / (2 * a);
    const auto vor = Z::pose(s, Tr - 1e-4f, g);
    EXPECT_NEAR(vor[1], 80.0f, 0.05f);
    const auto gelandet = Z::pose(s, Tr + 5.0f, g);
    EXPECT_NEAR(gelandet[1], 80.0f, 1e-3f);
    EXPECT_NEAR(gelandet[0], 13.0f + 20.0f * Tr + 0.0625f * 20.0f, 1e-3f);
    EXPECT_NEAR(gelandet[2], 2.0f * (Tr + 0.2f), 1e-3f);
    // Starting at or below its resting row the shard lands at once.
    const auto unten = scherbe(90.0f, 80.0f);
    const auto q = Z::pose(unten, 0.0f, g);
    EXPECT_FLOAT_EQ(q[1], 80.0f);
    EXPECT_FLOAT_EQ(q[2], 0.0f);
}

TEST(EisZeitplan, BruchstueckBeimBruch) {
    const auto s = scherbe(40.0f, 80.0f);
    const auto r = Z::bruchstuecke({s}, 0.0f, 500.0f, 64, 48);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], (Z::Vier4{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(r[1][0], 10.0f);
    EXPECT_FLOAT_EQ(r[1][1], 37.0f);
    const float l = std::hypot(0.35f, 0.55f);
    EXPECT_FLOAT_EQ(r[1][2], -0.35f / l);
    EXPECT_FLOAT_EQ(r[1][3], -0.55f / l);
    EXPECT_EQ(r[2], (Z::Vier4{1, 1, 8, 9}));
    EXPECT_EQ(r[3], (Z::Vier4{9, 36, 18, 46}));
    EXPECT_NEAR(r[4][0], 110 * std::pow(std::cos(0.5f), 12.0f), 1e-3f);
    // A shard whose cover box misses the picture is left out.
    auto weg = s;
    weg.mitte = {-100.0f, 40.0f};
    weg.box = {-103, 37, -97, 44};
    EXPECT_EQ(Z::bruchstuecke({weg, s}, 0.0f, 500.0f, 64, 48).size(), 5u);
}

TEST(EisZeitplan, KachellistenNachDeckkasten) {
    // 40 x 20: three tiles across, two down. Shard 0 covers x 0..17 (two
    // tiles) in the top row, shard 1 only tile (2, 1), shard 2 an empty box.
    auto satz = [](float x0, float y0, float x1, float y1) {
        return std::vector<Z::Vier4>{{1, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 4, 4}, {x0, y0, x1, y1}, {0, 0, 0, 0}};
    };
    std::vector<Z::Vier4> st = satz(0, 2, 17, 16);
    for (const auto& r : satz(33, 16, 40, 20)) st.push_back(r);
    for (const auto& r : satz(5, 5, 5, 9)) st.push_back(r);
    const std::vector<int32_t> k = Z::kacheln(st, 40, 20);
    // Header, 6 + 1 offsets (from index 9), then the lists in tile order.
    const std::vector<int32_t> soll{3, 2, 9, 10, 11, 11, 11, 11, 12, 0, 0, 1};
    EXPECT_EQ(k, soll);
    // No shard: every list empty.
    EXPECT_EQ(Z::kacheln({}, 16, 1), (std::vector<int32_t>{1, 1, 4, 4}));
}
