// The menu bar as a player uses it: through its shortcuts and its items.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "AnsichtHilfen.h"
#include "KuerzelHilfen.h"
#include "Menueleiste.h"

namespace {

// Puts a Menueleiste and a text field into a real main window around a model and drives it with
// key presses, triggered actions and hand-emitted aboutToShow signals. The shell callbacks only
// count their calls, so beeps, settings and quitting can be checked without side effects. Results
// are read from the model, often after a tick(), and from the titles, enabled states and check
// marks of the actions. Undo and redo have two possible targets, the text field and the model, so
// the tests of those shortcuts settle the keyboard focus first.
struct Fenster {
    // The model is held by reference and must outlive the window; the tests declare it first, so
    // it is destroyed last.
    explicit Fenster(ansicht::Modell& m) : modell(m) {
        Menueleiste::Umfeld u;
        // The callbacks capture this. That holds because the QMainWindow member makes Fenster
        // neither copyable nor movable.
        u.piepen = [this] { ++piepser; };
        u.einstellungen = [this] { ++einstellungen; };
        u.beenden = [this] { ++beenden; };
        u.aktualisierungsText = [] { return QStringLiteral("Nach Updates suchen …"); };
        menues = new Menueleiste(*m.m, *haupt.menuBar(), u, &haupt);
        feld = new QLineEdit(&haupt);
        haupt.setCentralWidget(feld);
        haupt.resize(600, 400);
        haupt.show();
        haupt.activateWindow();
        // Showing and activating take effect through events. Without this round the window might
        // not be active yet, and a later setFocus() would not reach the field.
        QCoreApplication::processEvents();
    }
    ~Fenster() { haupt.close(); }

    QAction* a(const char* name) {
        QAction* x = menues->aktion(QString::fromLatin1(name));
        // ASSERT_NE cannot be used in a function that returns a value, so an unknown name is only
        // recorded here and the null pointer still goes to the caller.
        EXPECT_NE(x, nullptr) << name;
        return x;
    }
    // Focus away from the text field (onto the window itself).
    void ohneTextfeld() {
        haupt.setFocusPolicy(Qt::StrongFocus);
        haupt.setFocus();
        feld->clearFocus();
        QCoreApplication::processEvents();
    }

