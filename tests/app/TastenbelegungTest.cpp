// The single-key controls: the mapping as a table, and the two event
// filters on the application object with synthetic events.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include "ModellHilfen.h"
#include "Tastenbelegung.h"

using modell::Aufbau;
using Tastenbelegung::Befehl;
using Tastenbelegung::Lage;
using Tastenbelegung::Wirkung;

// Each row feeds one key with its modifiers, text and situation to wirkung() and compares the
// whole result; {} stands for no effect, which leaves the key to other handlers. Keys count from
// one and tracks from zero, so 5 expects {klick, 4}, while 6 expects nothing.
TEST(Tastenbelegung, Tabelle) {
    // The flags are, in order, introduction open, text field in use and sheet open. With the first
    // and third both set the introduction wins: Backspace is swallowed instead of deleting the
    // marking.
    const Lage frei{};
    const Lage einfuehrung{true, false, false};
    const Lage textfeld{false, true, false};
    const Lage blatt{false, false, true};
    const Lage blattUndEinfuehrung{true, false, true};
    const Qt::KeyboardModifiers ohne = Qt::NoModifier;
    const struct {
        const char* name;
        int taste;
        Qt::KeyboardModifiers mod;
        const char* zeichen;
        Lage lage;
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
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Tastenbelegung::wirkung(f.taste, f.mod, QString::fromLatin1(f.zeichen), f.lage), f.wirkung) << f.name;
}

TEST(Tastenbelegung, Lesbar) {
    const struct {
        const char* ein;
        const char* aus;
    } faelle[] = {{"⌘Z stellt sie wieder her.", "Strg+Z stellt sie wieder her."},
                  {"⌥-Klick löscht", "Alt-Klick löscht"},
                  {"⇧⌘E", "Umschalt+Strg+E"},
                  {"ohne Tasten", "ohne Tasten"}};
    // The symbols take several bytes each, hence fromUtf8. A symbol before a hyphen gets no plus
    // sign: "⌥-Klick" becomes "Alt-Klick", but "⇧⌘E" becomes "Umschalt+Strg+E".
    for (const auto& f : faelle)
        EXPECT_EQ(Tastenbelegung::lesbar(QString::fromUtf8(f.ein)).toStdString(), f.aus) << f.ein;
}

namespace {

// Sends events to a bare QObject. Filters on the application object see them before the target
// does, and since the target handles no keys itself, a true result can only come from a filter.
class Monitore : public ::testing::Test {
protected:
    void SetUp() override {
        modell::einstellungenLeeren();
        a = std::make_unique<Aufbau>(48000.0, std::map<std::string, std::string>{{"VINDORA_OHNE_STARTTEMPO", "1"}, {"VINDORA_EINFUEHRUNG", "1"}});
        a->starten();
        a->m->tastenInstallieren();
    }
    void TearDown() override {
        // The model goes first, so that anything it might still write while being destroyed is
        // emptied along with the other settings.
        a.reset();
        modell::einstellungenLeeren();
    }
    bool taste(int k, const QString& text, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, mod, text);
        return QCoreApplication::sendEvent(&ziel, &e);  // true: the model consumed it
    }
    void maus(Qt::MouseButton knopf, QPointF wo, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        // One point serves as local, scene and global position, since the target has no geometry
        // to map between them. Tests can therefore use the same coordinates as for the turntable
        // centres.
        QMouseEvent e(QEvent::MouseButtonPress, wo, wo, wo, knopf, knopf, mod);
        QCoreApplication::sendEvent(&ziel, &e);
    }
    QObject ziel;
    std::unique_ptr<Aufbau> a;
};

}  // namespace

