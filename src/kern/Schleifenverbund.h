#pragma once
// The group of all loop tracks: what they share and how a button press
// moves a track.
//
// The group owns the tracks and holds the main loop length, the tempo and
// the reference tempo (the tempo the main loop belongs to), the grid rules
// for new loop lengths, the latency compensation and the switch that makes
// recordings wait for the bar. Every loop remembers the tempo it was
// recorded at; a track plays at tempoFaktor x plattenFaktor x tempo /
// aufnahmeTempo, held to 0.25 ... 4, so a tempo change moves all loops
// together.
//
// Threads: the group is not thread-safe and takes no lock. The host owns it
// and calls it under its engine lock only: `nachAbtastwert` and `rate` from
// the render thread, `aufnahmeBeenden` / `kapazitaetErreicht` from the input
// thread when a buffer is full, everything else from main-thread host
// operations. The real-time calls allocate nothing, take no lock and never
// throw. The tracks are allocated in the constructor and never again.
//
// Tempi are finite: a non-finite tempo handed in is ignored, so rates,
// lengths and bar positions are never derived from one.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Dienstname.h"
#include "Schleifenspur.h"

struct Verbundregeln {
    // Allowed lengths of a new loop as multiples of the main loop.
    std::vector<double> rasterFaktoren{0.25, 0.5, 1.0, 2.0, 4.0};
    // Shortest recording, in seconds, that a click can end.
    double mindestDauer = 0.15;
};

class Schleifenverbund {
public:
    // `anzahl` tracks, track i with index i, each holding `maxSekunden`.
    // A negative count is a programming error that stops the process.
    Schleifenverbund(int64_t anzahl, double abtastrate, double maxSekunden);
    Schleifenverbund(const Schleifenverbund&) = delete;
    Schleifenverbund& operator=(const Schleifenverbund&) = delete;

    // --- Tracks (an invalid index stops the process)
    int64_t anzahl() const { return static_cast<int64_t>(spuren_.size()); }
    Schleifenspur& spur(int64_t i);
    const Schleifenspur& spur(int64_t i) const;

    // --- Queries
    double abtastrate() const { return abtastrate_; }
    // Samples a track can hold (at least one); no loop is made longer.
    int64_t kapazitaet() const { return kapazitaet_; }
    const Verbundregeln& regeln() const { return regeln_; }
    int64_t hauptLaenge() const { return hauptLaenge_; }
    bool hatHaupt() const { return hauptLaenge_ > 0; }
    std::optional<double> tempo() const { return tempo_; }
    std::optional<double> referenzTempo() const { return referenzTempo_; }
    int64_t latenzAusgleich() const { return latenzAusgleich_; }
    bool quantisieren() const { return quantisieren_; }
    bool tempoNurVorgabe() const { return tempoNurVorgabe_; }
    int64_t wartende() const { return wartende_; }
    int64_t letzteTaktStellung() const { return letzteTaktStellung_; }

    // --- Settings (main thread)
    void regelnSetzen(Verbundregeln r) { regeln_ = std::move(r); }
    void latenzAusgleichSetzen(int64_t n) { latenzAusgleich_ = n > 0 ? n : 0; }
    void quantisierenSetzen(bool an) { quantisieren_ = an; }
    void tempoNurVorgabeSetzen(bool an) { tempoNurVorgabe_ = an; }

    // --- The button of a track
    // One press; returns the track's new state.
    Spurzustand klick(int64_t i);

    // Starts waiting recordings on the clock track's bar line, or on a
    // metronome beat (`schlag`) when no loop plays. Once per output sample,
    // before the tracks play. Render thread; allocates nothing, takes no
    // lock, never throws.
    void nachAbtastwert(bool schlag) noexcept;

    // Ends a recording at its grid length; nothing outside `aufnahme`.
    // Main thread, or the input thread when the buffer is full; allocates
    // nothing, takes no lock, never throws.
    void aufnahmeBeenden(int64_t i) noexcept;
    void kapazitaetErreicht(int64_t i) noexcept { aufnahmeBeenden(i); }

