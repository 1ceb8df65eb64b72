// The crossfader on a started model: the position a press sets at the
// worked width, the catch at the middle, the double click, the curve picker
// and what reaches the engine.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>

#include "AnsichtHilfen.h"
#include "CrossfaderAnsicht.h"
#include "Einstellungen.h"
#include "Segmentwahl.h"

namespace {

// The last output sample with a steady loop on each side (track 0 left at
// 0.5, track 1 right at 0.25), after the gains settled.
float ausgabe(ansicht::Modell& a) {
    // The last sample is taken because the gains glide to a new position. The call has to follow
    // the fader or curve change it is meant to measure.
    const auto aus = a.treiber->ausgabe(24000);
    return aus.back();
}

// Both constant loops are weighted with their side's gain and added, then scaled by 0.8: with both
// gains at 1 the result would be 0.8 * (0.5 + 0.25) = 0.6. The gains come from
// Crossfader::verstaerkung itself, so a comparison with this value shows that position and curve
// reach the engine, not that the curve has the right shape.
float crossfaderTestErwartet(double stellung, Crossfader::Kurve kurve) {
    const Crossfader::Seiten g = Crossfader::verstaerkung(stellung, kurve);
    return 0.8f * (0.5f * g.links + 0.25f * g.rechts);
}

}  // namespace

TEST(Crossfader, DruckSetztDieStellungBeiDerArbeitsbreite) {
    ansicht::Modell a;
    CrossfaderAnsicht v(*a.m);
    v.resize(250, 58);
    v.show();
    QWidget* fader = ansicht::finde(v, QStringLiteral("crossfaderRegler"));
    // The x values below hold for this width alone, so another width stops the test here. The
    // knob's centre travels from 13 to 213, leaving 13 pixels at either end, and one pixel is
    // worth 0.01.
    ASSERT_EQ(fader->width(), 226);
    EXPECT_EQ(fader->height(), 24);
    struct Fall {
        double x;
        double stellung;
    };
    // Position is (x - 13) / 200 * 2 - 1, so 163 gives 0.5. Presses at 0 and 240 would give -1.13
    // and 1.27 and are clamped. 114.5 gives 0.015 and is caught at the middle, while 115 gives
    // 0.02 and stays.
    const Fall faelle[] = {
        {13, -1.0},  {113, 0.0},   {213, 1.0},    {0, -1.0},   {240, 1.0},   {163, 0.5},
        {114.5, 0.0}, {111.5, 0.0}, {115, 0.02}, {111, -0.02}, {63, -0.5},
    };
    for (const Fall& f : faelle) {
        ansicht::klicken(fader, QPointF(f.x, 12));
        EXPECT_NEAR(v.stellung(), f.stellung, 1e-12) << f.x;
        // Compared exactly, since the model must hold the very value the view shows, rounding
        // included.
        EXPECT_EQ(a.m->crossfader(), v.stellung()) << f.x;
    }
    // The knob follows a drag.
    ansicht::ziehen(fader, QPointF(13, 12), QPointF(150, 0));
    // The second point is a displacement, not a target: 13 + 150 = 163, which is 0.5.
    EXPECT_NEAR(v.stellung(), 0.5, 1e-12);
}

