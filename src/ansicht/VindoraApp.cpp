/*
 * Builds the model and the windows on demand and keeps them until the application object ends.
 * Each accessor first makes what it depends on: the main window pulls in the model, and the main
 * view and the menus pull in the main window. Menu commands come back as callbacks into this
 * object, which opens the settings, help or manual and passes quitting on to the delegate. The
 * delegate in turn gets its question from frageStellen(). Closed windows are kept rather than
 * rebuilt, so opening one again is only a matter of showing it.
 */
#include "VindoraApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "Aktualisierung.h"
#include "AppModell.h"
#include "Beschriftung.h"
#include "EinstellungenAnsicht.h"
#include "Handbuch.h"
#include "HilfeAnsicht.h"
#include "HilfeMenue.h"
#include "Menueleiste.h"
#include "Tastenbelegung.h"

namespace {

// Escape and Ctrl+W (the Linux form of the close-window key) close a window
// of its own; an open popup or list in it takes Escape first.
void schliessbar(QWidget& fenster) {
    // The shortcuts are children of the window and go with it. close() merely hides a window
    // without the delete-on-close attribute, so the owning pointers stay valid.
    for (const QKeySequence& taste : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* kuerzel = new QShortcut(taste, &fenster);
        // Works wherever the focus is inside the window, as long as the window is active.
        kuerzel->setContext(Qt::WindowShortcut);
        QObject::connect(kuerzel, &QShortcut::activated, &fenster, &QWidget::close);
    }
}

}  // namespace

VindoraApp::VindoraApp(Modellbau bau, Hauptansicht::Umfeld ansicht, QObject* eltern)
    : QObject(eltern), bau_(std::move(bau)), ansichtUmfeld_(std::move(ansicht)) {
    handbuchDatei = [] { return Handbuch::datei(); };
    handbuchOeffnen = &Handbuch::oeffnen;
    // Capturing this is sound because the delegate is a member and cannot outlive the object.
    delegat_.frageSetzen([this] { return frageStellen(); });
}

VindoraApp::~VindoraApp() {
    // The windows read the model to the end; it goes last.
    hilfe_.reset();
    einstellungen_.reset();
    // Deletes the main view as its central widget, so ansicht_ must not be used from here on.
    haupt_.reset();
    modell_.reset();
}

bool VindoraApp::tastaturAnderswo() {
    return QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr;
}

AppModell& VindoraApp::modell() {
    // The factory has to return a model, as the result is dereferenced unchecked. It must not call
    // modell() itself: modell_ is still null while it runs, and the call would recurse.
    if (!modell_) modell_ = bau_();
    return *modell_;
}

QMainWindow& VindoraApp::hauptfenster() {
    // Building happens once and does not show the window; hauptfensterZeigen() does that.
    if (haupt_) return *haupt_;
    haupt_ = std::make_unique<QMainWindow>();
    haupt_->setObjectName(QStringLiteral("hauptfenster"));
    haupt_->setWindowTitle(QStringLiteral("Vindora"));
    ansicht_ = new Hauptansicht(modell(), ansichtUmfeld_);
    haupt_->setCentralWidget(ansicht_);
    // Every appearance of the content hands the model to the delegate; the
    // first one also makes the update controller.
    connect(ansicht_, &Hauptansicht::erschienen, this, [this] {
        delegat_.modellSetzen(modell_.get());
        Aktualisierung::steuerung();
    });
    Menueleiste::Umfeld menueUmfeld;
    menueUmfeld.einstellungen = [this] { einstellungenOeffnen(); };
    menueUmfeld.beenden = [this] { delegat_.beenden(); };
    menueUmfeld.aktualisieren = [] { Aktualisierung::steuerung().pruefen(); };
    menueUmfeld.aktualisierungsText = [] { return Aktualisierung::menueText(); };
    menues_ = new Menueleiste(modell(), *haupt_->menuBar(), std::move(menueUmfeld), haupt_.get());
    // Only the main window asks before it closes.
    delegat_.ueberwachen(haupt_.get());
    haupt_->resize(kHauptGroesse);
    // The help items go ahead of the update item.
    QMenu* hilfe = menues_->hilfe();
    // value(0) yields null for an empty menu, where at(0) would assert. The menu bar must have
    // filled the help menu before this, or there is no update item to go ahead of.
    HilfeMenue::fuellen(*hilfe, hilfe->actions().value(0), modell(), [this] { hilfeOeffnen(); },
                        [this] { handbuchZeigen(); });
    return *haupt_;
}

