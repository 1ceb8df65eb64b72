// The quit question: when it is asked, what its answers do, and the main
// window's close going through it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "AnsichtHilfen.h"
#include "Einstellungen.h"
#include "FensterHilfen.h"
#include "KuerzelHilfen.h"
#include "Menueleiste.h"
#include "VindoraApp.h"

namespace {

struct App {
    App()
        : vindora(
              [this] {
                  auto m = std::make_unique<fenster::Modell>();
                  treiber = m->treiber;
                  return std::move(m->m);
              },
              Hauptansicht::Umfeld{{}, [] { return true; }, &wache}) {
        fenster::einstellungenLeeren();
        vindora.appDelegat().umgebungSetzen([this](std::string_view n) -> std::optional<std::string> {
            if (n == "VINDORA_BEENDEN" && beendenVariable) return *beendenVariable;
            return std::nullopt;
        });
        vindora.appDelegat().beendenHandlungSetzen([this] { ++beendet; });
        vindora.hauptfensterZeigen();
        fenster::abarbeiten();
    }
    ~App() {
        for (QWidget* w : {static_cast<QWidget*>(&vindora.hauptfenster()), vindora.einstellungsfenster(),
                           vindora.hilfefenster()})
            if (w) w->hide();
        fenster::einstellungenLeeren();
    }

    void schleife() {
        std::vector<float> werte(48000, 0.1f);
        vindora.modell().tonmaschine().laden(0, werte, false);
        vindora.modell().tick();
        ASSERT_TRUE(vindora.modell().hatSchleifen());
    }

    // Answers the next question by pressing a button (and ticking the box).
    void antworten(bool beenden, bool nichtMehr = false) {
        QTimer::singleShot(0, [this, beenden, nichtMehr] {
            QMessageBox* f = vindora.offeneFrage();
            if (!f) return;
            ++fragen;
            EXPECT_EQ(f->text(), QStringLiteral("Vindora wirklich beenden?"));
            EXPECT_EQ(f->informativeText(),
                      QStringLiteral("Die Schleifen gehen verloren, wenn sie nicht mit Strg+S gesichert sind."));
            EXPECT_EQ(f->icon(), QMessageBox::Warning);
            EXPECT_EQ(f->checkBox()->text(), QStringLiteral("Nicht mehr fragen"));
            EXPECT_EQ(f->defaultButton()->text(), QStringLiteral("Beenden"));
            f->checkBox()->setChecked(nichtMehr);
            for (QAbstractButton* b : f->buttons())
                if (b->text() == (beenden ? QStringLiteral("Beenden") : QStringLiteral("Abbrechen"))) b->click();
        });
    }