TEST(Crossfader, GrenzenUndSchmalerFader) {
    const struct {
        double x, breite, stellung;
    } faelle[] = {
        {13, 226, -1.0}, {113, 226, 0.0}, {213, 226, 1.0},
        // Narrower than 27: divided by 1, not by the travel.
        {13, 20, -1.0},  {13.5, 20, 0.0}, {14, 20, 1.0}, {13.25, 26, -0.5},
    };
    // At width 20 the travel counts as 1, so 13.5 gives 0.5 / 1 * 2 - 1 = 0. This keeps the
    // divisor from reaching zero at width 26 or turning negative below it.
    for (const auto& f : faelle)
        EXPECT_DOUBLE_EQ(CrossfaderAnsicht::begrenzt(CrossfaderAnsicht::stellungBei(f.x, f.breite)), f.stellung)
            << f.x << " " << f.breite;
    // The catch ends somewhere above 0.015 and below 0.02. Values outside it pass through
    // unchanged, hence the exact comparisons.
    EXPECT_EQ(CrossfaderAnsicht::begrenzt(0.015), 0.0);
    EXPECT_EQ(CrossfaderAnsicht::begrenzt(-0.015), 0.0);
    EXPECT_EQ(CrossfaderAnsicht::begrenzt(0.02), 0.02);
    EXPECT_EQ(CrossfaderAnsicht::begrenzt(-0.02), -0.02);
    EXPECT_EQ(CrossfaderAnsicht::begrenzt(3.0), 1.0);
    EXPECT_EQ(CrossfaderAnsicht::zugangsWert(0.0), QStringLiteral("Mitte"));
    EXPECT_EQ(CrossfaderAnsicht::zugangsWert(0.25), QStringLiteral("+25 %"));
    EXPECT_EQ(CrossfaderAnsicht::zugangsWert(-1.0), QStringLiteral("-100 %"));
}

TEST(Crossfader, DoppelklickFuehrtZurMitte) {
    ansicht::Modell a;
    CrossfaderAnsicht v(*a.m);
    v.resize(250, 58);
    v.show();
    QWidget* fader = ansicht::finde(v, QStringLiteral("crossfaderRegler"));
    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(fader);
    ASSERT_NE(zugang, nullptr);
    EXPECT_EQ(zugang->role(), QAccessible::Slider);
    EXPECT_EQ(zugang->text(QAccessible::Name), QStringLiteral("Crossfader"));

    ansicht::klicken(fader, QPointF(163, 12));
    EXPECT_EQ(zugang->text(QAccessible::Value), QStringLiteral("+50 %"));
    // Anywhere on the fader, as Qt delivers it: press, release, double click, release.
    ansicht::klicken(fader, QPointF(200, 12));
    ansicht::maus(fader, QEvent::MouseButtonDblClick, QPointF(200, 12));
    // The button is still down after the double click, and x = 220 would drag the knob to the
    // right end (1.07, clamped to 1). The position must stay at 0 all the same.
    ansicht::maus(fader, QEvent::MouseMove, QPointF(220, 12));
    ansicht::maus(fader, QEvent::MouseButtonRelease, QPointF(220, 12));
    EXPECT_EQ(v.stellung(), 0.0);
    EXPECT_EQ(a.m->crossfader(), 0.0);
    EXPECT_EQ(zugang->text(QAccessible::Value), QStringLiteral("Mitte"));

    // Adjustable by a tenth.
    zugang->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(v.stellung(), 0.1, 1e-12);
    // Two steps down from 0.1 lead through the middle to -0.1, so the catch there must not hold
    // the knob back.
    zugang->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    zugang->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(v.stellung(), -0.1, 1e-12);
}

