#pragma once
// The one frame clock of every animated view: a single precise timer at
// about 60 Hz for the whole process instead of one per view, so the
// turntables, tiles, meters and the dancer are redrawn in the same pass and
// the event loop wakes once per frame. A view registers with the beat divisor
// it needs (1: every frame, 2: at most 30 times a second); on each beat every
// registered view that can be seen gets an update(), hidden ones are skipped.
// The timer runs only while some registered view is shown.
//
// It also holds the views' clock (seconds on the monotonic media clock, the
// one the model's tick uses for the live values), so tests set one clock for
// the drawing and the gestures and beat by hand with `schlagen()`.
//
// Main thread only.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

class Taktgeber : public QObject {
    Q_OBJECT

public:
    // The interval of the timer in milliseconds: never faster than 1/60 s.
    static constexpr int kIntervallMs = 17;

    // The process-wide instance, made on first use on the main thread.
    static Taktgeber& gemeinsam();

    // The clock in seconds; an empty function restores the system's
    // monotonic clock (the same the model uses by default).
    void uhrSetzen(std::function<double()> uhr);
    double jetzt() const;

    // `ansicht` redraws on every `teiler`-th beat while it can be seen; it is
    // forgotten when it is destroyed. Registering again changes the divisor.
    void anmelden(QWidget* ansicht, int teiler = 1);
    void abmelden(QWidget* ansicht);

    // One beat: the timer's slot; tests call it by hand.
    void schlagen();
    int64_t schlaege() const { return schlaege_; }
    // Whether beats are due: some registered view is shown.
    bool laeuft() const { return laeuft_; }
    // Off: the timer itself never runs (tests beat by hand); on by default.
    void timerErlauben(bool an);

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    explicit Taktgeber(QObject* eltern = nullptr);
    static bool sichtbar(const QWidget* ansicht);
    void laufen(bool an);

    struct Eintrag {
        QWidget* ansicht = nullptr;
        int teiler = 1;
    };
    std::vector<Eintrag> ansichten_;
    std::function<double()> uhr_;
    QTimer timer_;
    int64_t schlaege_ = 0;
    bool laeuft_ = false;
    bool timerErlaubt_ = true;
};
