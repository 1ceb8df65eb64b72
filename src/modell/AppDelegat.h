#pragma once
// The application's delegate: what the program does as it starts and as it
// ends, apart from its windows.
//
// Start: the newest delegate is reachable process-wide through `aktuell()`
// (the quit self-test finds it there). Each appearance of the main window's
// content hands it the model.
//
// End: recorded loops live only in memory until a set is saved, so the
// program asks "Vindora wirklich beenden?" before it quits and before the
// main window closes while loops exist. The question itself is a dialog
// that the shell hands in (`frageSetzen`); the delegate decides when it is
// asked and what the answer means. The main window is watched through an
// event filter on its close event, which leaves every other event and the
// window's own close handling untouched.
//
// On Linux there is no menu bar outside the windows: once the main window
// is gone nothing reaches the loops any more. So a main window that really
// closes ends the program, closing a help or settings window still open,
// and a confirmation that is not followed by an end does not stay given.
//
// Main thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class AppModell;

// The player's answer to the quit question.
struct Beendenantwort {
    bool beenden = false;          // "Beenden" pressed (the default button)
    bool nichtMehrFragen = false;  // the box "Nicht mehr fragen" ticked
};

class AppDelegat : public QObject {
    Q_OBJECT
public:
    using Frage = std::function<Beendenantwort()>;
    using Umgebung = std::function<std::optional<std::string>(std::string_view)>;

    explicit AppDelegat(QObject* eltern = nullptr);
    ~AppDelegat() override;

    // The delegate most recently created; none once it is gone.
    static AppDelegat* aktuell();

    // The application model, weak: set on each appearance of the main
    // window's content, never cleared here.
    AppModell* modell() const;
    void modellSetzen(AppModell* modell);

    // Closing the last window quits the application.
    static constexpr bool beendenMitLetztemFenster() { return true; }

    // The dialog that asks (default: none, every quit passes).
    void frageSetzen(Frage frage);
    // The environment (default: the process's).
    void umgebungSetzen(Umgebung umgebung);
    // What ends the program (default: QCoreApplication::quit).
    void beendenHandlungSetzen(std::function<void()> handlung);

    // True once quitting was confirmed or the question was skipped.
    bool bestaetigt() const { return bestaetigt_; }
    // True while the program is ending: windows then close without asking.
    bool endetGerade() const { return endet_; }

    // Asks the question when it applies and records the outcome.
    bool wirklichBeenden();
    // The answer to a quit request: passes at once when already confirmed.
    bool beendenErlaubt();
    // The quit command (menu, Strg+Q): asks when needed, then ends the program.
    void beenden();
    // Routes the window's close through the question; a second call for the
    // same window changes nothing.
    void ueberwachen(QObject* fenster);
    bool ueberwacht(QObject* fenster) const;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void nachSchliessen(QPointer<QObject> fenster);
    void endeAusfuehren();

    QPointer<AppModell> modell_;
    bool bestaetigt_ = false;
    bool endet_ = false;
    std::set<QObject*> waechter_;
    Frage frage_;
    Umgebung umgebung_;
    std::function<void()> beendenHandlung_;
};