TEST(Crossfader, KurveWirktSofortOhneDenKnopfZuBewegen) {
    ansicht::Modell a;
    // Constant loops make the output independent of the playing position, so a change in level can
    // come from the gains alone.
    a.m->tonmaschine().laden(0, std::vector<float>(48000, 0.5f), false);
    a.m->tonmaschine().laden(1, std::vector<float>(48000, 0.25f), false);
    CrossfaderAnsicht v(*a.m);
    v.resize(250, 58);
    v.show();
    auto* wahl = ansicht::finde<Segmentwahl>(v, QStringLiteral("crossfaderKurve"));
    QWidget* fader = ansicht::finde(v, QStringLiteral("crossfaderRegler"));
    EXPECT_EQ(wahl->auswahl(), QStringLiteral("mittel"));
    ASSERT_EQ(wahl->optionen().size(), 3u);
    EXPECT_EQ(wahl->optionen()[0].text, QStringLiteral("Weich"));
    EXPECT_EQ(wahl->optionen()[2].text, QStringLiteral("Hart"));

    ansicht::klicken(fader, QPointF(193, 12));  // +0.8
    const double stellung = v.stellung();
    EXPECT_NEAR(stellung, 0.8, 1e-12);
    EXPECT_NEAR(ausgabe(a), crossfaderTestErwartet(stellung, Crossfader::Kurve::mittel), 1e-3f);

    // The picker starts on the middle segment, so both clicks bring a real change of curve.
    for (const auto& [segment, name, kurve] : {std::tuple{2, "hart", Crossfader::Kurve::hart},
                                               std::tuple{0, "weich", Crossfader::Kurve::weich}}) {
        ansicht::klicken(wahl, wahl->segmentFeld(segment).center());
        EXPECT_EQ(Einstellungen::crossfaderKurve.lesen(), QString::fromLatin1(name));
        EXPECT_EQ(wahl->auswahl(), QString::fromLatin1(name));
        EXPECT_EQ(v.stellung(), stellung) << "the knob stays";
        // The fader has not been touched since the click on the picker, so the curve must reach
        // the engine without a new position.
        EXPECT_NEAR(ausgabe(a), crossfaderTestErwartet(stellung, kurve), 1e-3f) << name;
    }
    // A curve chosen elsewhere (the settings) shows in the picker.
    Einstellungen::crossfaderKurve.schreiben(QStringLiteral("hart"));
    // No events are processed after the write, so the picker has to be up to date at once.
    EXPECT_EQ(wahl->auswahl(), QStringLiteral("hart"));
}

TEST(Crossfader, UnbekannteKurveWirktAlsMittel) {
    EXPECT_EQ(CrossfaderAnsicht::kurveAus(QStringLiteral("weich")), Crossfader::Kurve::weich);
    EXPECT_EQ(CrossfaderAnsicht::kurveAus(QStringLiteral("hart")), Crossfader::Kurve::hart);
    EXPECT_EQ(CrossfaderAnsicht::kurveAus(QStringLiteral("mittel")), Crossfader::Kurve::mittel);
    EXPECT_EQ(CrossfaderAnsicht::kurveAus(QStringLiteral("laut")), Crossfader::Kurve::mittel);

    ansicht::Modell a;
    // Written past Einstellungen, straight into the store, to put a name there that the picker
    // does not offer. It is in place before the view is built.
    QSettings(QStringLiteral("Vindora"), QStringLiteral("Vindora")).setValue("crossfaderKurve", "laut");
    a.m->tonmaschine().laden(0, std::vector<float>(48000, 0.5f), false);
    a.m->tonmaschine().laden(1, std::vector<float>(48000, 0.25f), false);
    CrossfaderAnsicht v(*a.m);
    v.resize(250, 58);
    v.show();
    // x = 63 is (63 - 13) / 200 * 2 - 1 = -0.5. The press sends position and curve to the engine,
    // where the unknown name must sound like mittel.
    ansicht::klicken(ansicht::finde(v, QStringLiteral("crossfaderRegler")), QPointF(63, 12));
    EXPECT_NEAR(ausgabe(a), crossfaderTestErwartet(-0.5, Crossfader::Kurve::mittel), 1e-3f);
}

TEST(Crossfader, ZeigtBeimErscheinenDieStellungDesModells) {
    ansicht::Modell a;
    a.m->crossfaderStellen(-0.4, Crossfader::Kurve::mittel);
    CrossfaderAnsicht v(*a.m);
    v.resize(250, 58);
    // Until it is shown the view stays at 0, although the model was set before the view was built.
    // The position is taken over on showing, not in the constructor.
    EXPECT_EQ(v.stellung(), 0.0);
    v.show();
    EXPECT_EQ(v.stellung(), -0.4);
}
