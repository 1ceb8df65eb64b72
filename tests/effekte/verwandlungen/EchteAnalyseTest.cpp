// The whole way through the real person layer on the family's own kind of
// queues: an empty room is learned by the live checks, a person steps in,
// two sightings freeze the picture anew, the analysis finds the person
// against the plate and the transformation plays. Only the clock and the
// face source (none) are fixed.

#include <gtest/gtest.h>

#include "GesichtsQuelle.h"
#include "NativZerfallZuAsche.h"
#include "VwTestHilfen.h"

namespace {

bool figur(int x, int y, int w, int h) {
    return std::abs(x - w / 2) < w / 8 && y > h / 5 && y < h - h / 10;
}

BGRABild raum(int w, int h, bool mitPerson) {
    BGRABild b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.pixel(x, y);
            if (mitPerson && figur(x, y, w, h)) {
                p[0] = 40; p[1] = 90; p[2] = 230;
            } else {
                p[0] = static_cast<uint8_t>(90 + (x / 8) % 3 * 20);
                p[1] = static_cast<uint8_t>(110 + (y / 8) % 2 * 15);
                p[2] = 70;
            }
            p[3] = 255;
        }
    return b;
}

}  // namespace

TEST(VerwandlungEcht, LeererRaumDannPersonDannSpiel) {
    VwPlatte platte;
    VwVision::Umgebung umgebung{&platte, std::make_shared<FesteGesichtsQuelle>(), false};
    auto d = std::make_shared<VwDienste>();
    d->analyse = std::make_shared<Arbeitsfaden>("vw-analyse-test");
    d->live = std::make_shared<Arbeitsfaden>("vw-live-test");
    d->portrait = [umgebung](const std::vector<uint8_t>& rgb, int b, int h, bool mitNiemand) {
        return VwVision::portrait(rgb, b, h, mitNiemand, umgebung);
    };
    d->personMaske = [umgebung](const std::vector<uint8_t>& rgb, int b, int h) {
        return VwVision::personMaske(rgb, b, h, umgebung);
    };
    d->platte = &platte;

    vwtest::Lauf lauf(nurEffekte<NativZerfallZuAsche>());
    auto* e = effektVon<NativZerfallZuAsche>(lauf.p, "Zerfall zu Asche");
    e->diensteSetzen(d);
    Zeit::Ersatz uhr(0.0);
    const int W = 240, H = 120;
    const BGRABild leer = raum(W, H, false);
    const BGRABild person = raum(W, H, true);
    int32_t nr = 1;
    const auto bild = [&](const BGRABild& b) {
        lauf.bild(*e, b, nr++);
        ASSERT_TRUE(NativVerwandlungen::arbeit().warten(std::chrono::seconds(30)));
        uhr.weiter(0.31);
    };
    // Nobody at first (no plate yet): watch mode, the room is learned.
    for (int i = 0; i < 6; ++i) bild(leer);
    EXPECT_EQ(e->phase(), VwVerwandlung::Phase::beobachten);
    EXPECT_EQ(e->gesehen(), 0);
    // A person steps in: two sightings, a new freeze, the analysis finds them.
    for (int i = 0; i < 6 && e->phase() != VwVerwandlung::Phase::spielen; ++i) bild(person);
    ASSERT_EQ(e->phase(), VwVerwandlung::Phase::spielen);
    const VwVorbereitung* v = e->szene();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->segmentierung, "Apple Vision");
    EXPECT_NEAR(v->rahmen.x, W / 2 - W / 8, 3);
    EXPECT_NEAR(v->rahmen.b, W / 4, 6);
    EXPECT_GT(v->abdeckung, 0.9f);  // the learned room fills the space behind the person
    EXPECT_NE(dynamic_cast<const NativZerfallZuAsche::Zusatz*>(v->zusatz.get()), nullptr);
}
