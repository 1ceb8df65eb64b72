// The settings window: controls write their keys, captions follow, the
// change hooks reach the model.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>

#include "AnsichtHilfen.h"
#include "Einstellungen.h"
#include "EinstellungenAnsicht.h"

namespace {

namespace E = Einstellungen;

// Operates the settings form control by control and compares what it shows with the stored keys
// and, in some tests, with the model behind it. Controls are found by object name and changed
// through their own setters, clicks or signals; stored values are then read through the setting
// objects, so a check sees what was written and not just what is displayed. Most tests share one
// small holder for model and form. Two build the form themselves: one must store a value before
// the form exists, the other needs the form inside a scroll area.
struct Form {
    Form() : ansicht(*m.m) {}
    // The name is looked up at run time, so renaming a control in the form breaks these tests
    // without a compile error.
    template <class W = QWidget>
    W* feld(const char* name) {
        return ansicht::finde<W>(ansicht, QString::fromLatin1(name));
    }
    // Reads the labels afresh on each call, nested and hidden ones included, because findChildren
    // ignores visibility.
    QStringList texte() {
        QStringList t;
        for (QLabel* l : ansicht.findChildren<QLabel*>()) t << l->text();
        return t;
    }
    // The whole text of a label must match; a check on part of a caption uses filter() on texte()
    // instead.
    bool zeigt(const QString& text) { return texte().contains(text); }

