// The master tempo slider on a started model: knob position, press and drag,
// the grab, fine mode with Alt, the limits and the double click back to the
// tempo of the recordings.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QVBoxLayout>

#include "AnsichtHilfen.h"
#include "BPMSchieber.h"
#include "Kopfleiste.h"

namespace {

constexpr double kSchieberB = 76.0;

// A loop recorded at `tempo`, which becomes the reference tempo.
void referenz(ansicht::Modell& a, double tempo) {
    a.m->tonmaschine().laden(0, std::vector<float>(48000, 0.1f), false);
    a.m->tonmaschine().tempoAusSchleife(tempo);
    a.m->tick();
    ASSERT_EQ(a.m->referenzTempo(), tempo);
}

struct Schieber {
    explicit Schieber(ansicht::Modell& a) : s(*a.m) {
        s.uhrSetzen([this] { return zeit; });
        s.show();
    }
    double knopf(ansicht::Modell& a) const { return BPMSchieber::knopfX(a.m->bpm(), kSchieberB); }
    BPMSchieber s;
    double zeit = 100.0;
};

}  // namespace

TEST(BPMSchieber, KnopfUndWerteRechnen) {
    EXPECT_NEAR(BPMSchieber::knopfX(std::nullopt, kSchieberB), 67.0 * 60.0 / 140.0 + 4.5, 1e-12) << "where 120 would be";
    const struct {
        double bpm, x;
    } lagen[] = {{60, 4.5}, {50, 4.5}, {200, 71.5}, {250, 71.5}, {130, 4.5 + 67.0 * 0.5}};
    for (const auto& l : lagen) EXPECT_NEAR(BPMSchieber::knopfX(l.bpm, kSchieberB), l.x, 1e-12) << l.bpm;

    const struct {
        double x, versatz, breite, bpm;
    } werte[] = {
        {4.5, 0, kSchieberB, 60},    {71.5, 0, kSchieberB, 200},  {0, 0, kSchieberB, 60},   {500, 0, kSchieberB, 200}, {60, 0, kSchieberB, 176},
        {40, 0, kSchieberB, 134},    {45, 5, kSchieberB, 134},    {38, 0, kSchieberB, 130}, {38.3, 0, kSchieberB, 130.5},
        // Narrower than 10: the travel is not divided, a point past its start is 200.
        {5.5, 0, 8, 200},   {4.5, 0, 8, 60},    {5.4, 0, 8, 186},
    };
    for (const auto& w : werte)
        EXPECT_EQ(BPMSchieber::normalWert(w.x, w.versatz, w.breite), w.bpm) << w.x << " " << w.breite;

    EXPECT_EQ(BPMSchieber::feinWert(120, 30, 40), 120.5);
    EXPECT_EQ(BPMSchieber::feinWert(120, 30, 26), 119.8);
}

TEST(BPMSchieber, DrueckenUndZiehen) {
    struct Fall {
        const char* was;
        std::optional<double> vorher;
        double von;  // where the press lands; < 0: on the knob
        double um;   // horizontal travel of the drag
        double nachher;
    };
    const Fall faelle[] = {
        {"click on the track far from the knob", 120.0, 60, 0, 176},
        {"press on the knob, grid value stays", 120.0, -1, 0, 120},
        {"press on the knob snaps to the grid", 120.3, -1, 0, 120.5},
        {"press on the knob above 200", 250.0, -1, 0, 200},
        {"press on the knob below 60", 55.0, -1, 0, 60},
        {"grabbed off centre keeps its offset", 120.0, -2, 0, 120},
        {"drag past the right end", 120.0, -1, 300, 200},
        {"drag past the left end", 120.0, -1, -300, 60},
        {"no tempo: a click on the track sets the first", std::nullopt, 60, 0, 176},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        ansicht::Modell a;
        if (f.vorher) a.m->bpmSetzen(*f.vorher, "Test");
        Schieber t(a);
        const double von = f.von == -1 ? t.knopf(a) : f.von == -2 ? t.knopf(a) + 6 : f.von;
        ansicht::ziehen(&t.s, QPointF(von, 11), QPointF(f.um, 0));
        EXPECT_EQ(a.m->bpm(), f.nachher);
    }
}