TEST_F(Monitore, TastenWirkenUeberDenFilter) {
    ASSERT_TRUE(a->m->monitoreInstalliert());
    ASSERT_TRUE(a->m->einfuehrungOffen());
    taste(Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::leer) << "the introduction takes every key";
    taste(Qt::Key_Left, {});
    EXPECT_EQ(a->m->einfuehrungSeite(), 0) << "the first page stays";
    taste(Qt::Key_Right, {});
    EXPECT_EQ(a->m->einfuehrungSeite(), 1);
    taste(Qt::Key_Escape, {});
    EXPECT_FALSE(a->m->einfuehrungOffen());

    // With the introduction closed, the key must come back unconsumed so that a menu shortcut can
    // still take it.
    EXPECT_FALSE(taste(Qt::Key_1, QStringLiteral("1"), Qt::ControlModifier));
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::leer) << "Ctrl+1 is the menus'";
    EXPECT_TRUE(taste(Qt::Key_1, QStringLiteral("1")));
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::aufnahme);
    EXPECT_FALSE(taste(Qt::Key_6, QStringLiteral("6")));
    // Three taps half a second apart.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(taste(Qt::Key_Space, QStringLiteral(" ")));
        a->spielen(24000);
    }
    // 24000 frames at 48000 per second are 0.5 s between taps, and 60 / 0.5 gives 120 beats per
    // minute.
    EXPECT_EQ(a->m->bpm(), 120.0);
    a->m->bpmSetzen(120.0, "Feld");
    EXPECT_TRUE(taste(Qt::Key_S, QStringLiteral("S"), Qt::ShiftModifier));
    // The message proves that Shift+S reached the sync command; track 0 was only set recording, so
    // there is no running turntable to align.
    EXPECT_EQ(a->meldung(), "Sync: Kein Teller läuft.");

    // The sheet has to be open before the next keys, because Backspace has no effect without it.
    a->m->taktstrichBlattSetzen(TaktstrichBlatt{0});
    taste(Qt::Key_Backspace, QStringLiteral("\b"));
    taste(Qt::Key_Delete, QStringLiteral("\x7f"));
    taste(Qt::Key_2, QStringLiteral("2"));
    // Backspace and Delete count one request each; the digit adds none.
    EXPECT_EQ(a->m->markierungLoeschen(), 2);
    EXPECT_EQ(a->m->spur(1).zustand, Spurzustand::leer) << "digits do not click while the sheet is open";
}

TEST_F(Monitore, EinfuehrungBlaettertMitTasten) {
    // Seven steps from page 0 reach page 7, the last one, where a further step closes the
    // introduction instead of turning the page.
    for (int i = 0; i < 7; ++i) taste(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(a->m->einfuehrungSeite(), 7);
    EXPECT_TRUE(a->m->einfuehrungOffen());
    taste(Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
    EXPECT_FALSE(a->m->einfuehrungOffen()) << "the last page closes";
}

TEST_F(Monitore, RechtsklickMerktDieNadelDesNaechstenTellers) {
    maus(Qt::RightButton, {10, 10});
    EXPECT_TRUE(a->m->nadelBeimKontext().empty()) << "no turntable laid out yet";
    a->m->tonmaschine().laden(2, modell::rauschen(48000), false);
    a->spielen(4800);
    // Centres lie at x = 100, 300, 500 and 700, all at y = 300.
    for (int64_t i = 0; i < 4; ++i) a->m->tellerMitteSetzen(i, QPointF(100.0 + 200.0 * static_cast<double>(i), 300.0));
    maus(Qt::LeftButton, {510, 290});
    EXPECT_TRUE(a->m->nadelBeimKontext().empty()) << "a plain left click stores nothing";
    a->zeit = 1234.5;
    // Far from every centre, yet the nearest still counts: track 2 at (500, 300) is about 291
    // away, track 3 about 341 and track 1 about 364.
    maus(Qt::RightButton, {520, 10});
    ASSERT_EQ(a->m->nadelBeimKontext().count(2), 1u);
    // Nothing is played between the click and this check, so the stored position must equal the
    // current one exactly.
    EXPECT_EQ(a->m->nadelBeimKontext().at(2).stellung, a->m->tonmaschine().stellung(2));
    EXPECT_GT(a->m->nadelBeimKontext().at(2).stellung, 0.0);
    EXPECT_EQ(a->m->nadelBeimKontext().at(2).zeit, 1234.5);
    // On macOS Qt reports the Control key as MetaModifier. The point is 10 from the centre of
    // track 0.
    maus(Qt::LeftButton, {90, 300}, Qt::MetaModifier);
    EXPECT_EQ(a->m->nadelBeimKontext().count(0), 1u) << "a control click counts as a right click";
    // Equally near two centres: the lower track wins.
    a->zeit = 2000.0;
    // The point is 100 from the centres of tracks 0 and 1. Track 0 already holds an entry from
    // time 1234.5, so reading 2000 also shows that a later click replaces it.
    a->m->kontextKlick({200.0, 300.0});
    EXPECT_EQ(a->m->nadelBeimKontext().at(0).zeit, 2000.0);
    EXPECT_EQ(a->m->nadelBeimKontext().count(1), 0u);
}