    // The loop length a recording of `roh` samples gets: a whole number of
    // beats without a main loop (with a firm tempo), else the nearest grid
    // multiple of the main loop. Only lengths that fit a track are chosen.
    // Allocates nothing (called by aufnahmeBeenden on the input thread).
    int64_t zielLaenge(int64_t roh) const noexcept;

    // The longest playing loop (lowest index on ties), leaving out track
    // `ausser`; null when none plays. Allocates nothing.
    Schleifenspur* taktgeber(std::optional<int64_t> ausser = std::nullopt) noexcept;

    // The track's platter target rate, held to 0.25 ... 4. Render thread;
    // allocates nothing, never throws.
    double rate(const Schleifenspur& spur) const noexcept;

    // Pushes every track's rate into its platter. Allocates nothing.
    void sollRatenSetzen() noexcept;

    void loeschen(int64_t i);
    void allesLoeschen();

    // --- Tempo and rate changes (main thread; each a pass over the tracks
    // without allocation, ending with the rate push where rates change)
    void tempoFaktorSetzen(int64_t i, double f);
    void plattenFaktorSetzen(int64_t i, double f);
    void tempoSetzen(std::optional<double> bpm);
    // The tempo measured from the first loop: every loop belongs to it.
    void tempoAusSchleife(double bpm);
    // A loop loaded or fitted as the main loop (a negative length counts as none).
    void hauptSetzen(int64_t laenge);
    // A stored reference tempo (loading a set).
    void referenzSetzen(double bpm);
    // Back to the reference tempo; returns the tempo now set.
    std::optional<double> zurAusgangslage();
    // Beats in the main loop at the reference tempo (not rounded).
    std::optional<double> schlaegeJeRunde() const;
    // The player says how many beats the main loop holds; returns the new
    // tempo, or nothing when it would leave 30 ... 300 BPM.
    std::optional<double> schlaegeJeRundeSetzen(int64_t schlaege);
    // The group's speed relative to the main loop, held to 0.25 ... 4.
    double wiedergabeRate() const;
    // A position or length in `von`'s samples expressed in `nach`'s samples.
    static double umrechnen(double x, const Schleifenspur& von, const Schleifenspur& nach);

private:
    Schleifenspur& geprueft(int64_t i);
    // Drop a finished waiting round (the bar memory goes with it).
    void wartendeVerringern();
    // The per-sample pieces of nachAbtastwert (render thread; allocate
    // nothing). The rare ones are kept out of line so the common path stays short.
    bool taktstrichVorbei(const Schleifenspur& takt) noexcept;
    [[gnu::cold, gnu::noinline]] void taktmassNeu(const Schleifenspur& takt) noexcept;
    [[gnu::cold, gnu::noinline]] void wartendeStarten() noexcept;

    const double abtastrate_;
    const int64_t kapazitaet_;
    // A track can be neither copied nor moved, so each is held by pointer;
    // all are built in the constructor.
    std::vector<std::unique_ptr<Schleifenspur>> spuren_;
    Verbundregeln regeln_;
    int64_t hauptLaenge_ = 0;
    std::optional<double> tempo_;
    std::optional<double> referenzTempo_;
    int64_t latenzAusgleich_ = 0;
    bool quantisieren_ = true;
    bool tempoNurVorgabe_ = false;
    int64_t wartende_ = 0;
    int64_t letzteTaktStellung_ = -1;

    // The clock loop's bar, kept between samples: worked out again only
    // when the clock loop, its tempo or the main loop change, and the bar
    // holding the clock head only when the head leaves it, so the
    // per-sample step needs no division (an integer division costs more
    // than the rest of the step).
    struct Taktmass {
        const Schleifenspur* spur = nullptr;
        int64_t laenge = 0;
        std::optional<double> aufnahmeTempo;
        int64_t haupt = 0;
        std::optional<double> referenz;
        int64_t takt = 1;    // bar length, at least 1
        int64_t anfang = 0;  // start of the bar that held the clock head
    };
    Taktmass taktmass_;
};

VINDORA_DIENST(Schleifenverbund);
