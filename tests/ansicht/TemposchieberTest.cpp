// The track tempo slider: knob position and readout for a factor, the snap
// to 1, the limits, pressing the knob, the double click, and the slider in a
// tile on a started model.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>

#include "AnsichtHilfen.h"
#include "Einstellungen.h"
#include "Spurkachel.h"
#include "Temposchieber.h"

namespace {

// A slider on its own, `hoehe` high inside its frame, that counts what it
// reports.
struct Allein {
    explicit Allein(double hoehe = 122.0) {
        s.setGeometry(QRect(0, 0, 34, static_cast<int>(hoehe)).marginsAdded(Temposchieber::ueberstand()));
        s.aendern = [this](double f) {
            geschrieben.push_back(f);
            s.faktorSetzen(f);
        };
        s.losgelassen = [this] { ++los; };
        s.show();
    }
    // A point on the track, `y` from the frame's top.
    QPointF bei(double y) const { return {17.0, s.rahmen().top() + y}; }
    Temposchieber s;
    std::vector<double> geschrieben;
    int los = 0;
};

TEST(Temposchieber, KnopfUndAnzeige) {
    const double b = 100.0;
    EXPECT_NEAR(Temposchieber::knopfY(1.12, b), 0.0, 1e-9);
    EXPECT_EQ(Temposchieber::knopfY(1.0, b), 50.0);
    EXPECT_NEAR(Temposchieber::knopfY(0.88, b), 100.0, 1e-9);

    const struct {
        double faktor;
        const char* text;
    } texte[] = {{1.0, "±0"},     {1.0004, "±0"},  {0.9996, "±0"},  {1.0006, "+0.1"},
                 {1.12, "+12.0"}, {0.88, "-12.0"}, {1.035, "+3.5"}, {0.97, "-3.0"}};
    for (const auto& t : texte) EXPECT_EQ(Temposchieber::anzeige(t.faktor).toStdString(), t.text) << t.faktor;
}

TEST(Temposchieber, FaktorAusDerZeigerlage) {
    const double b = 100.0;
    const struct {
        double p, b, faktor;
    } faelle[] = {
        {0, b, 1.12},    {-40, b, 1.12},  {100, b, 0.88}, {180, b, 0.88}, {25, b, 1.06},
        {50, b, 1.0},    {51.2, b, 1.0},  {48.8, b, 1.0}, // within 1.25 % of the travel: exactly 1
        {51.3, b, 1.0 - 1.3 / 50.0 * 0.12},
        // A travel of 1 point or less is not divided.
        {0.5, 1, 1.0},   {0.0, 0.5, 1.12}, {1.0, 0.0, 0.88},
    };
    for (const auto& f : faelle) EXPECT_NEAR(Temposchieber::faktorBei(f.p, f.b), f.faktor, 1e-12) << f.p << " " << f.b;
    EXPECT_EQ(Temposchieber::faktorBei(51.2, b), 1.0) << "snapped to exactly 1";
}

TEST(Temposchieber, ZiehenDrueckenUndDoppelklick) {
    Allein t;  // travel 100
    ASSERT_EQ(t.s.weg(), 100.0);

    // To the top and past it; the drag writes on every move.
    ansicht::ziehen(&t.s, t.bei(50), QPointF(0, -90));
    EXPECT_EQ(t.s.faktor(), 1.12);
    EXPECT_EQ(t.geschrieben.size(), 6u);
    EXPECT_EQ(t.los, 1);
    ansicht::ziehen(&t.s, t.bei(0), QPointF(0, 300));
    EXPECT_EQ(t.s.faktor(), 0.88);
    EXPECT_EQ(t.los, 2);

    // Pressing the knob off centre and letting go writes the same factor again.
    t.geschrieben.clear();
    ansicht::klicken(&t.s, t.bei(100 - 5));
    ASSERT_EQ(t.geschrieben.size(), 1u);
    EXPECT_NEAR(t.geschrieben[0], 0.88, 1e-12);
    EXPECT_EQ(t.los, 3);

    // Pressing the track far from the knob jumps there.
    ansicht::klicken(&t.s, t.bei(25));
    EXPECT_NEAR(t.s.faktor(), 1.06, 1e-12);

    // A double click, as Qt delivers it, ends at exactly 1 and lets go.
    t.los = 0;
    ansicht::klicken(&t.s, t.bei(10));
    ansicht::maus(&t.s, QEvent::MouseButtonDblClick, t.bei(10));
    ansicht::maus(&t.s, QEvent::MouseButtonRelease, t.bei(10));
    EXPECT_EQ(t.s.faktor(), 1.0);
    EXPECT_EQ(t.geschrieben.back(), 1.0);
    EXPECT_EQ(t.los, 2) << "once for the first click, once for the double click";
}

TEST(Temposchieber, InDerKachelAmModell) {
    ansicht::Modell a;
    a.spielt(0);
    Spurkachel k(*a.m, 0);
    k.setGeometry(Spurkachel::rahmen(QPointF(300, 300), 420));
    k.show();
    QCoreApplication::processEvents();
    auto* s = ansicht::finde<Temposchieber>(k, QStringLiteral("tempo1"));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->toolTip().toStdString(),
              "Tempo dieser Spur: Griff ziehen oder auf die Schiene klicken, oben = schneller, unten = langsamer "
              "(±12 %). Doppelklick = Mitte");

    const double oben = s->rahmen().top();
    const double b = s->weg();
    ansicht::ziehen(s, QPointF(17, oben + b / 2), QPointF(0, -b));
    EXPECT_EQ(a.m->spur(0).tempoFaktor, 1.12);
    EXPECT_EQ(Temposchieber::anzeige(s->faktor()).toStdString(), "+12.0");

    // A factor set elsewhere moves the knob.
    a.m->tempoFaktor(0, 0.94);
    EXPECT_EQ(s->faktor(), 0.94);

    ansicht::maus(s, QEvent::MouseButtonDblClick, QPointF(17, oben + 3));
    ansicht::maus(s, QEvent::MouseButtonRelease, QPointF(17, oben + 3));
    EXPECT_EQ(a.m->spur(0).tempoFaktor, 1.0);

    // For assistive technology: a slider over the same range that writes
    // the factor.
    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(s);
    ASSERT_NE(zugang, nullptr);
    EXPECT_EQ(zugang->role(), QAccessible::Slider);
    EXPECT_EQ(zugang->text(QAccessible::Name), QStringLiteral("Tempo der Spur"));
    QAccessibleValueInterface* wert = zugang->valueInterface();
    ASSERT_NE(wert, nullptr);
    EXPECT_EQ(wert->minimumValue().toDouble(), 0.88);
    EXPECT_EQ(wert->maximumValue().toDouble(), 1.12);
    wert->setCurrentValue(1.05);
    EXPECT_EQ(a.m->spur(0).tempoFaktor, 1.05);

    // Switched off in the settings, the slot stays empty.
    Einstellungen::tempoSchieber.schreiben(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->isVisible());
}

}  // namespace
