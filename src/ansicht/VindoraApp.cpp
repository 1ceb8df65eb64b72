#include "VindoraApp.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "AppModell.h"
#include "Handbuch.h"
#include "HilfeAnsicht.h"
#include "HilfeMenue.h"

VindoraApp::VindoraApp(Modellbau bau, Hauptansicht::Umfeld ansicht, QObject* eltern)
    : QObject(eltern), bau_(std::move(bau)), ansichtUmfeld_(std::move(ansicht)) {
    handbuchDatei = [] { return Handbuch::datei(); };
    handbuchOeffnen = &Handbuch::oeffnen;
}

VindoraApp::~VindoraApp() {
    // The windows read the model to the end; it goes last.
    hilfe_.reset();
    einstellungen_.reset();
    haupt_.reset();
    modell_.reset();
}

bool VindoraApp::tastaturAnderswo() {
    return QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr;
}

AppModell& VindoraApp::modell() {
    if (!modell_) modell_ = bau_();
    return *modell_;
}

QMainWindow& VindoraApp::hauptfenster() {
    if (haupt_) return *haupt_;
    haupt_ = std::make_unique<QMainWindow>();
    haupt_->setObjectName(QStringLiteral("hauptfenster"));
    haupt_->setWindowTitle(QStringLiteral("Vindora"));
    ansicht_ = new Hauptansicht(modell(), ansichtUmfeld_);
    haupt_->setCentralWidget(ansicht_);
    // Every appearance of the content hands the model to the delegate.
    connect(ansicht_, &Hauptansicht::erschienen, this, [this] { delegat_.modellSetzen(modell_.get()); });
    haupt_->resize(hauptGroesse);
    QMenu* hilfe = haupt_->menuBar()->addMenu(tr("Hilfe"));
    hilfe->setObjectName(QStringLiteral("hilfeMenue"));
    HilfeMenue::fuellen(*hilfe, modell(), [this] { hilfeOeffnen(); }, [this] { handbuchZeigen(); });
    return *haupt_;
}

Hauptansicht& VindoraApp::hauptansicht() {
    hauptfenster();
    return *ansicht_;
}

void VindoraApp::hauptfensterZeigen() { vorholen(hauptfenster()); }

QWidget& VindoraApp::einstellungenOeffnen() {
    if (!einstellungen_) {
        modell();
        einstellungen_ = std::make_unique<QWidget>(nullptr, Qt::Window);
        einstellungen_->setObjectName(QStringLiteral("einstellungen"));
        einstellungen_->setWindowTitle(QStringLiteral("Einstellungen"));
        // The form is 460 wide; its rows come with the settings view.
        einstellungen_->resize(460, 520);
    }
    vorholen(*einstellungen_);
    return *einstellungen_;
}

QWidget& VindoraApp::hilfeOeffnen() {
    if (!hilfe_) {
        hilfe_ = std::make_unique<QWidget>(nullptr, Qt::Window);
        hilfe_->setObjectName(QStringLiteral("hilfe"));
        hilfe_->setWindowTitle(QStringLiteral("Vindora-Hilfe"));
        auto* lage = new QVBoxLayout(hilfe_.get());
        lage->setContentsMargins(0, 0, 0, 0);
        lage->addWidget(new HilfeAnsicht(hilfe_.get()));
        hilfe_->resize(hilfeGroesse);
    }
    vorholen(*hilfe_);
    return *hilfe_;
}

void VindoraApp::handbuchZeigen() {
    if (!handbuchDatei || !handbuchOeffnen) return;
    if (const std::optional<std::filesystem::path> datei = handbuchDatei()) handbuchOeffnen(*datei);
}

void VindoraApp::vorholen(QWidget& fenster) {
    fenster.show();
    fenster.raise();
    fenster.activateWindow();
}
