// The film family's face focus with the vision layer's face finder.

#include <gtest/gtest.h>

#include "GesichtsHilfen.h"
#include "Gesichtsfokus.h"
#include "NativFOFokusSuche.h"

void familie_gesichter(Effektliste&);

namespace {

TEST(Gesichtsfokus, KaestenInBildkoordinaten) {
    // A 1024 x 600 frame is searched at 512 x 300; boxes come back from 0 to 1, clipped.
    auto quelle = std::make_shared<FesteGesichtsQuelle>(std::vector<FesteGesichtsQuelle::Gesicht>{
        gesichtstest::fund({128, 75, 64, 60}), gesichtstest::fund({480, -30, 64, 60})});
    const Gesichtsfokus f(quelle);
    const auto k = f.finden(testbild::verlauf(1024, 600));
    ASSERT_EQ(k.size(), 2u);
    EXPECT_FLOAT_EQ(k[0].x, 0.25f);
    EXPECT_FLOAT_EQ(k[0].y, 0.25f);
    EXPECT_FLOAT_EQ(k[0].breite, 0.125f);
    EXPECT_FLOAT_EQ(k[0].hoehe, 0.2f);
    EXPECT_FLOAT_EQ(k[1].y, 0.0f);
    EXPECT_FLOAT_EQ(k[1].breite, 1.0f - 480.0f / 512.0f);
    EXPECT_FLOAT_EQ(k[1].hoehe, 0.1f);
    EXPECT_TRUE(f.finden(BGRABild()).empty());

    // The bokeh's background search takes the largest face from it.
    NativFOFokusSuche suche(std::make_shared<Gesichtsfokus>(quelle));
    const BGRABild bild = testbild::verlauf(1024, 600);
    suche.anstossen(&bild);
    NativFOFokusSuche::abwarten();
    const auto g = suche.gesicht();
    ASSERT_TRUE(g.has_value());
    EXPECT_FLOAT_EQ(g->x, 0.3125f);
    EXPECT_FLOAT_EQ(g->y, 0.35f);
    EXPECT_FLOAT_EQ(g->hoehe, 0.2f);
}

TEST(Gesichtsfokus, DieFamilieSetztDenEchtenFinderEin) {
    Effektliste l;
    familie_gesichter(l);
    EXPECT_EQ(l.size(), 5u);
    EXPECT_NE(dynamic_cast<const Gesichtsfokus*>(FOGesichtsfinder::aktuell().get()), nullptr);
    FOGesichtsfinder::setzen(nullptr);
}

}  // namespace