    // Must stay ahead of the form: the form's constructor uses the model, and members are
    // destroyed in reverse order, so the form goes first.
    ansicht::Modell m;
    EinstellungenAnsicht ansicht;
};

TEST(EinstellungenAnsicht, AbschnitteUndBreite) {
    Form f;
    EXPECT_EQ(f.ansicht.width(), 460);
    QStringList titel;
    // The list comparison covers the order too, so a moved section fails as well as a renamed one.
    for (QGroupBox* g : f.ansicht.findChildren<QGroupBox*>()) titel << g->title();
    EXPECT_EQ(titel, (QStringList{"Audio", "Scratchen", "Autoslice", "Tempo", "Metronom", "Aufnahme", "Darstellung",
                                  "Programm", "Export"}));
    EXPECT_NE(f.feld("einstellungVideoTeller"), nullptr);
    EXPECT_NE(f.feld("audioEingang"), nullptr);
}

// The default values as the captions show them.
TEST(EinstellungenAnsicht, StandardBeschriftungen) {
    Form f;
    for (const char* text : {"Empfindlichkeit ×1.00", "Motor-Anlauf 0.35 s nach dem Loslassen",
                             "Platte steht, wenn die Hand 60 ms ruht",
                             "Bremsen (Tape-Stop): Platte läuft in 0.8 s aus. Mit Slip setzt sie beim erneuten Drücken "
                             "auf der Eins im Takt wieder ein, sonst läuft der Motor von hier an.",
                             "Empfindlichkeit 70 %: höher findet auch leise Schläge und Schläge unter einem Ton",
                             "Tempo beim Start: 140 BPM"})
        EXPECT_TRUE(f.zeigt(QString::fromUtf8(text))) << text;
    EXPECT_EQ(f.feld<QSpinBox>("startTempo")->value(), 140);
    EXPECT_TRUE(f.feld<QCheckBox>("latenzAutomatisch")->isChecked());
    EXPECT_TRUE(f.feld<QLabel>("latenzText")->text().startsWith(QStringLiteral("Automatisch: ")));
    EXPECT_EQ(f.feld<QComboBox>("exportFormat")->currentText(), QStringLiteral("WAV (32-bit float)"));
    EXPECT_EQ(f.feld<QComboBox>("autosliceRaster")->currentText(), QStringLiteral("Sechzehntel"));
}

// Sliders and switches write their keys; the captions follow.
TEST(EinstellungenAnsicht, ReglerUndSchalterSchreibenIhreSchluessel) {
    Form f;
    auto* s = f.feld<QSlider>("scratchEmpfindlichkeit");
    // setValue emits valueChanged as a drag does, so no mouse events are needed.
    s->setValue(s->maximum());
    EXPECT_DOUBLE_EQ(E::scratchEmpfindlichkeit.lesen(), 3.0);
    EXPECT_TRUE(f.zeigt(QStringLiteral("Empfindlichkeit ×3.00")));
    auto* b = f.feld<QSlider>("bremsZeit");
    EXPECT_EQ(b->maximum(), 28);  // 0.2 ... 3 in steps of 0.1
    // Position 3 is 0.2 + 3 × 0.1 = 0.5 s, and position 28 is 3.0 s. Tenths are not exact in
    // binary, hence the tolerance.
    b->setValue(3);
    EXPECT_NEAR(E::bremsZeit.lesen(), 0.5, 1e-9);
    EXPECT_TRUE(f.texte().filter(QStringLiteral("Platte läuft in 0.5 s aus.")).size() == 1);

    auto* slip = f.feld<QCheckBox>("slip");
    ASSERT_TRUE(slip->isChecked());
    EXPECT_TRUE(f.texte().filter(QStringLiteral("Während du scratchst")).size() == 1);
    // The caption is replaced, not extended: the slip text must be gone once the other one is
    // there.
    slip->click();
    EXPECT_FALSE(E::slip.lesen());
    EXPECT_TRUE(f.texte().filter(QStringLiteral("Wie ein Plattenspieler")).size() == 1);
    EXPECT_TRUE(f.texte().filter(QStringLiteral("Während du scratchst")).isEmpty());

    f.feld<QCheckBox>("zeitdehnen")->click();
    EXPECT_TRUE(f.texte().filter(QStringLiteral("Langsamer oder schneller wie bei einer Platte")).size() == 1);
    f.feld<QCheckBox>("stilleKuerzt")->click();
    EXPECT_TRUE(E::stilleKuerzt.lesen());
    EXPECT_TRUE(f.texte().filter(QStringLiteral("Läuft die Spur allein")).size() == 1);

    // The stepper stops at its ends.
    auto* tempo = f.feld<QSpinBox>("startTempo");
    // The spin box clamps before it signals, so 250 arrives as 200 and 10 as 60; the key never
    // sees the number asked for.
    tempo->setValue(250);
    EXPECT_EQ(E::startTempo.lesen(), 200.0);
    EXPECT_TRUE(f.zeigt(QStringLiteral("Tempo beim Start: 200 BPM")));
    tempo->setValue(10);
    EXPECT_EQ(E::startTempo.lesen(), 60.0);

    // "aac" selects no row; choosing AAC stores "m4a".
    auto* format = f.feld<QComboBox>("exportFormat");
    // Written past the form. The pop-up has to follow within the write, since no events are
    // processed before the check.
    E::exportFormat.schreiben(QStringLiteral("aac"));
    EXPECT_EQ(format->currentIndex(), -1);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted here.
    // Rows count from 0: 4 is the fifth.
    emit format->activated(4);
    EXPECT_EQ(E::exportFormat.lesen(), QStringLiteral("m4a"));
}

TEST(EinstellungenAnsicht, LatenzAutomatischUndVonHand) {
    Form f;
    auto* automatisch = f.feld<QCheckBox>("latenzAutomatisch");
    auto* regler = f.feld<QSlider>("latenzMs");
    EXPECT_EQ(regler->maximum(), 200);
    // Leaving automatic stores a usable 20 ms; going back stores -1, the value that stands for
    // automatic.
    automatisch->click();
    EXPECT_EQ(E::latenzMs.lesen(), 20.0);
    EXPECT_EQ(regler->value(), 20);
    // The form is never shown here, so isVisible would be false either way; isHidden tells whether
    // the slider itself was hidden.
    EXPECT_FALSE(regler->isHidden());
    EXPECT_EQ(f.feld<QLabel>("latenzText")->text(), QStringLiteral("20 ms werden am Aufnahmebeginn verworfen"));
    // 20 ms at 48 samples per millisecond are 960 samples, so this also proves that the change
    // reached the audio engine.
    EXPECT_EQ(f.m.m->tonmaschine().latenzAusgleich(), static_cast<int64_t>(20 * 48));
    automatisch->click();
    EXPECT_EQ(E::latenzMs.lesen(), -1.0);
    EXPECT_TRUE(regler->isHidden());
    EXPECT_TRUE(f.feld<QLabel>("latenzText")->text().startsWith(QStringLiteral("Automatisch: ")));
}

// Colour pulse follows the coloured turntables; the tempo-slider switch
// puts every track's factor back to 1 when it goes off.
TEST(EinstellungenAnsicht, DarstellungUndTempoSchieber) {
    Form f;
    auto* puls = f.feld<QCheckBox>("taktPuls");
    // Only the enabled state depends on the other switch. The check mark stays, so switching the
    // colours on again brings back the earlier choice.
    f.feld<QCheckBox>("farbigeTeller")->click();
    EXPECT_FALSE(puls->isEnabled());
    EXPECT_TRUE(puls->isChecked()) << "keeps its own value";
    f.feld<QCheckBox>("farbigeTeller")->click();
    EXPECT_TRUE(puls->isEnabled());

    f.m.m->tempoFaktor(0, 1.1);
    f.m.m->tempoFaktor(3, 0.9);  // a track without audio too
    f.m.m->tick();
    f.feld<QCheckBox>("tempoSchieber")->click();
    f.m.m->tick();
    // All four tracks are checked, including the two whose factor was not touched.
    for (int64_t i = 0; i < 4; ++i) EXPECT_EQ(f.m.m->spur(i).tempoFaktor, 1.0) << i;
    // Set while the switch is off, so the last check shows that only switching off resets a
    // factor.
    f.m.m->tempoFaktor(0, 1.1);
    f.feld<QCheckBox>("tempoSchieber")->click();  // on again: nothing changes
    f.m.m->tick();
    EXPECT_EQ(f.m.m->spur(0).tempoFaktor, 1.1);
}

// The header's beat button moves the recording-sync switch and its caption;
// the switch moves the model's quantisation.
TEST(EinstellungenAnsicht, AufnahmeSyncFolgtDemModell) {
    Form f;
    auto* sync = f.feld<QCheckBox>("aufnahmeSync");
    ASSERT_TRUE(sync->isChecked());
    // The change starts in the model and the box must follow; the click further down takes the
    // opposite way.
    f.m.m->quantisierenSetzen(false);
    EXPECT_FALSE(sync->isChecked());
    EXPECT_TRUE(f.zeigt(QStringLiteral("Ein Klick startet die Aufnahme sofort, ohne Warten.")));
    sync->click();
    EXPECT_TRUE(f.m.m->quantisieren());
    EXPECT_TRUE(f.zeigt(QStringLiteral("Ein Klick startet die Aufnahme am nächsten Schlag bzw. am Anfang der Hauptschleife.")));
}

// A stored value outside the offered range shows clamped and is not rewritten.
TEST(EinstellungenAnsicht, GeklemmteWerteOhneSchreiben) {
    ansicht::Modell m;
    // Stored before the form is built, because the test is about its first display. If clamping
    // the slider to its end counted as a change, 2 would overwrite the 5.0.
    E::anlaufZeit.schreiben(5.0);  // readers allow up to 10, the slider up to 2
    EinstellungenAnsicht a(*m.m);
    auto* s = ansicht::finde<QSlider>(a, QStringLiteral("anlaufZeit"));
    EXPECT_EQ(s->value(), s->maximum());
    EXPECT_EQ(E::anlaufZeit.lesen(), 5.0) << "showing the form writes nothing";
}

// The wheel over the window scrolls the page; a slider, stepper or pop-up
// under the pointer takes it only while it has the keyboard focus.
TEST(EinstellungenAnsicht, MausradScrolltDieSeite) {
    ansicht::Modell m;
    QScrollArea fenster;  // as the settings window holds the form
    // The scroll area takes ownership of the form.
    fenster.setWidget(new EinstellungenAnsicht(*m.m));
    // The height of 300 is less than the form needs, which gives the scroll bar a range; the
    // assertion below guards that.
    fenster.resize(EinstellungenAnsicht::breite + 24, 300);
    fenster.show();
    fenster.activateWindow();
    QCoreApplication::processEvents();
    QScrollBar* bahn = fenster.verticalScrollBar();
    ASSERT_GT(bahn->maximum(), 0);
    // An angle of -120 is one standard notch towards the user. A wheel event that a control
    // ignores passes on to its parents, which is how it gets to the scroll area.
    const auto drehen = [](QWidget* w) {  // one notch down
        QWheelEvent rad(QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &rad);
    };
    struct Fall {
        const char* name;
        // QVariant lets one loop compare numbers and texts; a function is needed because the value
        // is read again after each notch.
        std::function<QVariant()> wert;
    };
    const Fall faelle[] = {
        {"handStillNach", [] { return QVariant(E::handStillNach.lesen()); }},
        {"scratchEmpfindlichkeit", [] { return QVariant(E::scratchEmpfindlichkeit.lesen()); }},
        {"autosliceRaster", [] { return QVariant::fromValue<qlonglong>(E::autosliceRaster.lesen()); }},
        {"startTempo", [] { return QVariant(E::startTempo.lesen()); }},
        {"exportFormat", [] { return QVariant(E::exportFormat.lesen()); }},
    };
    for (const Fall& f : faelle) {
        auto* regler = ansicht::finde<QWidget>(*fenster.widget(), QString::fromLatin1(f.name));
        ASSERT_NE(regler, nullptr) << f.name;
        // WheelFocus contains the bits for tab and click focus, so the full mask is compared;
        // testing for non-zero would also hit controls with those alone.
        EXPECT_NE(regler->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << f.name << ": no focus by the wheel";
        // Starting from the middle on each pass leaves room to scroll down.
        bahn->setValue(bahn->maximum() / 2);
        const int oben = bahn->value();
        const QVariant vorher = f.wert();
        drehen(regler);
        EXPECT_EQ(f.wert(), vorher) << f.name;
        EXPECT_GT(bahn->value(), oben) << f.name << ": the page scrolls";

        regler->setFocus();
        QCoreApplication::processEvents();
        // Without the focus the second half would only repeat the first, so the test stops here.
        ASSERT_TRUE(regler->hasFocus()) << f.name;
        // Read after the focus has moved, so only the second notch can account for a difference.
        const int jetzt = bahn->value();
        drehen(regler);
        EXPECT_NE(f.wert(), vorher) << f.name << ": with the focus the wheel sets it";
        EXPECT_EQ(bahn->value(), jetzt) << f.name;
        regler->clearFocus();
    }
    fenster.close();
}

}  // namespace
