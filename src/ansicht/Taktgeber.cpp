/*
 * Redraws registered views from one shared timer. Registering puts a view on the list and watches
 * its events; a view already visible, or a later show event, starts the timer. Each beat raises
 * one common counter, updates the views that are due and can be seen, and stops the timer once no
 * registered view is visible.
 */
#include "Taktgeber.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>

Taktgeber& Taktgeber::gemeinsam() {
    // Never destroyed: views may unregister while the application winds down.
    static Taktgeber* instanz = new Taktgeber;
    return *instanz;
}

Taktgeber::Taktgeber(QObject* eltern) : QObject(eltern) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kIntervallMs);
    connect(&timer_, &QTimer::timeout, this, &Taktgeber::schlagen);
}

void Taktgeber::uhrSetzen(std::function<double()> uhr) { uhr_ = std::move(uhr); }

double Taktgeber::jetzt() const {
    if (uhr_) return uhr_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Taktgeber::anmelden(QWidget* ansicht, int teiler) {
    if (!ansicht) return;
    // The beat takes its counter modulo this value, so zero must not get through.
    teiler = std::max(teiler, 1);
    for (Eintrag& e : ansichten_)
        if (e.ansicht == ansicht) {
            e.teiler = teiler;
            return;
        }
    ansichten_.push_back({ansicht, teiler});
    ansicht->installEventFilter(this);
    // By the time this signal arrives the widget part is already destroyed, so only the address is
    // compared.
    connect(ansicht, &QObject::destroyed, this, [this](QObject* weg) {
        std::erase_if(ansichten_, [weg](const Eintrag& e) { return e.ansicht == weg; });
    });
    if (ansicht->isVisible()) laufen(true);
}

void Taktgeber::abmelden(QWidget* ansicht) {
    const auto alt = ansichten_.size();
    std::erase_if(ansichten_, [ansicht](const Eintrag& e) { return e.ansicht == ansicht; });
    // An unknown view or a null pointer leaves here, before it is dereferenced.
    if (ansichten_.size() == alt) return;
    ansicht->removeEventFilter(this);
    disconnect(ansicht, &QObject::destroyed, this, nullptr);
}

bool Taktgeber::sichtbar(const QWidget* ansicht) {
    if (!ansicht->isVisible()) return false;
    const QWidget* fenster = ansicht->window();
    // The visible region is empty when the view is clipped away or wholly covered by other
    // widgets.
    return !fenster->isMinimized() && !ansicht->visibleRegion().isEmpty();
}

void Taktgeber::schlagen() {
    ++schlaege_;
    bool gezeigt = false;
    for (const Eintrag& e : ansichten_) {
        if (!e.ansicht->isVisible()) continue;
        gezeigt = true;
        // Divisor 2 fires on beats 2, 4 and 6, and views with equal divisors redraw together.
        if (schlaege_ % e.teiler == 0 && sichtbar(e.ansicht)) e.ansicht->update();
    }
    // Every view hidden: the timer rests until one is shown again (a
    // minimised or covered view may come back without a show event, so
    // those keep it running).
    if (!gezeigt) laufen(false);
}

void Taktgeber::laufen(bool an) {
    // Remembers the demand even while the timer is forbidden, so allowing it later starts it at
    // once.
    laeuft_ = an;
    if (an && timerErlaubt_) {
        if (!timer_.isActive()) timer_.start();
    } else {
        timer_.stop();
    }
}

void Taktgeber::timerErlauben(bool an) {
    timerErlaubt_ = an;
    laufen(laeuft_);
}

bool Taktgeber::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::Show && !laeuft_) laufen(true);
    return QObject::eventFilter(objekt, ereignis);
}
