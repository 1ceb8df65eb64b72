#pragma once
// The application's delegate: what the program does as it starts and as it
// ends, apart from its windows.
//
// Start: the newest delegate is reachable process-wide through `aktuell()`
// (the quit self-test finds it there). Each appearance of the main window's
// content hands it the model. End: closing the last window quits; a help or
// settings window still open keeps the program running.
//
// Main thread only.

#include <QObject>
#include <QPointer>

class AppModell;

class AppDelegat : public QObject {
    Q_OBJECT
public:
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

private:
    QPointer<AppModell> modell_;
};
