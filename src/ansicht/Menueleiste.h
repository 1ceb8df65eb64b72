#pragma once
// The menu bar of the main window: "Datei", "Bearbeiten", "Audio", "Spuren"
// and "Hilfe". Every item calls one operation of the model (or of the shell:
// settings, quit, update check); the menus hold no state of their own and
// read titles, check marks and enabled states from the model each time a
// menu opens.
//
// Linux has no application menu: its items (settings, quit) sit in "Datei",
// the update check in "Hilfe". The shortcuts are application-wide, as menu
// shortcuts are in the design: they work from every window of the program
// unless a modal dialog has the keyboard. A focused text field keeps its
// own undo and redo: it takes Strg+Z itself, and the menu items route to it.
// Single keys (digits, space, S) are the model's key monitor's, not the
// menus'.
//
// Main thread only.

#include <QObject>
#include <QString>

#include <functional>

class AppModell;
class QAction;
class QMenu;
class QMenuBar;

class Menueleiste : public QObject {
    Q_OBJECT
public:
    // What the menus reach beyond the model; members left empty do nothing
    // (`piepen` defaults to the system beep).
    struct Umfeld {
        std::function<void()> einstellungen;
        std::function<void()> beenden;
        std::function<void()> aktualisieren;
        std::function<QString()> aktualisierungsText;
        std::function<void()> piepen;
    };

    Menueleiste(AppModell& modell, QMenuBar& leiste, Umfeld umfeld, QObject* eltern = nullptr);

    QMenu* datei() const { return datei_; }
    QMenu* bearbeiten() const { return bearbeiten_; }
    QMenu* audio() const { return audio_; }
    QMenu* spuren() const { return spuren_; }
    QMenu* hilfe() const { return hilfe_; }
    // The item with this identifier (its object name); none when unknown.
    QAction* aktion(const QString& name) const;

    // The undo and redo actions, as the items and their shortcuts run them.
    void widerrufen();
    void wiederholen();
    // Reads the model into titles, marks and enabled states (done when a
    // menu opens).
    void auffrischen();
    // Rebuilds the beats-per-round submenu from the model's choices.
    void rundenAufbauen();

private:
    QAction* eintrag(QMenu* menue, const QString& name, const QString& titel, std::function<void()> tun);

    AppModell& modell_;
    Umfeld umfeld_;
    QMenu* datei_ = nullptr;
    QMenu* bearbeiten_ = nullptr;
    QMenu* audio_ = nullptr;
    QMenu* spuren_ = nullptr;
    QMenu* hilfe_ = nullptr;
    QMenu* runden_ = nullptr;
};
