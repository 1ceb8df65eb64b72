#pragma once
// The film-and-optics family ("Film & Optik"): ten effects imitating film
// stocks and lens behaviour. They work in linear light (decode sRGB, compute,
// encode), draw their random decisions from a per-instance seed `saat`, and
// count rendered frames in `tick`, so one instance is reproducible frame by
// frame while two runs of the program differ.
//
// Threads: everything runs on the effect worker's thread; only the face
// search of "Optik Bokeh" (NativFOFokusSuche) hands work to another queue.
//
// Options: the application never sets any, so every effect runs on the first
// value of each list; effects read them only through `stufe` and `wert`.

#include <cstdint>
#include <map>
#include <string>

#include "FODurchgang.h"
#include "NativerEffekt.h"

class NativFOBasis : public NativerEffekt {
public:
    NativFOBasis();

    std::string kategorie() const override { return "Film & Optik"; }
    EffektOptionen optionen() const override { return {}; }
    bool nutztZellen() const override { return false; }
    // "saat": a decimal unsigned 32-bit value, masked to 20 bits, restarts the
    // effect; an empty or unparsable value changes nothing. Other keys are
    // stored unchecked.
    void option(const std::string& schluessel, const std::string& wert) override;
    void aktivieren() override { tick_ = 0; }

    // The chosen value of `schluessel`, else the first of its list, else "".
    std::string wert(const std::string& schluessel) const;
    // The position of wert(schluessel) in its list; 0 when it has none.
    int stufe(const std::string& schluessel) const;

    uint32_t saat() const { return saat_; }
    int64_t tick() const { return tick_; }
    const std::map<std::string, std::string>& wahl() const { return wahl_; }

protected:
    uint32_t saat_;
    int64_t tick_ = 0;
    std::map<std::string, std::string> wahl_;
    FOParameter par_;  // the records of this effect's passes
};
