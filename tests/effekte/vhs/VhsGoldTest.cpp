// Golden pictures of the three tape effects (fixed seeds, second frame) and
// the textures a steady run keeps: made once per band size, not per frame.

#include <gtest/gtest.h>

#include "Goldbild.h"
#include "GpuTestHilfen.h"
#include "NativVHSFarbbluten.h"
#include "NativVHSKopierkassette.h"
#include "NativVHSTrackingRiss.h"

namespace {

// Texture names per object of an effect after a frame (effect's and signal's caches).
std::vector<uint32_t> texturIds(const NativVHSEffekt& e) {
    std::vector<uint32_t> ids;
    for (const auto& [n, t] : e.speicher.t) ids.push_back(t.id());
    for (const auto& [n, t] : e.signal.speicher.t) ids.push_back(t.id());
    return ids;
}

}  // namespace

TEST(VhsGold, DreiBandeffekte) {
    Pruefstand p{nurEffekte<NativVHSTrackingRiss, NativVHSFarbbluten, NativVHSKopierkassette>()};
    const BGRABild bild = testbild::szene(48, 36);
    const struct {
        const char* name;
        const char* gold;
        long long tick;
    } faelle[] = {{"VHS Tracking-Riss", "vhs/tracking_riss", 0},
                  {"VHS Farbbluten", "vhs/farbbluten", 17},
                  {"VHS Kopierkassette", "vhs/kopierkassette", 25}};
    for (const auto& f : faelle) {
        auto* e = dynamic_cast<NativVHSEffekt*>(p.nativ.effekt(f.name));
        ASSERT_NE(e, nullptr);
        e->signal.saat = 1000;
        e->tick = f.tick;
        if (auto* tr = dynamic_cast<NativVHSTrackingRiss*>(e)) tr->zufall.seed(11);
        p.rendern(bild, {f.name}, 0.0);
        const std::vector<uint32_t> ids = texturIds(*e);
        const BGRABild b = p.rendern(bild, {f.name}, 1 / 30.0);
        EXPECT_TRUE(goldbild::gleich(b, f.gold, p.gpu.beschreibung())) << f.name;
        EXPECT_EQ(texturIds(*e), ids) << f.name;
    }
}

TEST(VhsGold, SpeicherBeiArbeitsgroesse) {
    // The textures kept at a 640 x 480 frame (384 x 288 band), in bytes.
    Pruefstand p{nurEffekte<NativVHSTrackingRiss, NativVHSFarbbluten, NativVHSKopierkassette>()};
    const BGRABild bild = testbild::verlauf(640, 480);
    const size_t band = 384 * 288 * 4, signal = 2 * band + 55 * 144 * 4;
    const struct {
        const char* name;
        size_t bytes;
    } faelle[] = {{"VHS Tracking-Riss", signal + band},
                  {"VHS Farbbluten", signal + 3 * band + 21 * 288 * 4},
                  {"VHS Kopierkassette", signal + 3 * band + 128 * 288 * 4}};
    for (const auto& f : faelle) {
        p.rendern(bild, {f.name}, 0.0);
        auto* e = dynamic_cast<NativVHSEffekt*>(p.nativ.effekt(f.name));
        EXPECT_EQ(e->speicher.bytes() + e->signal.speicher.bytes(), f.bytes) << f.name;
    }
}
