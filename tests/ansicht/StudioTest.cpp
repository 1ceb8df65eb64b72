/*
 * Checks the studio colours against fixed numbers, with one helper turning each QColor back into
 * doubles and comparing it channel by channel, for track states with and without overdub, the
 * repeating track colours and two constants.
 */
#include <gtest/gtest.h>

#include <QColor>

#include "Studio.h"

namespace {

// The states in their fixed order (0 leer … 4 pause).
Spurzustand zustand(int n) { return static_cast<Spurzustand>(n); }

// QColor keeps 16 bits per channel, so a value such as 0.55 comes back up to about 1e-5 off; the
// tolerance of 1e-4 absorbs that.
void erwarteFarbe(const QColor& ist, double r, double g, double b) {
    const Studio::RGB k = Plattform::rgb(ist);
    EXPECT_NEAR(k.r, r, 1e-4);
    EXPECT_NEAR(k.g, g, 1e-4);
    EXPECT_NEAR(k.b, b, 1e-4);
    EXPECT_EQ(ist.alpha(), 255);
}

TEST(Studio, Zustandsfarben) {
    const struct {
        int zustand;
        bool overdub;
        double r, g, b;
    } faelle[] = {
        {0, false, 0.55, 0.55, 0.55}, {0, true, 0.55, 0.55, 0.55}, {1, false, 0.95, 0.75, 0.30},
        {2, true, 0.90, 0.25, 0.22},  {3, true, 0.95, 0.60, 0.20}, {3, false, 0.40, 0.78, 0.45},
        {4, true, 0.85, 0.78, 0.35},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zustand);
        erwarteFarbe(Studio::zustandsfarbe(zustand(f.zustand), f.overdub), f.r, f.g, f.b);
    }
}

TEST(Studio, SpurfarbenWiederholenSichNachFuenf) {
    erwarteFarbe(Studio::spurFarbe(4), 1.00, 0.47, 0.40);
    erwarteFarbe(Studio::spurFarbe(5), 0.36, 0.82, 0.96);
    // A negative index wraps too: -1 lands on the fifth colour, the same one as index 4.
    erwarteFarbe(Studio::spurFarbe(-1), 1.00, 0.47, 0.40);
    erwarteFarbe(Studio::akzent, 0.55, 0.80, 0.95);
    erwarteFarbe(Studio::leisteUnten, 0.13, 0.13, 0.13);
}

TEST(Studio, PlattformRgbWandeltJedeFarbe) {
    // An invalid QColor has no channels to convert and is expected as middle grey.
    EXPECT_EQ(Plattform::rgb(QColor()), (Studio::RGB{0.5, 0.5, 0.5}));
    const Studio::RGB k = Plattform::rgb(QColor::fromHsvF(0.0f, 1.0f, 1.0f));
    EXPECT_NEAR(k.r, 1.0, 1e-4);
    EXPECT_NEAR(k.g, 0.0, 1e-4);
    EXPECT_NEAR(k.b, 0.0, 1e-4);
}

}  // namespace
