// The single-key controls: the mapping as a table, and the two event
// filters on the application object with synthetic events, also while no
// view shows the introduction. With popups, dialogs and a turntable:
// tests/ansicht/TastenmonitorTest.cpp.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include "Einstellungen.h"
#include "ModellHilfen.h"
#include "TastenHilfen.h"
#include "Tastenbelegung.h"

using modell::Aufbau;
using Tastenbelegung::Befehl;
using Tastenbelegung::Lage;
using Tastenbelegung::Wirkung;

// Each row runs one key press through the pure mapping, with no model or event loop. The rows with
// two conditions set at once pin the precedence: a popup or dialog beats the introduction, and the
// introduction beats the sheet.
TEST(Tastenbelegung, Tabelle) {
    const Lage frei{};
    // The values are positional: introduction showing, text field focused, sheet open, popup or
    // dialog in front. The shorter lists leave the fourth at its default, so reordering the
    // members would silently change what the rows test.
    const Lage einfuehrung{true, false, false};
    const Lage textfeld{false, true, false};
    const Lage blatt{false, false, true};
    const Lage blattUndEinfuehrung{true, false, true};
    const Lage fremd{false, false, false, true};
    const Lage fremdUndEinfuehrung{true, false, false, true};
    const Lage blattImDialog{false, false, true, true};
    const Qt::KeyboardModifiers ohne = Qt::NoModifier;
    const struct {
        const char* name;
        int taste;
        Qt::KeyboardModifiers mod;
        const char* zeichen;
        Lage lage;
        // An empty {} means no command, so the key goes on to whoever has the focus. That differs
        // from `schlucken`, which takes the key and does nothing. The number after `klick` is the
        // zero-based track: key 1 gives 0, key 5 gives 4.
        Wirkung wirkung;
    } faelle[] = {
        {"1", Qt::Key_1, ohne, "1", frei, {Befehl::klick, 0}},
        {"5 klickt den Videoteller", Qt::Key_5, ohne, "5", frei, {Befehl::klick, 4}},
        {"6", Qt::Key_6, ohne, "6", frei, {}},
        {"Ziffernblock 3", Qt::Key_3, Qt::KeypadModifier, "3", frei, {Befehl::klick, 2}},
        {"Strg+1 gehört den Menüs", Qt::Key_1, Qt::ControlModifier, "1", frei, {}},
        {"Alt+1", Qt::Key_1, Qt::AltModifier, "1", frei, {}},
        {"Meta+1", Qt::Key_1, Qt::MetaModifier, "1", frei, {}},
        {"Leertaste", Qt::Key_Space, ohne, " ", frei, {Befehl::tippen}},
        {"s", Qt::Key_S, ohne, "s", frei, {Befehl::sync}},
        {"Umschalt+S", Qt::Key_S, Qt::ShiftModifier, "S", frei, {Befehl::sync}},
        {"ohne Zeichen", Qt::Key_F5, ohne, "", frei, {}},
        {"Rücktaste ohne Blatt", Qt::Key_Backspace, ohne, "\b", frei, {}},
        {"Einführung: 1 verschluckt", Qt::Key_1, ohne, "1", einfuehrung, {Befehl::schlucken}},
        {"Einführung: Eingabe", Qt::Key_Return, ohne, "\r", einfuehrung, {Befehl::einfuehrungWeiter}},
        {"Einführung: Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", einfuehrung, {Befehl::einfuehrungWeiter}},
        {"Einführung: rechts", Qt::Key_Right, ohne, "", einfuehrung, {Befehl::einfuehrungWeiter}},
        {"Einführung: links", Qt::Key_Left, ohne, "", einfuehrung, {Befehl::einfuehrungZurueck}},
        {"Einführung: Esc", Qt::Key_Escape, ohne, "\x1b", einfuehrung, {Befehl::einfuehrungSchliessen}},
        {"Einführung: Strg+Q geht weiter", Qt::Key_Q, Qt::ControlModifier, "q", einfuehrung, {}},
        {"Einführung vor Blatt", Qt::Key_Backspace, ohne, "\b", blattUndEinfuehrung, {Befehl::schlucken}},
        {"Textfeld: Ziffer", Qt::Key_1, ohne, "1", textfeld, {}},
        {"Textfeld: Leertaste", Qt::Key_Space, ohne, " ", textfeld, {}},
        {"Blatt: Rücktaste", Qt::Key_Backspace, ohne, "\b", blatt, {Befehl::markierungLoeschen}},
        {"Blatt: Entf", Qt::Key_Delete, ohne, "\x7f", blatt, {Befehl::markierungLoeschen}},
        {"Blatt: Ziffer", Qt::Key_1, ohne, "1", blatt, {}},
        {"Blatt: Leertaste", Qt::Key_Space, ohne, " ", blatt, {}},
        // A popup or a modal dialog takes its keys first: "Music" typed into a
        // file dialog must not lose its "s" to the sync.
        {"Popup: s", Qt::Key_S, ohne, "s", fremd, {}},
        {"Popup: Ziffer", Qt::Key_1, ohne, "1", fremd, {}},
        {"Dialog über der Einführung: Esc", Qt::Key_Escape, ohne, "\x1b", fremdUndEinfuehrung, {}},
        {"Das Blatt ist selbst ein Dialog", Qt::Key_Backspace, ohne, "\b", blattImDialog, {Befehl::markierungLoeschen}},
        {"Das Blatt ist selbst ein Dialog: Ziffer", Qt::Key_1, ohne, "1", blattImDialog, {}},
    };
    // The row's name is printed on failure, since a loop gives every row the same line number.
    for (const auto& f : faelle)
        EXPECT_EQ(Tastenbelegung::wirkung(f.taste, f.mod, QString::fromLatin1(f.zeichen), f.lage), f.wirkung) << f.name;
}

