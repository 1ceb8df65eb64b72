// The clock of the self-test steps: Qt's precise single-shot timers on the
// main thread and the monotonic clock, or a clock a test puts in.

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "Selbsttest.h"
#include "Tonmaschine.h"
#include "Tonprotokoll.h"

namespace Selbsttest {

namespace {

std::optional<Uhrwerk>& eigenes() {
    static std::optional<Uhrwerk> u;
    return u;
}

double monoton() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void uhrwerkSetzen(std::optional<Uhrwerk> uhrwerk) { eigenes() = std::move(uhrwerk); }

double jetzt() { return eigenes() ? eigenes()->jetzt() : monoton(); }

void spaeter(double sekunden, std::function<void()> schritt) {
    if (eigenes()) {
        eigenes()->planen(sekunden, std::move(schritt));
        return;
    }
    const double s = std::isfinite(sekunden) ? std::max(sekunden, 0.0) : 0.0;
    // Whole milliseconds, rounded up: a step never runs early.
    const auto ms = std::chrono::milliseconds(static_cast<int64_t>(std::ceil(s * 1000.0 - 1e-6)));
    // The application as context: the step runs on the main thread, and not
    // at all once the application is gone.
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(schritt));
}

namespace {

// Looks again until the engine clock reaches `ziel`: about when the rest
// would be rendered at the engine's own pace, at most 10 ms apart.
void tonNachsehen(const Tonmaschine* ton, int64_t ziel, int64_t zuletzt, double seit, std::coroutine_handle<> h) {
    const int64_t z = ton->zaehler();
    const double j = jetzt();
    if (z >= ziel) {
        h.resume();
        return;
    }
    if (z != zuletzt) {
        zuletzt = z;
        seit = j;
    } else if (j - seit >= TonWarten::stillstandSekunden) {
        h.resume();
        return;
    }
    const double rest = static_cast<double>(ziel - z) / ton->abtastrate();
    spaeter(std::clamp(rest, 0.001, 0.01), [=] { tonNachsehen(ton, ziel, zuletzt, seit, h); });
}

}  // namespace

void TonWarten::await_suspend(std::coroutine_handle<> h) const {
    const Tonmaschine* t = &ton;
    const double s = std::isfinite(sekunden) ? std::max(sekunden, 0.0) : 0.0;
    const int64_t anfang = t->zaehler();
    const int64_t ziel = anfang + std::llround(s * t->abtastrate());
    // First the nominal time: an engine that keeps pace is looked at once.
    spaeter(s, [=] { tonNachsehen(t, ziel, anfang, jetzt(), h); });
}

void Aufgabe::promise_type::unhandled_exception() noexcept {
    // A driver that throws ends there; the program goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Tonprotokoll::schreibe(std::string("Selbsttest: Ablauf abgebrochen: ") + e.what());
    } catch (...) {
        Tonprotokoll::schreibe("Selbsttest: Ablauf abgebrochen");
    }
}

}  // namespace Selbsttest