TEST(BPMSchieber, FeinMitAlt) {
    ansicht::Modell a;
    a.m->bpmSetzen(120.0, "Test");
    Schieber t(a);
    const QPointF start(t.knopf(a), 11);
    ansicht::maus(&t.s, QEvent::MouseButtonPress, start, Qt::AltModifier);
    ansicht::maus(&t.s, QEvent::MouseMove, start + QPointF(10, 0), Qt::AltModifier);
    EXPECT_EQ(a.m->bpm(), 120.5);
    ansicht::maus(&t.s, QEvent::MouseMove, start + QPointF(-4, 0), Qt::AltModifier);
    EXPECT_EQ(a.m->bpm(), 119.8);
    // Beyond 200 up to 300 while the knob stays at the right end.
    ansicht::maus(&t.s, QEvent::MouseMove, start + QPointF(3000, 0), Qt::AltModifier);
    EXPECT_EQ(a.m->bpm(), 270.0);
    EXPECT_EQ(BPMSchieber::knopfX(a.m->bpm(), kSchieberB), 71.5);
    ansicht::maus(&t.s, QEvent::MouseMove, start + QPointF(5000, 0), Qt::AltModifier);
    EXPECT_EQ(a.m->bpm(), 300.0);
    // Alt let go: normal mode; the grab is decided now, from the drag's start
    // and the knob where it stands (far away): the knob jumps to the pointer.
    ansicht::maus(&t.s, QEvent::MouseMove, QPointF(40, 11));
    EXPECT_EQ(a.m->bpm(), 134.0);
    // Alt again: fine from the tempo and the pointer of that moment.
    ansicht::maus(&t.s, QEvent::MouseMove, QPointF(40, 11), Qt::AltModifier);
    ansicht::maus(&t.s, QEvent::MouseMove, QPointF(42, 11), Qt::AltModifier);
    EXPECT_EQ(a.m->bpm(), 134.1);
    ansicht::maus(&t.s, QEvent::MouseButtonRelease, QPointF(42, 11));

    // Without a tempo fine mode starts from 120.
    ansicht::Modell b;
    Schieber u(b);
    ansicht::maus(&u.s, QEvent::MouseButtonPress, QPointF(20, 11), Qt::AltModifier);
    ansicht::maus(&u.s, QEvent::MouseMove, QPointF(30, 11), Qt::AltModifier);
    ansicht::maus(&u.s, QEvent::MouseButtonRelease, QPointF(30, 11), Qt::AltModifier);
    EXPECT_EQ(b.m->bpm(), 120.5);
}

TEST(BPMSchieber, DoppelklickZurueckZurAusgangslage) {
    ansicht::Modell a;
    referenz(a, 100.0);
    a.m->bpmSetzen(130.0, "Test");
    Schieber t(a);
    // As Qt delivers a double click: press, release, double click, release.
    const QPointF punkt(60, 11);
    ansicht::klicken(&t.s, punkt);
    EXPECT_EQ(a.m->bpm(), 176.0) << "the first click jumps";
    t.zeit += 0.1;
    ansicht::maus(&t.s, QEvent::MouseButtonDblClick, punkt);
    ansicht::maus(&t.s, QEvent::MouseButtonRelease, punkt);
    EXPECT_EQ(a.m->bpm(), 100.0);
    EXPECT_EQ(a.m->meldung().toStdString(), "Tempo zurück auf 100 BPM.");

    // Two clicks too far apart are two clicks.
    t.zeit += 10.0;
    ansicht::klicken(&t.s, punkt);
    t.zeit += 1.0;
    ansicht::klicken(&t.s, QPointF(40, 11));
    EXPECT_EQ(a.m->bpm(), 134.0);

    // A drag of 3 points or more is no click: the next click is a first one.
    t.zeit += 10.0;
    ansicht::ziehen(&t.s, QPointF(40, 11), QPointF(3, 0));
    t.zeit += 0.1;
    ansicht::klicken(&t.s, QPointF(60, 11));
    EXPECT_EQ(a.m->bpm(), 176.0);
}

TEST(BPMSchieber, OhneReferenzBleibtEsBeiDenKlicks) {
    ansicht::Modell a;
    a.m->bpmSetzen(130.0, "Test");
    Schieber t(a);
    ansicht::klicken(&t.s, QPointF(60, 11));
    t.zeit += 0.1;
    ansicht::maus(&t.s, QEvent::MouseButtonDblClick, QPointF(40, 11));
    ansicht::maus(&t.s, QEvent::MouseButtonRelease, QPointF(40, 11));
    EXPECT_EQ(a.m->bpm(), 134.0);
}

TEST(BPMSchieber, ImKopfUndFuerAssistenz) {
    ansicht::Modell a;
    Kopfleiste leiste(*a.m);
    leiste.resize(1200, 60);
    leiste.show();
    auto* s = ansicht::finde<BPMSchieber>(leiste, QStringLiteral("bpmSchieber"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size(), QSize(76, 22));
    EXPECT_EQ(BPMSchieber::lage(), QRectF(s->mapTo(&leiste, QPoint(0, 0)), QSizeF(76, 22)));
    EXPECT_EQ(s->toolTip().toStdString(),
              "Tempo: Griff ziehen oder auf die Schiene klicken (60–200 BPM, mit Alt fein). Doppelklick auf den "
              "Schieber: zurück auf das Tempo der Aufnahmen. Doppelklick auf die BPM-Zahl: genau eintippen");

    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(s);
    ASSERT_NE(zugang, nullptr);
    EXPECT_EQ(zugang->role(), QAccessible::Slider);
    EXPECT_EQ(zugang->text(QAccessible::Name), QStringLiteral("Tempo"));
    QAccessibleValueInterface* wert = zugang->valueInterface();
    ASSERT_NE(wert, nullptr);
    EXPECT_EQ(wert->currentValue().toDouble(), 120.0) << "no tempo";
    EXPECT_EQ(wert->minimumValue().toDouble(), 60.0);
    EXPECT_EQ(wert->maximumValue().toDouble(), 200.0);
    wert->setCurrentValue(133.3);
    EXPECT_EQ(a.m->bpm(), 133.5);
    EXPECT_EQ(wert->currentValue().toDouble(), 133.5);
}