// One rule for the turntable and the mouse monitor.
TEST(Tastenbelegung, Kontextklick) {
    // The right button counts whatever the modifier, the left one only while Ctrl is held, also
    // together with Shift. Ctrl does not turn the middle button into a context click.
    const struct {
        Qt::MouseButton knopf;
        Qt::KeyboardModifiers mod;
        bool kontext;
    } faelle[] = {
        {Qt::RightButton, Qt::NoModifier, true},   {Qt::RightButton, Qt::ShiftModifier, true},
        {Qt::LeftButton, Qt::ControlModifier, true}, {Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::LeftButton, Qt::NoModifier, false},   {Qt::LeftButton, Qt::MetaModifier, false},
        {Qt::LeftButton, Qt::AltModifier, false},  {Qt::LeftButton, Qt::ShiftModifier, false},
        {Qt::MiddleButton, Qt::ControlModifier, false},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Tastenbelegung::kontextKlick(f.knopf, f.mod), f.kontext) << f.knopf << " " << f.mod;
}

// A modifier symbol gets a "+" only when a key follows it directly. Before a hyphen or a space the
// bare name stands, so "⌥-Klick" becomes "Alt-Klick" and not "Alt+-Klick".
TEST(Tastenbelegung, Lesbar) {
    const struct {
        const char* ein;
        const char* aus;
    } faelle[] = {{"⌘Z stellt sie wieder her.", "Strg+Z stellt sie wieder her."},
                  {"⌥-Klick löscht", "Alt-Klick löscht"},
                  {"⇧⌘E", "Umschalt+Strg+E"},
                  {"mit ⌥ fein)", "mit Alt fein)"},
                  {"ohne Tasten", "ohne Tasten"}};
    for (const auto& f : faelle)
        EXPECT_EQ(Tastenbelegung::lesbar(QString::fromUtf8(f.ein)).toStdString(), f.aus) << f.ein;
}

// One continuous session: each block relies on the state the one before left behind, so the steps
// can't be reordered.
TEST_F(Monitore, TastenWirkenUeberDenFilter) {
    ASSERT_TRUE(a->m->monitoreInstalliert());
    ASSERT_TRUE(a->m->einfuehrungOffen());
    taste(Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::leer) << "the introduction takes every key";
    taste(Qt::Key_Left, {});
    EXPECT_EQ(a->m->einfuehrungSeite(), 0) << "the first page stays";
    taste(Qt::Key_Right, {});
    EXPECT_EQ(a->m->einfuehrungSeite(), 1);
    // Everything below needs the introduction closed, as it would swallow the keys.
    taste(Qt::Key_Escape, {});
    EXPECT_FALSE(a->m->einfuehrungOffen());

    // False means the filter let the event through and the plain QObject behind it did not handle
    // it either.
    EXPECT_FALSE(taste(Qt::Key_1, QStringLiteral("1"), Qt::ControlModifier));
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::leer) << "Ctrl+1 is the menus'";
    // The fixture starts without a start tempo, so the recording begins at once instead of waiting
    // for a beat.
    EXPECT_TRUE(taste(Qt::Key_1, QStringLiteral("1")));
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::aufnahme);
    EXPECT_FALSE(taste(Qt::Key_6, QStringLiteral("6")));
    // Three taps half a second apart.
    for (int i = 0; i < 3; ++i) {
        // 24000 samples at 48 kHz are 0.5 s between taps, and 60 / 0.5 gives the 120 BPM expected
        // below.
        EXPECT_TRUE(taste(Qt::Key_Space, QStringLiteral(" ")));
        a->spielen(24000);
    }
    EXPECT_EQ(a->m->bpm(), 120.0);
    a->m->bpmSetzen(120.0, "Feld");
    // The message shows that the command was carried out, even though there was nothing to sync
    // to.
    EXPECT_TRUE(taste(Qt::Key_S, QStringLiteral("S"), Qt::ShiftModifier));
    EXPECT_EQ(a->meldung(), "Sync: Kein Teller läuft.");

    // With the sheet open, Backspace and Delete become requests to delete the mark. The counter
    // below reads 2, one for each of them, and the digit adds nothing.
    a->m->taktstrichBlattSetzen(TaktstrichBlatt{0});
    taste(Qt::Key_Backspace, QStringLiteral("\b"));
    taste(Qt::Key_Delete, QStringLiteral("\x7f"));
    taste(Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(a->m->markierungLoeschen(), 2);
    EXPECT_EQ(a->m->spur(1).zustand, Spurzustand::leer) << "digits do not click while the sheet is open";
}

