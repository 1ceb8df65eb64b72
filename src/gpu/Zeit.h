#pragma once
// The effects' wall clock: seconds since the program started, monotonic.
// (Not machine uptime: a float of uptime steps visibly after days awake.)
// Tests put a clock of their own in place with Zeit::Ersatz.

namespace Zeit {

double jetzt();

// While it lives, jetzt() returns the value set here. One at a time.
class Ersatz {
public:
    explicit Ersatz(double start = 0.0);
    ~Ersatz();
    Ersatz(const Ersatz&) = delete;
    Ersatz& operator=(const Ersatz&) = delete;
    void setzen(double sekunden);
    void weiter(double sekunden);
};

}  // namespace Zeit
