// The header bar on the model: the tempo readout and its typed entry, tap,
// the switches that follow the model, play-all and listening.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "AnsichtHilfen.h"
#include "Kopfleiste.h"

namespace {

// Comma and point both work as the decimal sign, and an exponent is accepted. Blanks at either
// end, leftover letters and a second comma reject the whole text. The range is not checked at this
// stage: 500 is read as a number here, and the next test shows that it does not become the tempo.
TEST(Kopfleiste, TempoLesen) {
    struct Fall {
        const char* text;
        std::optional<double> bpm;
    };
    const Fall faelle[] = {
        {"120", 120.0},   {"120,5", 120.5},    {"99.5", 99.5},        {"1e2", 100.0},       {"500", 500.0},
        {"", std::nullopt}, {" 120", std::nullopt}, {"\t120", std::nullopt}, {"120 ", std::nullopt},
        {"12a", std::nullopt}, {"1,2,3", std::nullopt}, {",", std::nullopt}, {"BPM", std::nullopt},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Kopfleiste::bpmLesen(QString::fromUtf8(f.text)), f.bpm) << f.text;
}

// Typed into the entry through key events: what reaches the model.
TEST(Kopfleiste, TempoEintippen) {
    ansicht::Modell a;
    Kopfleiste leiste(*a.m);
    leiste.resize(1200, 60);
    leiste.show();
    // The readout takes the double click that opens the entry; the field below receives the keys.
    QWidget* anzeige = ansicht::finde(leiste, QStringLiteral("bpm"));
    auto* feld = ansicht::finde<QLineEdit>(leiste, QStringLiteral("bpmFeld"));
    struct Fall {
        const char* text;
        double danach;  // the tempo afterwards; it starts at 100
    };
    const Fall faelle[] = {
        {"120,5", 120.5}, {"120", 120.0}, {" 120", 100.0}, {"12a", 100.0}, {"", 100.0}, {"500", 100.0}, {"99.5", 99.5},
    };
    for (const Fall& f : faelle) {
        // Set back for each row, so that 100 afterwards means the typed text was refused and not
        // that an earlier row's tempo remained.
        a.m->bpmSetzen(100.0, "Test");
        ansicht::maus(anzeige, QEvent::MouseButtonDblClick, QPointF(10, 5));
        ASSERT_TRUE(leiste.bpmTippen()) << f.text;
        // The entry has to open empty, whatever the row before had typed.
        EXPECT_TRUE(leiste.bpmText().isEmpty());
        for (const QChar z : QString::fromUtf8(f.text)) ansicht::taste(feld, z.unicode(), QString(z));
        // The field itself takes even "12a" and a leading blank. Refusal happens only when the
        // text is taken over.
        EXPECT_EQ(feld->text(), QString::fromUtf8(f.text));
        ansicht::taste(feld, Qt::Key_Return, QStringLiteral("\r"));
        // The entry closes and empties whether or not the text was accepted. For 500 the model
        // keeps its 100 although the text is a valid number.
        EXPECT_EQ(a.m->bpm(), f.danach) << f.text;
        EXPECT_FALSE(leiste.bpmTippen()) << f.text;
        EXPECT_TRUE(leiste.bpmText().isEmpty()) << f.text;
    }
    // "OK" takes it over too; a second take-over finds the text empty and only closes.
    ansicht::maus(anzeige, QEvent::MouseButtonDblClick, QPointF(10, 5));
    feld->setText(QStringLiteral("133"));
    ansicht::klicken(ansicht::finde(leiste, QStringLiteral("bpmOk")));
    EXPECT_EQ(a.m->bpm(), 133.0);
    // The first take-over emptied the text, and an empty text reads as no number, so the tempo
    // stays at 133.
    leiste.bpmUebernehmen();
    EXPECT_EQ(a.m->bpm(), 133.0);
    // Closed from outside, the entry keeps its text until it opens again.
    ansicht::maus(anzeige, QEvent::MouseButtonDblClick, QPointF(10, 5));
    feld->setText(QStringLiteral("140"));
    // Hiding the entry directly bypasses both Return and "OK", so the 140 must not reach the
    // model.
    ansicht::finde(leiste, QStringLiteral("bpmEingabe"))->hide();
    EXPECT_FALSE(leiste.bpmTippen());
    EXPECT_EQ(leiste.bpmText().toStdString(), "140");
    EXPECT_EQ(a.m->bpm(), 133.0);
    ansicht::maus(anzeige, QEvent::MouseButtonDblClick, QPointF(10, 5));
    // Clearing belongs to opening: the 140 kept until now is gone once the readout is
    // double-clicked again.
    EXPECT_TRUE(leiste.bpmText().isEmpty());
}

TEST(Kopfleiste, AnzeigeUndSchalterOhneUndMitTempo) {
    ansicht::Modell a;
    Kopfleiste leiste(*a.m);
    leiste.resize(1200, 60);
    leiste.show();
    QWidget* anzeige = ansicht::finde(leiste, QStringLiteral("bpm"));
    auto* metronom = ansicht::finde<QCheckBox>(leiste, QStringLiteral("metronom"));
    auto* sync = ansicht::finde(leiste, QStringLiteral("sync"));
    // Without a tempo the readout shows a dash, and the two switches that need one are disabled.
    // The metronome's tooltip gives the reason.
    EXPECT_EQ(anzeige->accessibleName().toStdString(), "— BPM");
    EXPECT_FALSE(metronom->isEnabled());
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_TRUE(metronom->toolTip().contains(QStringLiteral("braucht zuerst ein Tempo")));

    a.m->bpmSetzen(99.5, "Test");
    // The decimal appears only when it is needed: 99.5 keeps it, a full 120 does without.
    EXPECT_EQ(anzeige->accessibleName().toStdString(), "99.5 BPM");
    a.m->bpmSetzen(120.0, "Test");
    EXPECT_EQ(anzeige->accessibleName().toStdString(), "120 BPM");
    EXPECT_TRUE(metronom->isEnabled());
    EXPECT_TRUE(sync->isEnabled());
    ansicht::klicken(metronom);
    // Both ends are checked, since a switch could change its own mark without reaching the model.
    EXPECT_TRUE(a.m->metronomAn());
    EXPECT_TRUE(metronom->isChecked());

    // "Takt" writes the model's flag; the model's change shows on the switch.
    auto* takt = ansicht::finde<QCheckBox>(leiste, QStringLiteral("takt"));
    EXPECT_EQ(takt->isChecked(), a.m->quantisieren());
    // The starting value is read and not assumed, so the test holds for either default. The click
    // tests the way from switch to model, the setter after it the way back.
    const bool vorher = a.m->quantisieren();
    ansicht::klicken(takt);
    EXPECT_EQ(a.m->quantisieren(), !vorher);
    a.m->quantisierenSetzen(vorher);
    EXPECT_EQ(takt->isChecked(), vorher);
}

TEST(Kopfleiste, TippenGibtDasTempo) {
    ansicht::Modell a;
    Kopfleiste leiste(*a.m);
    leiste.resize(1200, 60);
    leiste.show();
    QWidget* tap = ansicht::finde(leiste, QStringLiteral("tippen"));
    // Six taps give five gaps of 24000 frames. Time advances by the driver's output and not by the
    // clock, so a slow machine gets the same tempo: 60 / 0.5 s = 120.
    for (int i = 0; i < 6; ++i) {
        ansicht::klicken(tap);
        a.treiber->ausgabe(24000);  // half a second of engine time: 120 BPM
    }
    ASSERT_TRUE(a.m->bpm().has_value());
    EXPECT_NEAR(*a.m->bpm(), 120.0, 0.5);
    // Compared through the bar's own formatting, because the tapped tempo may differ slightly from
    // 120 and the text would then differ as well.
    EXPECT_EQ(ansicht::finde(leiste, QStringLiteral("bpm"))->accessibleName().toStdString(),
              Kopfleiste::bpmAnzeige(a.m->bpm()).toStdString());
}

TEST(Kopfleiste, AlleSpielenFolgtDenSpuren) {
    ansicht::Modell a;
    Kopfleiste leiste(*a.m);
    auto* alle = ansicht::finde<QPushButton>(leiste, QStringLiteral("allespielen"));
    EXPECT_EQ(alle->accessibleName().toStdString(), "Alle spielen");
    EXPECT_EQ(alle->toolTip().toStdString(), "Alle Teller gemeinsam von vorne starten (Strg+⏎)");
    // A single playing track is enough to turn the button from starting all to stopping all.
    a.spielt(2);
    EXPECT_EQ(alle->accessibleName().toStdString(), "Alle anhalten");
    EXPECT_EQ(alle->toolTip().toStdString(), "Alle Teller anhalten (Strg+⏎)");
    // The bar is not shown in this test, so the button is given a definite size before it is
    // clicked.
    alle->resize(80, 30);
    ansicht::klicken(alle);
    // The model's tick comes before the track's state is read; the button's name must follow that
    // state back.
    a.m->tick();
    EXPECT_NE(a.m->spur(2).zustand, Spurzustand::wiedergabe);
    EXPECT_EQ(alle->accessibleName().toStdString(), "Alle spielen");
}

TEST(Kopfleiste, HoerenNurMitMikrofon) {
    ansicht::Modell a;
    Kopfleiste leiste(*a.m);
    auto* hoeren = ansicht::finde<QCheckBox>(leiste, QStringLiteral("hoeren"));
    // A precondition, not the subject: the helper's default model has the microphone allowed, and
    // the checks below mean nothing without that.
    ASSERT_EQ(a.m->mikrofonStatus().art, Tonmaschine::Mikrofonstatus::Art::erlaubt);
    EXPECT_TRUE(hoeren->isEnabled());
    hoeren->resize(80, 30);
    ansicht::klicken(hoeren);
    EXPECT_TRUE(a.m->hoeren());
    EXPECT_TRUE(hoeren->isChecked());

    // The second model is made without an allowed microphone and gets a bar of its own. There the
    // switch is disabled and its tooltip names what is needed.
    ansicht::Modell ohne(true);
    Kopfleiste leiste2(*ohne.m);
    auto* aus = ansicht::finde<QCheckBox>(leiste2, QStringLiteral("hoeren"));
    ASSERT_NE(ohne.m->mikrofonStatus().art, Tonmaschine::Mikrofonstatus::Art::erlaubt);
    EXPECT_FALSE(aus->isEnabled());
    EXPECT_TRUE(aus->toolTip().startsWith(QStringLiteral("Hören = Tempo durch Schnalzen. Braucht")));
}

}  // namespace