    Startwache wache;
    fenster::EigeneKiste kiste;
    OfflineTreiber* treiber = nullptr;
    VindoraApp vindora;
    std::optional<std::string> beendenVariable;
    int beendet = 0;
    int fragen = 0;
};

// Cases that quit without a question; any other value of the variable asks.
TEST(Beenden, OhneFrage) {
    struct Fall {
        const char* name;
        bool fragen;
        bool schleifen;
        std::optional<std::string> variable;
        bool fragt;
    };
    const Fall faelle[] = {
        {"Einstellung aus", false, true, std::nullopt, false},
        {"keine Schleifen", true, false, std::nullopt, false},
        {"Variable 1", true, true, "1", false},
        {"Variable true", true, true, "true", true},
        {"Variable 0", true, true, "0", true},
        {"mit Schleifen", true, true, std::nullopt, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        App a;
        Einstellungen::beendenFragen.schreiben(f.fragen);
        a.beendenVariable = f.variable;
        if (f.schleifen) a.schleife();
        a.antworten(true);
        a.vindora.menues().aktion(QStringLiteral("beenden"))->trigger();
        EXPECT_EQ(a.fragen, f.fragt ? 1 : 0);
        EXPECT_EQ(a.beendet, 1);
        EXPECT_TRUE(a.vindora.appDelegat().bestaetigt());
    }
}

// "Abbrechen" cancels the quit; with the box ticked the setting goes off and
// the next Strg+Q quits without asking.
TEST(Beenden, AbbrechenMitNichtMehrFragen) {
    App a;
    a.schleife();
    a.antworten(false, true);
    kuerzel::druecken(&a.vindora.hauptfenster(), Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
    EXPECT_EQ(a.fragen, 1);
    EXPECT_EQ(a.beendet, 0);
    EXPECT_FALSE(a.vindora.appDelegat().bestaetigt());
    EXPECT_FALSE(Einstellungen::beendenFragen.lesen());
    // The main window has the keyboard again once the question is gone.
    a.vindora.hauptfenster().activateWindow();
    fenster::abarbeiten();
    EXPECT_TRUE(kuerzel::druecken(&a.vindora.hauptfenster(), Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q")));
    EXPECT_EQ(a.fragen, 1);
    EXPECT_EQ(a.beendet, 1);
}

// Closing the main window with loops asks; "Abbrechen" keeps it open.
TEST(Beenden, HauptfensterSchliessenAbgebrochen) {
    App a;
    a.schleife();
    a.antworten(false);
    EXPECT_FALSE(a.vindora.hauptfenster().close());
    EXPECT_EQ(a.fragen, 1);
    EXPECT_TRUE(a.vindora.hauptfenster().isVisible());
    fenster::abarbeiten();
    EXPECT_EQ(a.beendet, 0);
    EXPECT_TRUE(Einstellungen::beendenFragen.lesen());
}

// A confirmed close of the main window ends the program even while the
// settings and help windows are open: nothing would reach the loops.
TEST(Beenden, HauptfensterBestaetigtBeendetAuchMitAnderenFenstern) {
    App a;
    a.schleife();
    a.vindora.einstellungenOeffnen();
    a.vindora.hilfeOeffnen();
    a.antworten(true);
    EXPECT_TRUE(a.vindora.hauptfenster().close());
    EXPECT_EQ(a.fragen, 1);
    fenster::abarbeiten();
    EXPECT_EQ(a.beendet, 1);
    // The quit under way closes the other windows without a second question.
    EXPECT_TRUE(a.vindora.hauptfenster().close());
    EXPECT_EQ(a.fragen, 1);
}

// The window's own close handling keeps its say after a confirmed question;
// when it refuses, nothing ends and the confirmation does not stay given.
TEST(Beenden, FensterVerweigertDannBleibtNichtsBestaetigt) {
    App a;
    a.schleife();
    struct Verweigerer : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Close) return false;
            e->ignore();
            return true;
        }
    } verweigerer;
    a.vindora.appDelegat().ueberwachen(&a.vindora.hauptfenster());  // a second call changes nothing
    ASSERT_TRUE(a.vindora.appDelegat().ueberwacht(&a.vindora.hauptfenster()));
    a.vindora.hauptfenster().installEventFilter(&verweigerer);
    // Qt runs the newest filter first: the question goes in front again.
    a.vindora.hauptfenster().removeEventFilter(&a.vindora.appDelegat());
    a.vindora.hauptfenster().installEventFilter(&a.vindora.appDelegat());
    a.antworten(true);
    EXPECT_FALSE(a.vindora.hauptfenster().close());
    EXPECT_EQ(a.fragen, 1);
    fenster::abarbeiten();
    EXPECT_EQ(a.beendet, 0);
    EXPECT_FALSE(a.vindora.appDelegat().bestaetigt());
    a.vindora.hauptfenster().removeEventFilter(&verweigerer);
}

// Settings and help windows never ask.
TEST(Beenden, NebenfensterFragenNie) {
    App a;
    a.schleife();
    a.antworten(false);
    EXPECT_TRUE(a.vindora.einstellungenOeffnen().close());
    EXPECT_TRUE(a.vindora.hilfeOeffnen().close());
    fenster::abarbeiten();
    EXPECT_EQ(a.fragen, 0);
    EXPECT_EQ(a.beendet, 0);
    EXPECT_TRUE(a.vindora.hauptfenster().isVisible());
}

}  // namespace
