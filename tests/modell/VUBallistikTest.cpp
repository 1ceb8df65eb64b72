#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VUBallistik.h"

namespace {

constexpr double kGenau = 1e-9;

TEST(VUBallistik, EinzelneSchritte) {
    const double stille = 20.0 * std::log10(static_cast<double>(1e-6f)) + 14.0;  // about −106
    const struct {
        float aus, ein;
        VUStand soll;
    } faelle[] = {
        // From −40: the bar falls 0.9, the unheld peak 0.5.
        {0.0f, 0.0f, {-40.9, -40.9, -40.5, -40.5}},
        // Full scale reads 14 dB on the meter and lights at once.
        {1.0f, 0.0f, {14.0, -40.9, 14.0, -40.5}},
        {0.0f, 1.0f, {-40.9, 14.0, -40.5, 14.0}},
    };
    for (const auto& f : faelle) {
        VUBallistik b;
        const VUStand ist = b.schritt(f.aus, f.ein);
        EXPECT_NEAR(ist.aus, f.soll.aus, kGenau);
        EXPECT_NEAR(ist.ein, f.soll.ein, kGenau);
        EXPECT_NEAR(ist.spitzeAus, f.soll.spitzeAus, kGenau);
        EXPECT_NEAR(ist.spitzeEin, f.soll.spitzeEin, kGenau);
        EXPECT_EQ(ist, b.stand);
    }
    EXPECT_NEAR(stille, -106.0, 1e-6);
}

// A step to −6 dB, then silence: the bar falls 0.9 per step, the peak
// holds 45 steps, then falls 0.5 per step until it meets the bar.
TEST(VUBallistik, FallenUndHalten) {
    VUBallistik b;
    const float x = 0.1f;
    const double l = 20.0 * std::log10(static_cast<double>(x)) + 14.0;  // −6
    b.schritt(x, 0.0f);
    EXPECT_NEAR(b.stand.aus, -6.0, 1e-6);
    EXPECT_EQ(b.stand.spitzeAus, b.stand.aus);
    EXPECT_EQ(b.haltAus, 45);

    const struct {
        int stilleSchritte;
        double balken, spitze;
    } tabelle[] = {
        {1, l - 0.9, l},       {44, l - 39.6, l},        {45, l - 40.5, l},
        {46, l - 41.4, l - 0.5}, {47, l - 42.3, l - 1.0}, {100, l - 90.0, l - 27.5},
    };
    int schritte = 0;
    for (const auto& z : tabelle) {
        while (schritte < z.stilleSchritte) {
            b.schritt(0.0f, 0.0f);
            ++schritte;
            ASSERT_GE(b.stand.spitzeAus, b.stand.aus);
        }
        EXPECT_NEAR(b.stand.aus, z.balken, 1e-9) << z.stilleSchritte;
        EXPECT_NEAR(b.stand.spitzeAus, z.spitze, 1e-9) << z.stilleSchritte;
    }
    // In the end bar and peak rest together at silence.
    for (int i = 0; i < 400; ++i) b.schritt(0.0f, 0.0f);
    EXPECT_NEAR(b.stand.aus, -106.0, 1e-6);
    EXPECT_EQ(b.stand.spitzeAus, b.stand.aus);
}

TEST(VUBallistik, HoehererPegelStartetHaltenNeu) {
    VUBallistik b;
    b.schritt(0.1f, 0.0f);
    for (int i = 0; i < 30; ++i) b.schritt(0.0f, 0.0f);
    EXPECT_EQ(b.haltAus, 15);
    b.schritt(0.5f, 0.0f);
    EXPECT_EQ(b.haltAus, 45);
    EXPECT_EQ(b.stand.spitzeAus, b.stand.aus);
    // The IN row never moved off its own fall.
    EXPECT_EQ(b.haltEin, 0);
}

// A broken level reading must not freeze the meter at infinity or NaN.
TEST(VUBallistik, NichtEndlicherPegelIstStille) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    VUBallistik kaputt, still;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kaputt.schritt(nan, i % 2 ? inf : -inf), still.schritt(0.0f, 0.0f));
}

}  // namespace