    ansicht::Modell& modell;
    QMainWindow haupt;
    Menueleiste* menues = nullptr;
    QLineEdit* feld = nullptr;
    int piepser = 0, einstellungen = 0, beenden = 0;
};

// Every item with its title and its Linux shortcut; no new-window item.
TEST(Menueleiste, TitelUndKuerzel) {
    ansicht::Modell m;
    Fenster f(m);
    struct Zeile {
        const char* name;
        const char* titel;
        const char* kuerzel;
    };
    // An empty shortcut means that the action carries none. Keys such as 1, S or the space bar
    // then appear in the title only.
    const Zeile zeilen[] = {
        {"setOeffnen", "Set öffnen …", "Ctrl+O"},
        {"setSichern", "Set sichern …", "Ctrl+S"},
        {"alleExportieren", "Alle Spuren exportieren …", "Ctrl+Shift+E"},
        {"einstellungen", "Einstellungen …", "Ctrl+,"},
        {"beenden", "Beenden", "Ctrl+Q"},
        {"widerrufen", "Widerrufen", "Ctrl+Z"},
        {"wiederholen", "Wiederholen", "Ctrl+Shift+Z"},
        {"klick1", "Spur 1: Klick (Taste 1)", ""},
        {"klick4", "Spur 4: Klick (Taste 4)", ""},
        {"loeschen1", "Spur 1 löschen", "Alt+1"},
        {"loeschen2", "Spur 2 löschen", "Alt+2"},
        {"loeschen3", "Spur 3 löschen", "Alt+3"},
        {"loeschen4", "Spur 4 löschen", "Alt+4"},
        {"tippen", "Tempo tippen (Leertaste)", ""},
        {"metronom", "Metronom", "Ctrl+M"},
        {"taktPruefen", "Takt prüfen", "Ctrl+T"},
        {"sync", "Sync: alle Teller in den Takt (Taste S)", ""},
        {"bremsen2", "Spur 2", ""},
        {"backspin3", "Spur 3", ""},
        {"alleSpielen", "Alle spielen / anhalten", "Ctrl+Return"},
        {"sessionTaste", "Session aufnehmen / beenden", "Ctrl+R"},
        {"sessionAnhoeren", "Session anhören / stoppen", ""},
        {"sessionExportieren", "Session exportieren …", "Ctrl+Alt+E"},
        {"aktualisierung", "Nach Updates suchen …", ""},
    };
    for (const Zeile& z : zeilen) {
        QAction* a = f.a(z.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(z.titel)) << z.name;
        // PortableText gives "Ctrl+O" in every language; the native form would depend on platform
        // and translation.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(z.kuerzel)) << z.name;
    }
    EXPECT_EQ(f.menues->datei()->title(), QStringLiteral("Datei"));
    EXPECT_EQ(f.menues->audio()->title(), QStringLiteral("Audio"));
    EXPECT_EQ(f.menues->spuren()->title(), QStringLiteral("Spuren"));
    EXPECT_EQ(f.menues->hilfe()->title(), QStringLiteral("Hilfe"));
    // No item listens to Strg+N; no track item for the video turntable.
    for (QAction* a : f.haupt.findChildren<QAction*>()) {
        // findChildren() searches recursively, so actions inside submenus are covered too. An
        // action without a shortcut has an empty sequence and passes.
        EXPECT_NE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N)) << a->text().toStdString();
        EXPECT_FALSE(a->text().contains(QStringLiteral("Spur 5"))) << a->text().toStdString();
    }
    // The shortcuts reach the shell's items.
    f.ohneTextfeld();
    EXPECT_TRUE(kuerzel::druecken(&f.haupt, Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(",")));
    EXPECT_TRUE(kuerzel::druecken(&f.haupt, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q")));
    EXPECT_EQ(f.einstellungen, 1);
    EXPECT_EQ(f.beenden, 1);
}

// Strg+Z in a text field undoes the typing; the model's step stays.
TEST(Menueleiste, StrgZImTextfeldWiderruftDenText) {
    ansicht::Modell m;
    Fenster f(m);
    m.spielt(0);
    m.m->loeschen(0);
    m.m->tick();
    // The rest of the test needs a model step that could be undone by mistake, so it stops here if
    // deleting left none.
    ASSERT_TRUE(m.m->letzterSchritt());
    // Index 0 in the model is "Spur 1" in the title. No menu is opened before this read, so the
    // title must already name the step.
    const QString titel = f.a("widerrufen")->text();
    EXPECT_EQ(titel, QStringLiteral("Löschen Spur 1 widerrufen"));

    f.feld->setFocus();
    QCoreApplication::processEvents();
    // If the field lacked the focus, the key press below would test the model's undo instead.
    ASSERT_EQ(QApplication::focusWidget(), f.feld);
    // insert() adds to the field's undo history, whereas setText() would clear it and leave Strg+Z
    // nothing to take back.
    f.feld->insert(QStringLiteral("abc"));
    kuerzel::druecken(f.feld, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    EXPECT_EQ(f.feld->text(), QString());
    EXPECT_TRUE(m.m->letzterSchritt()) << "the model's step is untouched";
    EXPECT_EQ(m.m->spur(0).zustand, Spurzustand::leer);
    // The menu item routes the same way; redo goes to the field too.
    f.a("wiederholen")->trigger();
    // trigger() does not move the focus, so the field is still the target: "abc" returns with redo
    // and goes again with the undo below.
    EXPECT_EQ(f.feld->text(), QStringLiteral("abc"));
    f.a("widerrufen")->trigger();
    EXPECT_EQ(f.feld->text(), QString());
    EXPECT_TRUE(m.m->letzterSchritt());
    EXPECT_EQ(f.piepser, 0);

    // Focus elsewhere: Strg+Z undoes the model's step and the title goes back.
    f.ohneTextfeld();
    EXPECT_TRUE(kuerzel::druecken(&f.haupt, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z")));
    m.m->tick();
    EXPECT_FALSE(m.m->letzterSchritt());
    EXPECT_NE(m.m->spur(0).zustand, Spurzustand::leer);
    // Stands in for opening the menu, which brings the title up to date before it is read.
    emit f.menues->bearbeiten()->aboutToShow();
    EXPECT_EQ(f.a("widerrufen")->text(), QStringLiteral("Widerrufen"));
    EXPECT_EQ(f.piepser, 0);
}

// Nothing to undo and no text field: a beep, nothing else; the item stays.
TEST(Menueleiste, NichtsZuWiderrufenPiept) {
    ansicht::Modell m;
    Fenster f(m);
    f.ohneTextfeld();
    // Kept for comparison: a failed undo must not put a new message into the model.
    const QString meldung = m.m->meldung();
    EXPECT_TRUE(kuerzel::druecken(&f.haupt, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z")));
    EXPECT_EQ(f.piepser, 1);
    f.a("widerrufen")->trigger();
    EXPECT_EQ(f.piepser, 2);
    EXPECT_EQ(m.m->meldung(), meldung);
    // A disabled action would ignore both its shortcut and trigger(), and neither beep above would
    // have come.
    EXPECT_TRUE(f.a("widerrufen")->isEnabled());
    EXPECT_EQ(f.a("widerrufen")->text(), QStringLiteral("Widerrufen"));
    // Redo without a text field does nothing at all.
    EXPECT_TRUE(kuerzel::druecken(&f.haupt, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Z")));
    EXPECT_EQ(f.piepser, 2);
}

// Alt+1 deletes turntable 1; Strg+M switches the metronome to the opposite.
TEST(Menueleiste, AltZifferLoeschtUndStrgMSchaltetDasMetronom) {
    ansicht::Modell m;
    Fenster f(m);
    f.ohneTextfeld();
    m.spielt(0);
    m.spielt(1);
    EXPECT_TRUE(kuerzel::druecken(&f.haupt, Qt::Key_1, Qt::AltModifier, QStringLiteral("1")));
    m.m->tick();
    EXPECT_EQ(m.m->spur(0).zustand, Spurzustand::leer);
    // Turntable 2 plays as a control: Alt+1 must reach index 0 and nothing beside it.
    EXPECT_EQ(m.m->spur(1).zustand, Spurzustand::wiedergabe);

    m.m->bpmSetzen(120.0, "Feld");
    // Comparing with the starting value keeps the test independent of the default: off goes to on
    // and back, or the reverse.
    const bool vorher = m.m->metronomAn();
    EXPECT_TRUE(kuerzel::druecken(&f.haupt, Qt::Key_M, Qt::ControlModifier, QStringLiteral("m")));
    EXPECT_EQ(m.m->metronomAn(), !vorher);
    EXPECT_TRUE(kuerzel::druecken(&f.haupt, Qt::Key_M, Qt::ControlModifier, QStringLiteral("m")));
    EXPECT_EQ(m.m->metronomAn(), vorher);
}

// Listening to the session: only once one was recorded and none records.
TEST(Menueleiste, SessionAnhoerenErstNachDerAufnahme) {
    ansicht::Modell m;
    Fenster f(m);
    QAction* anhoeren = f.a("sessionAnhoeren");
    // The enabled state is worked out on opening, so each check in this test follows its own
    // aboutToShow.
    emit f.menues->spuren()->aboutToShow();
    EXPECT_FALSE(anhoeren->isEnabled()) << "no session yet";
    m.spielt(0);
    f.a("sessionTaste")->trigger();
    m.laufen(48000);
    ASSERT_TRUE(m.m->sessionLaeuft());
    emit f.menues->spuren()->aboutToShow();
    EXPECT_FALSE(anhoeren->isEnabled()) << "while recording";
    // The same action starts and ends the recording.
    f.a("sessionTaste")->trigger();
    m.laufen(4800);
    ASSERT_FALSE(m.m->sessionLaeuft());
    ASSERT_TRUE(m.m->sessionVorhanden());
    emit f.menues->spuren()->aboutToShow();
    EXPECT_TRUE(anhoeren->isEnabled());
}

// The beats-per-round submenu is built on opening, from the model's choices.
TEST(Menueleiste, SchlaegeJeRundeBeimOeffnenGebaut) {
    ansicht::Modell m;
    Fenster f(m);
    QMenu* runden = f.haupt.findChild<QMenu*>(QStringLiteral("menueRunden"));
    ASSERT_NE(runden, nullptr);
    emit f.menues->spuren()->aboutToShow();
    EXPECT_FALSE(runden->isEnabled()) << "no main loop, no tempo";

    m.m->bpmSetzen(120.0, "Feld");
    m.spielt(0, 4.0);  // 8 beats at 120 BPM
    // Two openings in this order: the parent menu enables the submenu, then the submenu's own
    // aboutToShow fills it.
    emit f.menues->spuren()->aboutToShow();
    ASSERT_TRUE(runden->isEnabled());
    emit runden->aboutToShow();
    const auto wahl = m.m->schlaegeJeRundeAuswahl();
    ASSERT_EQ(runden->actions().size(), static_cast<qsizetype>(wahl.size()));
    QAction* acht = runden->findChild<QAction*>(QStringLiteral("runde8"));
    QAction* sechs = runden->findChild<QAction*>(QStringLiteral("runde6"));
    QAction* drei = runden->findChild<QAction*>(QStringLiteral("runde3"));
    ASSERT_TRUE(acht && sechs && drei);
    EXPECT_EQ(acht->text(), QStringLiteral("8 Schläge (120 BPM)"));
    EXPECT_TRUE(acht->isChecked());
    // The loop stays 4 seconds long, so n beats give n * 60 / 4 BPM: 8 give 120, 6 give 90 and 3
    // give 45.
    EXPECT_EQ(sechs->text(), QStringLiteral("6 Schläge (90 BPM)"));
    EXPECT_FALSE(sechs->isChecked());
    EXPECT_EQ(drei->text(), QStringLiteral("3 Schläge (45 BPM)"));
    for (QAction* a : runden->actions()) {
        // Cuts off the five letters of "runde", so "runde8" yields 8. That number finds the
        // model's entry whatever the order of the actions.
        const auto n = a->objectName().mid(5).toLongLong();
        const auto it = std::find_if(wahl.begin(), wahl.end(), [n](const RundenWahl& w) { return w.n == n; });
        ASSERT_NE(it, wahl.end());
        EXPECT_EQ(a->isEnabled(), it->moeglich) << n;  // impossible entries stay listed, greyed
    }

    // Choosing 4 beats asks the model; the next opening shows its answer.
    runden->findChild<QAction*>(QStringLiteral("runde4"))->trigger();
    m.m->tick();
    emit runden->aboutToShow();
    // Looked up again by name, because opening rebuilds the entries and pointers from the previous
    // opening may be dead.
    QAction* vier = runden->findChild<QAction*>(QStringLiteral("runde4"));
    ASSERT_NE(vier, nullptr);
    EXPECT_TRUE(vier->isChecked());
    EXPECT_FALSE(runden->findChild<QAction*>(QStringLiteral("runde8"))->isChecked());
}

}  // namespace
