#pragma once
// The self-test clock: every self-test step, every wait of a self-test
// driver and every launch hook that runs later goes by it. In the program
// it is Qt's precise single-shot timers and the monotonic clock; tests put
// in a clock of their own and move it by hand. It lives with the model
// because the model's start-up schedules its launch hooks by it.
//
// Main thread only.

#include <functional>
#include <optional>

namespace Selbsttest {

// The clock all steps and waits go by.
struct Uhrwerk {
    std::function<double()> jetzt;                                   // seconds, monotonic
    std::function<void(double sekunden, std::function<void()>)> planen;  // run on the main thread later
};

// Puts in a clock of one's own (tests); none: the program's own.
void uhrwerkSetzen(std::optional<Uhrwerk> uhrwerk);
double jetzt();
// Runs `schritt` on the main thread `sekunden` from now (0: after the
// events already waiting).
void spaeter(double sekunden, std::function<void()> schritt);

}  // namespace Selbsttest
