/*
 * Checks when LampenStand reports a new set of three brightness values and what hell() returns
 * afterwards. Each row starts with a fresh object, brings it to a known state, and counts the
 * signals of a single setzen().
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "LampenStand.h"

namespace {

using Werte = std::vector<float>;

// Brings the lamps to `alt` through a bright state, so every start is reachable.
void lampenStandTestVorbereiten(LampenStand& s, const Werte& alt) {
    // From the dark start a step to 0.005 would be too small to be taken over; coming from 1.0 it
    // is large enough.
    s.setzen(Werte{1.0f, 1.0f, 1.0f});
    s.setzen(alt);
    ASSERT_EQ(s.hell(), (std::array<float, 3>{alt[0], alt[1], alt[2]}));
}

TEST(LampenStand, VeroeffentlichtNurSichtbareAenderungen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A change must exceed 0.01: 0.495 to 0.5 is ignored, 0.495 to 0.52 is reported. Going fully
    // dark is exempt from this.
    const struct {
        Werte alt, neu;
        bool veroeffentlicht;
        std::array<float, 3> danach;
    } faelle[] = {
        {{0.495f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, false, {0.495f, 0.5f, 0.5f}},
        {{0.495f, 0.5f, 0.5f}, {0.52f, 0.5f, 0.5f}, true, {0.52f, 0.5f, 0.5f}},
        {{0.0f, 0.0f, 0.0f}, {0.01f, 0.0f, 0.0f}, false, {0.0f, 0.0f, 0.0f}},      // exactly 0.01
        {{0.005f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true, {0.0f, 0.0f, 0.0f}},       // always fully dark
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, {0.0f, 0.0f, 0.0f}},
        {{0.2f, 0.3f, 0.4f}, {0.2f, 0.3f, 0.4f, 0.9f}, false, {0.2f, 0.3f, 0.4f}},  // four values
        {{0.2f, 0.3f, 0.4f}, {0.9f, 0.9f}, false, {0.2f, 0.3f, 0.4f}},              // two values
        {{0.2f, 0.3f, 0.4f}, {0.2f, 0.3f, 0.9f}, true, {0.2f, 0.3f, 0.9f}},
        // Outside 0…1 the lamps show the nearest bound; NaN shows dark.
        {{0.5f, 0.5f, 0.5f}, {nan, 2.0f, -1.0f}, true, {0.0f, 1.0f, 0.0f}},
    };
    for (const auto& f : faelle) {
        LampenStand s;
        lampenStandTestVorbereiten(s, f.alt);
        int meldungen = 0;
        // Connected after the preparation, so its signals are not counted.
        QObject::connect(&s, &LampenStand::hellGeaendert, [&] { ++meldungen; });
        s.setzen(f.neu);
        EXPECT_EQ(meldungen, f.veroeffentlicht ? 1 : 0) << f.neu[0];
        EXPECT_EQ(s.hell(), f.danach) << f.neu[0];
    }
}

TEST(LampenStand, BeginntDunkel) {
    LampenStand s;
    EXPECT_EQ(s.hell(), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

}  // namespace