Hauptansicht& VindoraApp::hauptansicht() {
    // Called for its side effect: ansicht_ is null until the window has been built.
    hauptfenster();
    return *ansicht_;
}

Menueleiste& VindoraApp::menues() {
    hauptfenster();
    return *menues_;
}

Beendenantwort VindoraApp::frageStellen() {
    // A hidden or missing main window is not used as parent; the question then stands alone.
    QMessageBox frage(QMessageBox::Warning, QStringLiteral("Vindora"), tr("Vindora wirklich beenden?"), QMessageBox::NoButton,
                      haupt_ && haupt_->isVisible() ? haupt_.get() : nullptr);
    frage.setObjectName(QStringLiteral("beendenFrage"));
    frage.setInformativeText(
        Tastenbelegung::lesbar(tr("Die Schleifen gehen verloren, wenn sie nicht mit ⌘S gesichert sind.")));
    QPushButton* beenden = frage.addButton(Beschriftung::woertlich(tr("Beenden")), QMessageBox::AcceptRole);
    frage.addButton(Beschriftung::woertlich(tr("Abbrechen")), QMessageBox::RejectRole);
    frage.setDefaultButton(beenden);
    // The message box takes ownership of the check box, which therefore lives until the return
    // value has been formed.
    auto* nichtMehr = new QCheckBox(Beschriftung::woertlich(tr("Nicht mehr fragen")));
    frage.setCheckBox(nichtMehr);
    // Points at a local object, so it is valid only during exec(). That call runs its own event
    // loop, in which other code can reach the open question through offeneFrage().
    offeneFrage_ = &frage;
    frage.exec();
    offeneFrage_ = nullptr;
    // Escape or closing the box counts as "Abbrechen" and gives false. The tick is reported
    // separately, even when quitting was cancelled.
    return {frage.clickedButton() == beenden, nichtMehr->isChecked()};
}

void VindoraApp::hauptfensterZeigen() { vorholen(hauptfenster()); }

QWidget& VindoraApp::einstellungenOeffnen() {
    if (!einstellungen_) {
        // Makes the model before the window pointer is set: if the factory throws, einstellungen_
        // stays null and the next call starts afresh.
        modell();
        einstellungen_ = std::make_unique<QWidget>(nullptr, Qt::Window);
        einstellungen_->setObjectName(QStringLiteral("einstellungen"));
        einstellungen_->setWindowTitle(QStringLiteral("Einstellungen"));
        auto* rahmen = new QScrollArea(einstellungen_.get());
        rahmen->setWidget(new EinstellungenAnsicht(modell(), rahmen));
        rahmen->setAlignment(Qt::AlignHCenter);
        rahmen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* stapel = new QVBoxLayout(einstellungen_.get());
        stapel->setContentsMargins(0, 0, 0, 0);
        stapel->addWidget(rahmen);
        // The form is 460 wide; the window leaves room for the scroll bar.
        einstellungen_->resize(EinstellungenAnsicht::breite + 24, 640);
        schliessbar(*einstellungen_);
    }
    vorholen(*einstellungen_);
    return *einstellungen_;
}

QWidget& VindoraApp::hilfeOeffnen() {
    // Unlike the settings, the help needs no model and does not cause one to be made.
    if (!hilfe_) {
        hilfe_ = std::make_unique<QWidget>(nullptr, Qt::Window);
        hilfe_->setObjectName(QStringLiteral("hilfe"));
        hilfe_->setWindowTitle(QStringLiteral("Vindora-Hilfe"));
        auto* lage = new QVBoxLayout(hilfe_.get());
        lage->setContentsMargins(0, 0, 0, 0);
        lage->addWidget(new HilfeAnsicht(hilfe_.get()));
        hilfe_->resize(kHilfeGroesse);
        schliessbar(*hilfe_);
    }
    vorholen(*hilfe_);
    return *hilfe_;
}

void VindoraApp::handbuchZeigen() {
    // Both functions are public and can be replaced or emptied; calling an empty one would throw.
    // Without a manual file nothing happens.
    if (!handbuchDatei || !handbuchOeffnen) return;
    if (const std::optional<std::filesystem::path> datei = handbuchDatei()) handbuchOeffnen(*datei);
}

void VindoraApp::vorholen(QWidget& fenster) {
    // Showing comes first, since a hidden window cannot be activated; for a visible one the call
    // changes nothing.
    fenster.show();
    fenster.raise();
    fenster.activateWindow();
}
