// The rotary knob driven by synthetic mouse events: drags, catching at home,
// clicks at the four sides, the dead centre, double clicks, the readouts.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>

#include <cmath>
#include <optional>

#include "AnsichtHilfen.h"
#include "Drehregler.h"

namespace {

enum class Art { plain, lautstaerke, filter };

// A knob bound to a plain variable, with a clock of the test's own.
struct Knopf {
    explicit Knopf(Art art, float start) : r(QStringLiteral("K"), Qt::green, art == Art::lautstaerke, art == Art::filter, 58, 44) {
        wert = start;
        r.wertSetzen(start);
        r.aendern = [this](float w) {
            wert = w;
            ++aenderungen;
            r.wertSetzen(w);
        };
        r.uhrSetzen([this] { return uhr; });
    }
    // A point given in the knob square's own coordinates.
    QPointF imFeld(double x, double y) const { return r.knopfFeld().topLeft() + QPointF(x, y); }

    Drehregler r;
    float wert = 0.0f;
    int aenderungen = 0;
    double uhr = 100.0;
};

TEST(Drehregler, ZiehenRastetAnDerHeimstellungEin) {
    struct Fall {
        Art art;
        float start;
        QPointF um;  // drag from the square's centre
        float erwartet;
        bool eingerastet;
    };
    const Fall faelle[] = {
        {Art::lautstaerke, 0.5f, {0, -45}, 0.8f, true},   // up 45: exactly home, caught
        {Art::lautstaerke, 0.5f, {0, -40}, 0.8f, true},   // raw 0.7667 is within 0.04
        {Art::lautstaerke, 0.5f, {0, -50}, 0.8f, true},   // raw 0.8333 too
        {Art::lautstaerke, 0.5f, {0, -60}, 0.9f, false},  // raw 0.9 is not
        {Art::lautstaerke, 0.5f, {30, 0}, 0.7f, false},   // right counts like up
        {Art::lautstaerke, 0.5f, {0, 300}, 0.0f, false},  // clamped at 0
        {Art::filter, 0.2f, {0, -42}, 0.5f, true},        // raw 0.48: caught at the centre
        {Art::filter, 0.2f, {-15, 0}, 0.1f, false},
        {Art::plain, 0.5f, {0, -45}, 0.8f, false},        // a plain knob never catches
        {Art::plain, 0.9f, {0, -150}, 1.0f, false},
    };
    for (const Fall& f : faelle) {
        Knopf k(f.art, f.start);
        const QPointF mitte = k.r.knopfFeld().center();
        ansicht::ziehen(&k.r, mitte, f.um);
        EXPECT_NEAR(k.wert, f.erwartet, 1e-6f) << f.um.x() << "," << f.um.y();
        EXPECT_EQ(k.r.eingerastet(), f.eingerastet) << f.um.x() << "," << f.um.y();
    }
}

TEST(Drehregler, DruckNaheDerHeimstellungRastetSofortEin) {
    Knopf k(Art::lautstaerke, 0.78f);
    ansicht::maus(&k.r, QEvent::MouseButtonPress, k.imFeld(22, 22));
    EXPECT_EQ(k.wert, 0.8f);
    EXPECT_TRUE(k.r.eingerastet());
    ansicht::maus(&k.r, QEvent::MouseButtonRelease, k.imFeld(22, 22));  // dead centre: stays
    EXPECT_EQ(k.wert, 0.8f);
}

TEST(Drehregler, KlickSetztDenWertUnterDemZeiger) {
    struct Fall {
        const char* wo;
        QPointF punkt;  // in the 44 × 44 square
        std::optional<float> erwartet;  // none: unchanged
    };
    const Fall faelle[] = {
        {"oben", {22, 4}, 0.5f},
        {"rechts", {40, 22}, 5.0f / 6.0f},
        {"links", {4, 22}, 1.0f / 6.0f},
        {"unten links", {20, 40}, 0.0f},
        {"unten rechts", {24, 40}, 1.0f},
        {"10 % neben der Mitte", {22 + 4.4, 22}, std::nullopt},
        {"Mitte", {22, 22}, std::nullopt},
    };
    for (const Fall& f : faelle) {
        Knopf k(Art::plain, 0.3f);
        ansicht::klicken(&k.r, k.imFeld(f.punkt.x(), f.punkt.y()));
        EXPECT_NEAR(k.wert, f.erwartet.value_or(0.3f), 1e-6f) << f.wo;
        if (!f.erwartet) {
            EXPECT_EQ(k.aenderungen, 0) << f.wo;
        }
    }
}

TEST(Drehregler, KlickNebenDemKnopfTutNichts) {
    Knopf k(Art::plain, 0.3f);
    ansicht::klicken(&k.r, QPointF(k.r.knopfFeld().center().x(), k.r.knopfFeld().bottom() + 10));  // on the title
    EXPECT_EQ(k.aenderungen, 0);
}

TEST(Drehregler, DoppelklickSetztDieHeimstellung) {
    struct Fall {
        Art art;
        float erwartet;
    };
    for (const Fall& f : {Fall{Art::lautstaerke, 0.8f}, Fall{Art::filter, 0.5f}, Fall{Art::plain, 0.0f}}) {
        Knopf k(f.art, 0.3f);
        ansicht::klicken(&k.r, k.imFeld(4, 22));
        k.uhr += 0.1;
        // Qt delivers the second press of a double click as its own event.
        ansicht::maus(&k.r, QEvent::MouseButtonDblClick, k.imFeld(40, 22));
        ansicht::maus(&k.r, QEvent::MouseButtonRelease, k.imFeld(40, 22));
        EXPECT_EQ(k.wert, f.erwartet);
    }
    // Clicks further apart than the double-click interval are two clicks.
    Knopf k(Art::lautstaerke, 0.3f);
    ansicht::klicken(&k.r, k.imFeld(4, 22));
    k.uhr += QApplication::doubleClickInterval() / 1000.0 + 0.01;
    ansicht::klicken(&k.r, k.imFeld(40, 22));
    EXPECT_NEAR(k.wert, 5.0f / 6.0f, 1e-6f);
}

TEST(Drehregler, NurDieVerschiebungBeimLoslassenMachtDenKlick) {
    {
        // Out and back to within 3 px: a click at the release point (above the centre).
        Knopf k(Art::plain, 0.3f);
        ansicht::maus(&k.r, QEvent::MouseButtonPress, k.imFeld(22, 4));
        ansicht::maus(&k.r, QEvent::MouseMove, k.imFeld(22, -26));
        ansicht::maus(&k.r, QEvent::MouseMove, k.imFeld(22, 6));
        ansicht::maus(&k.r, QEvent::MouseButtonRelease, k.imFeld(22, 6));
        EXPECT_NEAR(k.wert, 0.5f, 1e-6f);
    }
    {
        // Ending 4 px away: a drag, no click.
        Knopf k(Art::plain, 0.3f);
        ansicht::ziehen(&k.r, k.imFeld(22, 4), {4, 0});
        EXPECT_NEAR(k.wert, 0.3f + 4.0f / 150.0f, 1e-6f);
    }
}

TEST(Drehregler, Anzeigen) {
    struct Fall {
        Art art;
        float wert;
        const char* text;
    };
    const Fall faelle[] = {
        {Art::filter, 0.51f, "aus"},   {Art::filter, 0.5f, "aus"},     {Art::filter, 0.4f, "TP 20"},
        {Art::filter, 0.75f, "HP 50"}, {Art::filter, 0.0f, "TP 100"},  {Art::filter, 1.0f, "HP 100"},
        {Art::filter, 0.485f, "TP 3"}, {Art::lautstaerke, 0.8f, "80"}, {Art::lautstaerke, 0.125f, "13"},
        {Art::plain, 0.0f, "0"},       {Art::plain, 1.0f, "100"},
    };
    for (const Fall& f : faelle) {
        Knopf k(f.art, f.wert);
        EXPECT_EQ(k.r.anzeige().toStdString(), f.text) << f.wert;
    }
}

TEST(Drehregler, ZugangAlsSchieber) {
    Knopf k(Art::lautstaerke, 0.5f);
    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(&k.r);
    ASSERT_NE(zugang, nullptr);
    EXPECT_EQ(zugang->role(), QAccessible::Slider);
    EXPECT_EQ(zugang->text(QAccessible::Name).toStdString(), "K");
    QAccessibleValueInterface* wert = zugang->valueInterface();
    ASSERT_NE(wert, nullptr);
    EXPECT_DOUBLE_EQ(wert->minimumStepSize().toDouble(), 0.05);
    wert->setCurrentValue(0.25);
    EXPECT_EQ(k.wert, 0.25f);
}

TEST(Drehregler, LageImFensterUnterDerKennung) {
    QWidget fenster;
    fenster.resize(300, 200);
    auto* r = new Drehregler(QStringLiteral("Filter"), Qt::red, false, true, 58, 44, QStringLiteral("testknopf"), &fenster);
    r->move(40, 30);
    fenster.show();
    const QRectF lage = Drehregler::lagen().at(QStringLiteral("testknopf"));
    EXPECT_EQ(lage, QRectF(r->knopfFeld().translated(40, 30)));
    r->move(70, 30);
    EXPECT_EQ(Drehregler::lagen().at(QStringLiteral("testknopf")).left(), r->knopfFeld().left() + 70);
}

}  // namespace
