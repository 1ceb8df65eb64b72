#pragma once
// An offline stand-in for the engine host around a loop group: it advances
// the engine clock, the metronome and the group sample by sample in the
// order of the render callback, and feeds input to recording tracks the way
// the input tap does (a full buffer ends the recording through the group).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "Metronom.h"
#include "Schleifenverbund.h"
#include "SpurHilfen.h"

class VerbundHarness {
public:
    explicit VerbundHarness(double abtastrate, int64_t spuren = 5, double maxSekunden = 60.0)
        : verbund(spuren, abtastrate, maxSekunden), metronom(abtastrate) {}

    Schleifenverbund verbund;
    Metronom metronom;
    int64_t zaehler = 0;  // the engine clock: output samples rendered so far

    Schleifenspur& spur(int64_t i) { return verbund.spur(i); }

    // One block of output: the waiting count is read once at its start, as
    // the host does; per sample the group may start waiting recordings, then
    // every track plays. Returns the sum of the tracks.
    float block(int64_t n) {
        const bool warten = verbund.wartende() >= 1;
        float summe = 0.0f;
        for (int64_t s = 0; s < n; ++s) {
            if (warten) verbund.nachAbtastwert(metronom.schlag(zaehler).has_value());
            summe = 0.0f;
            for (int64_t i = 0; i < verbund.anzahl(); ++i) summe += verbund.spur(i).naechsterWert();
            summe += metronom.wert(zaehler);
            zaehler += 1;
        }
        return summe;
    }

    float schritt() { return block(1); }

    // One input block to every recording or overdubbing track.
    void eingang(std::span<const float> werte) {
        for (int64_t i = 0; i < verbund.anzahl(); ++i) {
            Schleifenspur& s = verbund.spur(i);
            if (s.zustand() != Spurzustand::aufnahme && !s.overdub()) continue;
            if (s.aufnehmen(werte)) verbund.kapazitaetErreicht(i);
        }
    }

    // One output sample and one input sample, as if both ran in step.
    float schritt(float eingabe) {
        const float y = schritt();
        eingang(std::span<const float>(&eingabe, 1));
        return y;
    }

    // Steps until `bedingung` holds after a step, at most `hoechstens` steps;
    // the number of steps taken, or nothing when it never held.
    std::optional<int64_t> bis(const std::function<bool()>& bedingung, int64_t hoechstens) {
        for (int64_t n = 1; n <= hoechstens; ++n) {
            schritt();
            if (bedingung()) return n;
        }
        return std::nullopt;
    }

    // Puts a playing loop of `laenge` samples of noise on track i, head at 0.
    Schleifenspur& spielt(int64_t i, int64_t laenge, std::optional<double> aufnahmeTempo = std::nullopt) {
        Schleifenspur& s = verbund.spur(i);
        const std::vector<float> werte = SpurHilfen::rauschen(laenge, static_cast<uint32_t>(7 + i));
        s.setzeInhalt(werte);
        s.aufnahmeTempoSetzen(aufnahmeTempo);
        s.antrieb().sollRateSetzen(verbund.rate(s));
        s.antrieb().starten();
        return s;
    }

    // Records `n` input samples on track i through the button: click, wait
    // for the start, feed the input, click again (or stop at a full buffer).
    // `werte(k)` gives the k-th input sample.
    void aufnehmen(int64_t i, int64_t n, const std::function<float(int64_t)>& werte = [](int64_t) { return 0.1f; }) {
        Schleifenspur& s = verbund.spur(i);
        verbund.klick(i);
        // A bar of the longest loop or a metronome beat comes within this.
        const int64_t grenze = 8 * verbund.kapazitaet() + static_cast<int64_t>(10.0 * verbund.abtastrate());
        for (int64_t k = 0; k < grenze && s.zustand() == Spurzustand::wartet; ++k) schritt();
        for (int64_t k = 0; k < n && s.zustand() == Spurzustand::aufnahme; ++k) schritt(werte(k));
        if (s.zustand() == Spurzustand::aufnahme) verbund.klick(i);
    }
};
