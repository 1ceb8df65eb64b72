// The key and mouse monitors with real widgets: the turntable's context
// click and the monitor's are one rule, and keys typed into a popup or a
// modal dialog stay there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "ModellHilfen.h"
#include "Plattenteller.h"
#include "TastenHilfen.h"
#include "Tastenbelegung.h"
#include "VindoraApp.h"

using modell::Aufbau;

// The turntable and the mouse monitor follow one rule: every left click that
// asks the turntable for its menu also remembers the needle, and no other.
TEST_F(Monitore, TellerUndMonitorKennenDenselbenKontextklick) {
    a->m->einfuehrungSchliessen();
    Plattenteller teller(*a->m, 0);
    teller.resize(200, 200);
    teller.show();
    a->m->tellerMitteSetzen(0, QPointF(100, 100));
    struct Zaehler : QObject {
        int menues = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::ContextMenu) ++menues;
            return false;
        }
    } zaehler;
    teller.installEventFilter(&zaehler);
    const Qt::KeyboardModifiers faelle[] = {Qt::NoModifier, Qt::ControlModifier, Qt::MetaModifier, Qt::AltModifier,
                                            Qt::ShiftModifier, Qt::ControlModifier | Qt::ShiftModifier};
    for (const Qt::KeyboardModifiers mod : faelle) {
        a->zeit += 10.0;
        const int vorher = zaehler.menues;
        const QPointF mitte(100, 100);
        QMouseEvent druck(QEvent::MouseButtonPress, mitte, mitte, mitte, Qt::LeftButton, Qt::LeftButton, mod);
        QCoreApplication::sendEvent(&teller, &druck);
        QMouseEvent los(QEvent::MouseButtonRelease, mitte, mitte, mitte, Qt::LeftButton, Qt::NoButton, mod);
        QCoreApplication::sendEvent(&teller, &los);
        const bool menue = zaehler.menues > vorher;
        const bool nadel = a->m->nadelBeimKontext().count(0) == 1 && a->m->nadelBeimKontext().at(0).zeit == a->zeit;
        EXPECT_EQ(menue, Tastenbelegung::kontextKlick(Qt::LeftButton, mod)) << mod;
        EXPECT_EQ(nadel, menue) << mod;
    }
}

// Keys typed into a popup or a modal dialog stay there, with the program's
// own test of the widgets and with the model's plain default.
TEST(Monitor, PopupUndDialogBehaltenIhreTasten) {
    for (const bool shell : {true, false}) {
        SCOPED_TRACE(shell);
        Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}}, [&](AppModell::Umfeld& u) {
            if (shell) u.tastaturAnderswo = &VindoraApp::tastaturAnderswo;
        });
        a.starten();
        a.m->tastenInstallieren();
        auto taste = [](QObject& ziel, int k, const char* text) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, QString::fromLatin1(text));
            QCoreApplication::sendEvent(&ziel, &e);
        };
        if (shell) {
            QMenu menue;
            menue.addAction(QStringLiteral("Eintrag"));
            menue.popup(QPoint(10, 10));
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::activePopupWidget(), &menue);
            taste(menue, Qt::Key_1, "1");
            taste(menue, Qt::Key_S, "s");
            EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::leer) << "the menu's key";
            EXPECT_NE(a.meldung(), "Sync: Kein Teller läuft.");
            menue.close();
            QCoreApplication::processEvents();
        }
        {
            QDialog dialog;
            QLineEdit feld(&dialog);
            dialog.setModal(true);
            dialog.show();
            QCoreApplication::processEvents();
            taste(dialog, Qt::Key_1, "1");
            taste(dialog, Qt::Key_S, "s");
            EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::leer) << "the dialog's key";
            EXPECT_NE(a.meldung(), "Sync: Kein Teller läuft.");
        }
        QCoreApplication::processEvents();
        QObject ziel;
        taste(ziel, Qt::Key_1, "1");
        EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::aufnahme) << "with nothing open the key clicks";
    }
}