TEST_F(Monitore, EinfuehrungBlaettertMitTasten) {
    // The pages count from 0, so seven presses reach page 7, the last one. Only the eighth press
    // closes the introduction.
    for (int i = 0; i < 7; ++i) taste(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(a->m->einfuehrungSeite(), 7);
    EXPECT_TRUE(a->m->einfuehrungOffen());
    taste(Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
    EXPECT_FALSE(a->m->einfuehrungOffen()) << "the last page closes";
}

TEST_F(Monitore, RechtsklickMerktDieNadelDesNaechstenTellers) {
    maus(Qt::RightButton, {10, 10});
    EXPECT_TRUE(a->m->nadelBeimKontext().empty()) << "no turntable laid out yet";
    // A tenth of a second is played so that the needle has left 0; otherwise a stored default
    // position would pass too.
    a->m->tonmaschine().laden(2, modell::rauschen(48000), false);
    a->spielen(4800);
    // The centres lie at x = 100, 300, 500 and 700, all at y = 300.
    for (int64_t i = 0; i < 4; ++i) a->m->tellerMitteSetzen(i, QPointF(100.0 + 200.0 * static_cast<double>(i), 300.0));
    maus(Qt::LeftButton, {510, 290});
    EXPECT_TRUE(a->m->nadelBeimKontext().empty()) << "a plain left click stores nothing";
    a->zeit = 1234.5;
    // About 291 from track 2's centre and 341 from track 3's: the nearest turntable is taken even
    // when the click is far outside it.
    maus(Qt::RightButton, {520, 10});
    // An assertion that stops the test, because at(2) throws if the entry is missing.
    ASSERT_EQ(a->m->nadelBeimKontext().count(2), 1u);
    EXPECT_EQ(a->m->nadelBeimKontext().at(2).stellung, a->m->tonmaschine().stellung(2));
    EXPECT_GT(a->m->nadelBeimKontext().at(2).stellung, 0.0);
    EXPECT_EQ(a->m->nadelBeimKontext().at(2).zeit, 1234.5);
    maus(Qt::LeftButton, {90, 300}, Qt::MetaModifier);
    EXPECT_EQ(a->m->nadelBeimKontext().count(0), 0u) << "the Meta key makes no context click";
    maus(Qt::LeftButton, {90, 300}, Qt::ControlModifier);
    EXPECT_EQ(a->m->nadelBeimKontext().count(0), 1u) << "a Ctrl-click counts as a right click";
    // Equally near two centres: the lower track wins.
    a->zeit = 2000.0;
    // x = 200 is 100 away from both track 0 and track 1. Track 0's entry from the Ctrl-click is
    // overwritten, so its time moves from 1234.5 to 2000.
    a->m->kontextKlick({200.0, 300.0});
    EXPECT_EQ(a->m->nadelBeimKontext().at(0).zeit, 2000.0);
    EXPECT_EQ(a->m->nadelBeimKontext().count(1), 0u);
}

// A normal start on a fresh installation: the introduction is wanted, but no
// view shows it yet, so no key may be swallowed.
TEST(Einfuehrung, OhneAnsichtSchlucktKeineTaste) {
    modell::einstellungenLeeren();
    // Must come after the clearing, which would wipe it again.
    Einstellungen::startplatten.schreiben(false);
    {
        // The inner scope destroys the model before the settings are cleared for the next test.
        Aufbau a;
        a.starten();
        a.m->tastenInstallieren();
        // Unlike the fixture, nothing here has reported a view that shows the introduction, so it
        // does not count as open.
        EXPECT_FALSE(a.m->einfuehrungOffen());
        QObject ziel;
        QKeyEvent e(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        // True alone would also fit a swallowed key; the track's state below tells the two apart.
        EXPECT_TRUE(QCoreApplication::sendEvent(&ziel, &e));
        // With the start tempo the recording waits for the beat.
        EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::wartet) << "the key reached the turntable";
    }
    modell::einstellungenLeeren();
}
