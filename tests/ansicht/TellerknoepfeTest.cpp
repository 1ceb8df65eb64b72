// The side buttons of a turntable on the model: speeds and their factors,
// brake and backspin, dimmed and dead while the track does not play.

#include <gtest/gtest.h>

#include "AnsichtHilfen.h"
#include "Tellerknoepfe.h"

namespace {

using TellerknoepfeTestArt = Schleifenspur::Kunststueck::Art;

TEST(Tellerknoepfe, GeschwindigkeitenReihum) {
    ansicht::Modell a;
    a.spielt(0);
    Tellerknoepfe knoepfe(*a.m, 0);
    auto* platte = ansicht::finde<RunderKnopf>(knoepfe, QStringLiteral("platte1"));
    struct Schritt {
        double faktor;  // after the press
        const char* text;
        bool leuchtet;
    };
    // From 33: 45, ½, 33 again.
    const Schritt schritte[] = {{1.35, "45", true}, {0.5, "½", true}, {1.0, "33", false}, {1.35, "45", true}};
    EXPECT_EQ(platte->text().toStdString(), "33");
    EXPECT_FALSE(platte->leuchtet());
    for (const Schritt& s : schritte) {
        ansicht::klicken(platte);
        EXPECT_EQ(a.m->spur(0).platte, s.faktor);
        EXPECT_EQ(platte->text().toStdString(), s.text);
        EXPECT_EQ(platte->leuchtet(), s.leuchtet);
        EXPECT_EQ(platte->accessibleName().toStdString(), std::string("Plattengeschwindigkeit ") + s.text);
    }
    // A factor of exactly 1.2 (from a set) reads 33 but is lit; a press goes to 1.
    a.m->plattenFaktor(0, 1.2);
    EXPECT_EQ(platte->text().toStdString(), "33");
    EXPECT_TRUE(platte->leuchtet());
    ansicht::klicken(platte);
    EXPECT_EQ(a.m->spur(0).platte, 1.0);
}

TEST(Tellerknoepfe, NaechsterFaktorUndText) {
    struct Fall {
        double platte, naechster;
        const char* text;
    };
    const Fall faelle[] = {{1.0, 1.35, "33"}, {1.35, 0.5, "45"}, {0.5, 1.0, "½"},
                           {1.2, 1.0, "33"},  {1.21, 0.5, "45"}, {0.74, 1.0, "½"}, {0.75, 1.0, "33"}};
    for (const Fall& f : faelle) {
        EXPECT_EQ(Tellerknoepfe::naechsterFaktor(f.platte), f.naechster) << f.platte;
        EXPECT_EQ(Tellerknoepfe::plattenText(f.platte).toStdString(), f.text) << f.platte;
    }
}

TEST(Tellerknoepfe, GedimmtUndTotWennDieSpurNichtSpielt) {
    ansicht::Modell a;
    a.spielt(1);
    a.m->klick(1);  // pause
    ASSERT_EQ(a.m->spur(1).zustand, Spurzustand::pause);
    for (const int spur : {0, 1}) {  // empty and paused
        Tellerknoepfe knoepfe(*a.m, spur);
        const QString n = QString::number(spur + 1);
        for (const char* name : {"platte", "bremsen", "backspin"}) {
            auto* k = ansicht::finde<RunderKnopf>(knoepfe, QLatin1String(name) + n);
            EXPECT_FALSE(k->isEnabled()) << name;
            EXPECT_EQ(k->deckkraft(), 0.45) << name;
            ansicht::klicken(k);
        }
        EXPECT_EQ(a.m->spur(spur).platte, 1.0);
        EXPECT_EQ(a.m->spur(spur).kunststueck.art, TellerknoepfeTestArt::keins);
        // The crate button's place is not part of the group.
        EXPECT_TRUE(ansicht::finde(knoepfe, QStringLiteral("kiste") + n)->isEnabled());
    }
}

TEST(Tellerknoepfe, BremsenUndBackspin) {
    ansicht::Modell a;
    a.spielt(0);
    Tellerknoepfe knoepfe(*a.m, 0);
    auto* bremsen = ansicht::finde<RunderKnopf>(knoepfe, QStringLiteral("bremsen1"));
    auto* backspin = ansicht::finde<RunderKnopf>(knoepfe, QStringLiteral("backspin1"));
    EXPECT_EQ(bremsen->symbol(), Symbolzeichner::Symbol::stopp);
    EXPECT_FALSE(bremsen->leuchtet());
    EXPECT_EQ(bremsen->deckkraft(), 1.0);

    // Right after a backspin press the button is lit, before any tick.
    ansicht::klicken(backspin);
    EXPECT_EQ(a.m->spur(0).kunststueck.art, TellerknoepfeTestArt::backspin);
    EXPECT_TRUE(backspin->leuchtet());
    // It ends waiting for the downbeat (stop symbol, lit), then plays on.
    for (int i = 0; i < 40 && a.m->spur(0).kunststueck.art == TellerknoepfeTestArt::backspin; ++i) a.laufen(1600, true);
    ASSERT_EQ(a.m->spur(0).kunststueck.art, TellerknoepfeTestArt::wartetEins);
    EXPECT_FALSE(backspin->leuchtet());
    EXPECT_EQ(bremsen->symbol(), Symbolzeichner::Symbol::stopp);
    EXPECT_TRUE(bremsen->leuchtet());
    for (int i = 0; i < 80 && a.m->spur(0).kunststueck.art != TellerknoepfeTestArt::keins; ++i) a.laufen(1600, true);
    ASSERT_EQ(a.m->spur(0).kunststueck.art, TellerknoepfeTestArt::keins);
    EXPECT_FALSE(bremsen->leuchtet());

    // The brake: play symbol, lit, "Wieder anwerfen".
    ansicht::klicken(bremsen);
    ASSERT_EQ(a.m->spur(0).kunststueck.art, TellerknoepfeTestArt::bremsen);
    EXPECT_EQ(bremsen->symbol(), Symbolzeichner::Symbol::spielen);
    EXPECT_TRUE(bremsen->leuchtet());
    EXPECT_EQ(bremsen->accessibleName().toStdString(), "Wieder anwerfen");
    for (int i = 0; i < 80 && a.m->spur(0).kunststueck.art == TellerknoepfeTestArt::bremsen; ++i) a.laufen(1600, true);
    ASSERT_EQ(a.m->spur(0).kunststueck.art, TellerknoepfeTestArt::steht);
    // Stopped by the brake, the track still counts as playing: the buttons stay usable.
    EXPECT_TRUE(bremsen->isEnabled());
    ansicht::klicken(bremsen);
    const TellerknoepfeTestArt danach = a.m->spur(0).kunststueck.art;
    EXPECT_TRUE(danach == TellerknoepfeTestArt::wartetEins || danach == TellerknoepfeTestArt::keins);
    EXPECT_EQ(bremsen->symbol(), Symbolzeichner::Symbol::stopp);
    EXPECT_EQ(bremsen->leuchtet(), danach == TellerknoepfeTestArt::wartetEins);
    EXPECT_EQ(bremsen->accessibleName().toStdString(), "Bremsen");
}

}  // namespace
