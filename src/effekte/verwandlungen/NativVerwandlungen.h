#pragma once
// The transformation family ("Verwandlungen"): its factory list and the
// group that every background job of the family joins.
//
// The list holds the family's effects in the order of the menu; the engine
// registers them through `familie_verwandlungen`.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "NativerEffekt.h"

namespace NativVerwandlungen {

// The family's factories in menu order.
const Effektliste& effekte();

// A count of the family's background jobs: each one enters before it is
// queued and leaves when it ends (also when a queue drops it unrun). The
// program never waits on it; tests and the benchmark do.
class Gruppe {
public:
    // A place in the group; leaving happens when the last copy is dropped.
    class Platz {
    public:
        explicit Platz(Gruppe& g);
        ~Platz();
        Platz(const Platz&) = delete;
        Platz& operator=(const Platz&) = delete;

    private:
        Gruppe& g_;
    };

    std::shared_ptr<Platz> eintreten() { return std::make_shared<Platz>(*this); }
    int offen() const;
    // True when the group became empty within `frist`.
    bool warten(std::chrono::milliseconds frist);

private:
    mutable std::mutex sperre_;
    std::condition_variable leer_;
    int offen_ = 0;
};

Gruppe& arbeit();

}  // namespace NativVerwandlungen
