#pragma once
// The application: the one model for the life of the process, the delegate,
// and the three windows the program opens into - the main window
// ("Vindora", 1040 x 840, no smaller than its main view allows), the
// settings window and the help window ("Vindora-Hilfe", 560 x 640). Each
// window exists at most once: opening it again brings it to the front.
// The main window carries the menu bar (`Menueleiste`) and is the one window
// whose close asks the quit question (`AppDelegat`), which the application
// poses as a modal warning (`offeneFrage` while it is on screen).
//
// The model is made by the factory handed in, on first use; the windows
// refer to it, so they go before it when the application ends.
//
// Main thread only.

#include <QObject>
#include <QSize>

#include <filesystem>
#include <functional>
#include <optional>
#include <memory>

#include "AppDelegat.h"
#include "Hauptansicht.h"

class AppModell;
class Menueleiste;
class QMainWindow;
class QMessageBox;
class QWidget;

class VindoraApp : public QObject {
    Q_OBJECT
public:
    using Modellbau = std::function<std::unique_ptr<AppModell>()>;

    static constexpr QSize kHauptGroesse{1040, 840};
    static constexpr QSize kHilfeGroesse{560, 640};

    // `ansicht`: the main view's surroundings (tests bring their own start
    // guard and environment).
    explicit VindoraApp(Modellbau bau, Hauptansicht::Umfeld ansicht = {}, QObject* eltern = nullptr);
    ~VindoraApp() override;

    // Whether a popup (a menu, a completion list) or a modal dialog has the
    // keyboard: the model's key monitor then leaves the keys to it.
    static bool tastaturAnderswo();

    AppModell& modell();
    AppDelegat& appDelegat() { return delegat_; }

    // The main window, built on first use.
    QMainWindow& hauptfenster();
    Hauptansicht& hauptansicht();
    void hauptfensterZeigen();
    // Open (or bring to the front) the settings and the help window.
    QWidget& einstellungenOeffnen();
    QWidget& hilfeOeffnen();
    // The manual: looked up on every use and opened when there is one.
    void handbuchZeigen();
    std::function<std::optional<std::filesystem::path>()> handbuchDatei;
    std::function<void(const std::filesystem::path&)> handbuchOeffnen;
    // None until first opened.
    QWidget* einstellungsfenster() const { return einstellungen_.get(); }
    QWidget* hilfefenster() const { return hilfe_.get(); }
    // The main window's menus, made with the window.
    Menueleiste& menues();
    // The quit question while it is on screen; none otherwise.
    QMessageBox* offeneFrage() const { return offeneFrage_; }
    // Poses the quit question modally and gives the answer.
    Beendenantwort frageStellen();

private:
    static void vorholen(QWidget& fenster);

    Modellbau bau_;
    Hauptansicht::Umfeld ansichtUmfeld_;
    AppDelegat delegat_;
    std::unique_ptr<AppModell> modell_;
    // Declared after the model: destroyed before it.
    std::unique_ptr<QMainWindow> haupt_;
    Hauptansicht* ansicht_ = nullptr;
    Menueleiste* menues_ = nullptr;
    QMessageBox* offeneFrage_ = nullptr;
    std::unique_ptr<QWidget> einstellungen_;
    std::unique_ptr<QWidget> hilfe_;
};
