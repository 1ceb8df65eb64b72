/*
 * Supplies the family's effects as factories, and counts open background work so that a caller can
 * wait for it to end. A job keeps its place through queueing and running; the count changes under
 * one mutex because places may be released on other threads.
 */
#include "NativVerwandlungen.h"

#include "NativEisUndZerspringen.h"
#include "NativFluessigmetall.h"
#include "NativFluidVerwandlung.h"
#include "NativPredatorTarnung.h"
#include "NativZerfallZuAsche.h"

namespace NativVerwandlungen {

const Effektliste& effekte() {
    // Menu order: the liquid-metal melt, the fluid arts, the ash, the ice,
    // the shape-shifter and the camouflage.
    static const Effektliste liste = [] {
        Effektliste l;
        effektAnmelden<NativFluessigmetall>(l);
        using Fluid = NativFluidVerwandlung;
        // Each factory copies `a`, since it runs after the loop variable is gone.
        for (Fluid::Art a : {Fluid::Art::metallII, Fluid::Art::gold, Fluid::Art::glas, Fluid::Art::lava, Fluid::Art::honig,
                             Fluid::Art::pfuetze})
            l.push_back([a] { return std::make_unique<Fluid>(a); });
        effektAnmelden<NativZerfallZuAsche>(l);
        effektAnmelden<NativEisUndZerspringen>(l);
        l.push_back([] { return std::make_unique<Fluid>(Fluid::Art::formwandler); });
        effektAnmelden<NativPredatorTarnung>(l);
        return l;
    }();
    return liste;
}

// Counting starts at construction, so a place taken before queueing leaves no gap in which
// `warten` sees zero.
Gruppe::Platz::Platz(Gruppe& g) : g_(g) {
    std::lock_guard<std::mutex> l(g_.sperre_);
    ++g_.offen_;
}

Gruppe::Platz::~Platz() {
    std::lock_guard<std::mutex> l(g_.sperre_);
    // With two places open, the first release leaves 1 and wakes nobody; the second reaches 0 and
    // wakes all waiters.
    if (--g_.offen_ == 0) g_.leer_.notify_all();
}

int Gruppe::offen() const {
    std::lock_guard<std::mutex> l(sperre_);
    return offen_;
}

// True at once when nothing is open, false if places remain after `frist`; new ones may open once
// it returns.
bool Gruppe::warten(std::chrono::milliseconds frist) {
    std::unique_lock<std::mutex> l(sperre_);
    return leer_.wait_for(l, frist, [this] { return offen_ == 0; });
}

Gruppe& arbeit() {
    // Never destroyed: jobs still queued at the end may leave it late.
    static Gruppe* g = new Gruppe();
    return *g;
}

}  // namespace NativVerwandlungen

void familie_verwandlungen(Effektliste& liste) {
    for (const Effektfabrik& f : NativVerwandlungen::effekte()) liste.push_back(f);
}
