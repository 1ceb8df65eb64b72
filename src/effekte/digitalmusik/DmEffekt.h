#pragma once
// The digital-music family ("Digital & Musik"): ten effects that follow the
// music through the level and the bass, mid and high bands passed with each
// frame. What they share: the beat follower DmTakt (every member but the
// oscilloscope steps its own exactly once per rendered frame, before it
// builds its passes), the flash limiter, the SplitMix64 draws of the hex
// stream, the process-wide glyph atlas, the pass operations dmZeichnen and
// dmRechnen, and the kernel block dmGemeinsam.glsl in front of every kernel.
//
// Threads: the engine calls every member on the one thread that renders the
// chain; members keep their state without locks. Only the glyph atlas is
// process-wide and has its own lock (DmGlyphen).
//
// Members render at full strength (the engine blends with the input), so
// their followers and trails evolve the same at every strength. The
// application never sets options: each member runs with the first value of
// every option list, and its `option` maps a value to its index (dmWahl).

#include <string>

#include "DmHilfen.h"
#include "NativerEffekt.h"

class DmEffekt : public NativerEffekt {
public:
    DmEffekt(std::string name, EffektOptionen optionen) : name_(std::move(name)), optionen_(std::move(optionen)) {}
    std::string name() const override { return name_; }
    std::string kategorie() const override { return "Digital & Musik"; }
    EffektOptionen optionen() const override { return optionen_; }
    // Sets the field of a known key to the value's index; unknown keys are ignored.
    void option(const std::string& schluessel, const std::string& wert) override {
        if (int* f = optionsFeld(schluessel)) *f = dmWahl(optionen_, schluessel, wert);
    }
    bool nutztZellen() const override { return false; }

protected:
    // The field holding the chosen index of option `schluessel`, or null.
    virtual int* optionsFeld(const std::string& schluessel) = 0;

private:
    std::string name_;
    EffektOptionen optionen_;
};
