// The whole family through the engine and the effect API: the menu group,
// a 1 x 1 target, and the same frame giving the same bytes after a restart.

#include <gtest/gtest.h>

#include "GpuTestHilfen.h"
#include "LaEffekt.h"
#include "LichtReferenz.h"
#include "Videoeffekte.h"

namespace {

Effektliste familie() {
    Effektliste l;
    NativLichtAtmosphaere::effekte(l);
    return l;
}

TEST(LichtFamilie, ImEffektmenue) {
    Videoeffekte v(familie());
    const auto gruppen = Videoeffekte::gruppieren(v.liste());
    ASSERT_EQ(gruppen.size(), 1u);
    EXPECT_EQ(gruppen[0].kategorie, "Licht & Atmosphäre");
    const std::vector<std::string> titel{"Lichtstrahlen", "Nebel & Dunst", "Regen auf der Scheibe", "Schneefall",
                                         "Hitzeflimmern", "Unterwasser",   "Sonnenreflex",          "Glühen",
                                         "Wärmebild",     "Nachtsicht"};
    ASSERT_EQ(gruppen[0].eintraege.size(), titel.size());
    for (size_t i = 0; i < titel.size(); ++i) {
        EXPECT_EQ(gruppen[0].eintraege[i].name, titel[i]);
        EXPECT_EQ(gruppen[0].eintraege[i].titel, titel[i]);
    }
}

TEST(LichtFamilie, EinPixelZielUndGleicheBytes) {
    Pruefstand p{familie()};
    const BGRABild punkt = testbild::flach(1, 1, 30, 200, 250);
    const BGRABild szene = lichtreferenz::szene(24, 18);
    for (const std::string& name : p.nativ.namen()) {
        const BGRABild a = p.rendern(punkt, {name}, 1.0);
        EXPECT_EQ(a.breite, 1) << name;
        EXPECT_EQ(a.hoehe, 1) << name;
        // A restart (time going back) renders the same frame to the same bytes.
        const BGRABild b = p.rendern(szene, {name}, 0.5);
        p.rendern(szene, {name}, 0.54);
        EXPECT_EQ(p.rendern(szene, {name}, 0.5), b) << name;
    }
    EXPECT_FALSE(p.nativ.fehler()) << *p.nativ.fehler();
    EXPECT_EQ(p.nativ.namen().size(), 10u);
}

}  // namespace
