// The clock of the self-test steps: Qt's precise single-shot timers on the
// main thread and the monotonic clock, or a clock a test puts in.

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

#include "SelbsttestZeitplan.h"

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

}  // namespace Selbsttest
