#pragma once
// The engine host: the one object between the audio driver and the loop
// engine core. It owns the core objects (resolved from the service
// container), every piece of real-time state, and the one engine lock.
//
// Threads
// - Render thread (the driver's output stream): `ausgabe`, once per block.
//   It takes the engine lock for the whole block, computes every output
//   sample and is the only place where the engine clock `zaehler` advances;
//   at a block start it also makes a record swap armed for the loop end.
// - Input thread (the driver's input stream): `eingabe`, once per block. It
//   mixes the chosen channels to mono and resamples, then, while render
//   blocks come, puts the block into a ring the render thread records from
//   at its next block start (`eingangVerbuchen`), so it takes no lock;
//   otherwise (no blocks, the ring full) it records in one short locked
//   region itself. Snap onsets go to the tick through a ring of their own; the
//   snap detector belongs to this thread.
// - Main thread: everything else. Every read or change of core state is a
//   host operation whose locked regions (`imSchloss`) do a few reads and
//   writes under the engine lock; no operation calls another inside one,
//   and none waits for anything else there. While render blocks come, at
//   whatever priority, a region runs on the render thread at the start of
//   its next block and the caller waits for it (so a main thread put aside
//   by the scheduler never keeps the render thread waiting); otherwise
//   (streams stopped; offline rendering on the caller's own thread; a
//   stream that stalled for 0.1 s or more) the caller takes the lock
//   itself. Regions therefore keep the render thread's rules. A
//   chunked edit does several pieces per handed-over region
//   (`stueckweise`); handed over, an operation with several regions waits
//   a block for each. The mixdown renders its tracks on
//   short-lived helper threads, from copies.
// - Any thread: `zaehler()` (atomic), `sperrungen()`, `laengsteSperre()`,
//   `rueckfaelle()`.
//
// What blocks
// - The two real-time entries allocate nothing, log nothing, do no I/O and
//   take no lock but the engine lock. Their scratch buffers are sized on the
//   main thread at each build.
// - Every locked region of a host operation is short: it copies or writes
//   one piece of `stueck` samples, or on the render thread pieces for at
//   most 0.1 ms (the chunked edits, with the
//   content version `fassung` telling readers whether a copy is
//   consistent); analysis, rendering and file work run on copies outside
//   the lock. Whole loops change by exchanging storage: the record swap
//   (`tauschen`), the content rotation (`drehungSetzen`) and a simulated
//   recording fill spare storage outside the lock and hand it over in
//   constant time, so the change still falls between two render blocks;
//   the storage that comes out is cleared after the lock and kept as the
//   next spare. An emptied track gets clean storage the same way, so the
//   end of its next recording has nothing old to clear. The record swap at
//   the loop end (`tauschenAmEnde`) is filled the same way, then made by the
//   render thread itself at the block start nearest the seam; the main
//   thread takes the old storage back afterwards.
// - Nothing under the lock allocates, frees a loop-sized block, logs or
//   touches a fresh page: loop storage has every page present from the
//   build on (on a virtual machine a first touch costs tens of microseconds
//   per page), lists filled under the lock get their room and first writes
//   before it, and undo copies and old storage leave the region before they
//   are freed.
// - The lock (`Maschinenschloss`): while blocks come, the render thread
//   runs the main thread's regions and records the input itself, so no
//   other thread holds the lock when a block starts. Otherwise (no stream,
//   or one that stalled) only the two audio threads ever sleep inside it
//   (after trying for a while, with no system call); every other thread
//   tries, yields and naps, so the lock is never handed to a main thread
//   that is not running, and a thread that has run long without a break
//   yields before a region. The render callback measures how long it
//   waited for the lock and how long it held it (handed-over regions
//   included: they start within the first 0.15 ms of a block and none
//   start in a block that began late); `gesundheit()` reports both.
// - Longer by design, where nobody waits or little is done: a core rebuild
//   swaps the core in one region while the streams stand; `loeschen`
//   clears the track's effect rings (up to two seconds of delay) in its one
//   region.

// Building
// The host asks the driver for devices, rebuilds the core when the device
// rate differs and no track holds a loop (a rate change would discard
// them), starts the streams, re-applies the persisted settings and then calls
// the model's hook `nachAufbau`, so nothing set before a rebuild is lost.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Audiotreiber.h"
#include "Behaelter.h"
#include "Echtzeit.h"
#include "Effekte.h"
#include "Filter.h"
#include "Ringpuffer.h"
#include "KernModul.h"
#include "Metronom.h"
#include "Schleifenspur.h"
#include "Schleifenverbund.h"
#include "Schnalzerkennung.h"
#include "Schnittplan.h"
#include "TonEinstellungen.h"

class Tonmaschine final : private Audioverbraucher {
public:
    // Piece of a loop copied or written at a time (a region holding the
    // lock itself does one; see `stueckweise`).
    static constexpr int64_t stueck = 8192;
    // Session ring: a power of two, so the indices wrap by masking.
    static constexpr int64_t kRingGroesse = int64_t{1} << 20;
    // Turntable tracks that can re-enter at the downbeat (track 4 is the video turntable).
    static constexpr int64_t kTellerSpuren = 4;
    // The video turntable's track, whose latest samples `videoTon` gives.
    static constexpr int64_t kVideoSpur = 4;
    // How many of them a reader can have at most.
    static constexpr size_t kVideoTonGroesse = 1024;

    struct Mikrofonstatus {
        enum class Art { fehler, offen, erlaubt, verweigert };
        Art art = Art::offen;
        std::string text;  // the driver's error, for `fehler`

        static Mikrofonstatus fehler(std::string t) { return {Art::fehler, std::move(t)}; }
        bool operator==(const Mikrofonstatus&) const = default;
    };

    struct Spurbild {
        Spurzustand zustand = Spurzustand::leer;
        double anteil = 0.0;  // 0 while waiting or recording
        int64_t laenge = 0;
        float pegel = 0.0f;
        bool overdub = false;
        int64_t fassung = 0;

        bool operator==(const Spurbild&) const = default;
    };

    struct Momentaufnahme {
        std::vector<Spurbild> spuren;
        float summe = 0.0f;    // mix level incl. metronome, before the master volume
        float eingang = 0.0f;  // input level
        int64_t zaehler = 0;
        double schlagLaenge = 1.0;
        int64_t schlagPhase = 0;
        std::vector<int64_t> einsaetze;  // snap onsets since the last snapshot, engine clock
        double hauptSekunden = 0.0;
        double wiedergabeRate = 1.0;
        std::optional<double> referenzTempo;
        std::vector<double> istRaten;
        std::vector<bool> sicherungen;
        std::vector<double> tempoFaktoren;
        std::vector<int64_t> aufnahmenFertig;
        std::vector<Schleifenspur::Kunststueck> kunststuecke;
        Bandpegel baender;
    };

    struct Taktdaten {
        double stellung = 0.0;
        int64_t laenge = 0;
        double rate = 0.0;
        int64_t zaehler = 0;
        int64_t phase = 0;
        double schlagLaenge = 1.0;
    };

    struct Gesundheit {
        bool laeuft = false;
        int64_t aufrufe = 0;
        double wartenMs = 0.0;
        double rechnenMs = 0.0;
        int64_t ungueltige = 0;
    };

    // A copy of loop content taken in pieces. `stetig`: the content version
    // did not change while it was taken, so the copy is one consistent state.
    struct Inhalt {
        std::vector<float> werte;
        int64_t fassung = 0;
        bool stetig = true;
    };

    // Samples drained from the session ring and samples lost to overflow.
    struct Leerung {
        std::vector<float> werte;
        int64_t verloren = 0;
    };

    struct Drehung {
        bool nahtlos = false;
        double ms = 0.0;       // how long the swap held the lock
        bool gesetzt = false;  // the new content went in
    };

    // The host's surroundings, replaceable in tests.
    struct Umfeld {
        // The audio log (main thread only).
        std::function<void(std::string_view)> protokoll;
        // An environment variable; nothing when unset.
        std::function<std::optional<std::string>(std::string_view)> umgebung;
        std::function<std::chrono::steady_clock::time_point()> uhr;
        // Runs a job on the main thread (the driver's change notification
        // arrives on any thread). Unset: runs it at once.
        std::function<void(std::function<void()>)> hauptfaden;
    };

    // Registers the core module and resolves the loop group, the metronome,
    // the snap detector and one effect of each kind per track. Throws
    // BehaelterFehler. `behaelter`, `treiber` and `einstellungen` must
    // outlive the host. No stream runs until `starten`.
    Tonmaschine(Behaelter& behaelter, Kernkonfiguration konfiguration, Audiotreiber& treiber,
                const TonEinstellungen& einstellungen, Umfeld umfeld = {});
    // Stops the streams (they call into the host) before anything goes.
    ~Tonmaschine() override;
    Tonmaschine(const Tonmaschine&) = delete;
    Tonmaschine& operator=(const Tonmaschine&) = delete;

    // --- Life cycle (main thread)

    // Builds the first graph: with input unless the environment switches the
    // microphone off; a failing input build falls back to output only.
    // Never throws; the outcome is in `mikrofonStatus`.
    void starten();
    // Builds the graph again on the current settings, keeping the rate while
    // any track holds a loop. The input comes back whenever the start asked
    // for one, also after a start that found no device at all; a failing
    // input build falls back to output only (`mikrofonStatus` says why).
    // Never throws; logs the outcome and returns the error when no graph
    // could be built (nothing on success).
    std::optional<std::string> neustarten();
    // Called on the main thread after every successful build, after the host
    // re-applied the persisted settings: the model puts back its tempo,
    // metronome, listening mode, crossfader and record quantisation.
    void nachAufbauSetzen(std::function<void()> hook);
    // Applies the persisted engine settings in one locked region: stretch and
    // slip of every track, motor and hand times, metronome volume, and the
    // latency compensation (a manual value of 0 ms or more wins over the
    // measured one). Also run after every build.
    void einstellungenAnwenden();

    // "1+2" -> {0, 1}: 1-based channels joined by "+", 0-based out; nothing
    // usable gives {0, 1}.
    static std::vector<int64_t> kanaele(std::string_view text);

    double abtastrate() const { return abtastrate_; }
    const Kernkonfiguration& konfiguration() const { return konfiguration_; }
    const Mikrofonstatus& mikrofonStatus() const { return mikrofonStatus_; }
    const std::string& eingangName() const { return eingangName_; }
    const std::string& ausgangName() const { return ausgangName_; }
    int64_t latenzAutomatisch() const { return latenzAutomatisch_; }
    // The input as the last build opened it: whether it runs, its channel
    // count and the channels chosen (0-based; those beyond the count are
    // not on the device, and the input records channel 1 when none is).
    // Main thread.
    bool mitEingangAktiv() const { return mitEingangAktiv_; }
    int64_t eingangKanalzahl() const { return eingangKanalzahl_; }
    const std::vector<int64_t>& eingangsKanaeleGewaehlt() const { return eingangsKanaele_; }
    bool laeuft() const { return treiber_.laeuft(); }
    // The engine clock; any thread, without the lock.
    int64_t zaehler() const { return zaehler_.load(std::memory_order_relaxed); }
    // How many locked regions all threads have entered so far, and the
    // longest any of them held the lock since the previous call, render
    // blocks included (diagnostics, tests, benchmarks).
    int64_t sperrungen() const { return schloss_.anzahl(); }
    std::chrono::nanoseconds laengsteSperre() { return std::chrono::nanoseconds(schloss_.laengsteHaltung(true)); }
    // How often a host operation waited in vain for a render block and took the lock itself.
    int64_t rueckfaelle() const { return schloss_.rueckfaelle(); }
    // Whether host regions go to the render thread now (its blocks come).
    // Tests and benchmarks can have every caller take the lock itself.
    bool uebergabe() const { return schloss_.uebergabe(); }
    void uebergabeVorgeben(Maschinenschloss::Vorgabe v) { schloss_.vorgeben(v); }
    // How long the latest render block waited for the lock (`fremd`: the
    // part another thread held it; the rest the render thread was not
    // running) and worked under it, and how much of that went to recorded
    // input and handed-over regions (any thread; for a caller that drives
    // the render thread itself and wants each block's figures, as the load
    // benchmark does).
    struct Blockzeiten {
        std::chrono::nanoseconds warten{0};
        std::chrono::nanoseconds rechnen{0};
        std::chrono::nanoseconds uebergeben{0};
        std::chrono::nanoseconds fremd{0};
    };
    Blockzeiten letzterBlock() const {
        return {std::chrono::nanoseconds(letzteWarte_.load(std::memory_order_relaxed)),
                std::chrono::nanoseconds(letzteRechnung_.load(std::memory_order_relaxed)),
                std::chrono::nanoseconds(letzteUebergabe_.load(std::memory_order_relaxed)),
                std::chrono::nanoseconds(letzteFremdwarte_.load(std::memory_order_relaxed))};
    }

    // --- Host operations on tracks (main thread; index 0 ... spuren - 1,
    // anything else stops the process)

    Spurzustand klick(int64_t i);
    void loeschen(int64_t i);
    void overdub(int64_t i, bool an);
    bool rueckgaengig(int64_t i);
    Schleifenspur::Kunststueck bremsenTaste(int64_t i, double sekunden, bool imTakt);
    void backspin(int64_t i, double sekunden);
    void scratch(int64_t i, double rate);
    void scratchEnde(int64_t i);
    void plattenFaktor(int64_t i, double faktor, bool imTakt);
    void tempoFaktorSetzen(int64_t i, double faktor);
    void filter(int64_t i, double wert);
    void lautstaerkeSetzen(int64_t i, float wert);
    void effektAnteilSetzen(int64_t i, float wert);
    void effektArtSetzen(int64_t i, EffektArt art);
    void schnittplanSetzen(int64_t i, const std::optional<Schnittplan>& plan);
    // Records `werte` as if they came from the input (self-test): a click,
    // the samples, a click. The samples go into spare storage outside the
    // lock and are exchanged in; the input leaves the track alone meanwhile.
    void aufnahmeSimulieren(int64_t i, std::span<const float> werte);

    // --- Loop content (chunked unless said otherwise)

    void laden(int64_t i, std::span<const float> werte, bool pausiert);
    void inhaltNeu(int64_t i, std::span<const float> werte, bool frei);
    // One region that only exchanges storage filled before it: the record
    // change falls between two render blocks.
    void tauschen(int64_t i, std::span<const float> werte, double tempo, bool haupt);
    // The same swap at the loop end, made by the render thread at the block
    // start nearest the seam, so a main thread that wakes late cannot make
    // the record change late. The new loop goes into spare storage here and
    // waits, armed, replacing one armed before; `haupt` is decided at the
    // swap (no other track recording, playing or paused). The render thread
    // drops it when the track is not playing at a block start; `laden`,
    // `tauschen` and `loeschen` of the track drop it too.
    void tauschenAmEnde(int64_t i, std::span<const float> werte, double tempo);
    struct Nahttausch {
        enum class Stand { keiner, gespannt, getauscht, verworfen };
        Stand stand = Stand::keiner;
        // Just before the swap: play position, loop length and rate.
        double stellung = 0.0;
        int64_t laenge = 0;
        double rate = 0.0;
    };
    // How the track's swap stands. A swap that ended (made or dropped) is
    // reported once, and its storage goes back to the spare.
    Nahttausch nahttausch(int64_t i);
    // Disarms the track's swap and reports how it stood: one made already
    // stays made.
    Nahttausch nahttauschAbbrechen(int64_t i);
    void platteEinpassen(int64_t i, double tempo, bool haupt);
    void ausrichten(int64_t i, int64_t um);
    // The gain toward the target level, whenever the loop has a peak above
    // 0.0001 (none for an empty or silent loop); `geaendert` says whether the
    // samples were scaled (a gain within 0.001 of 1 leaves them alone).
    struct Normalisiert {
        float faktor = 1.0f;
        bool geaendert = false;
        bool operator==(const Normalisiert&) const = default;
    };
    std::optional<Normalisiert> normalisieren(int64_t i);
    // The content rotation's swap, in one region that exchanges storage
    // filled before it (never copies a loop): new content and undo copy,
    // the play position moved by `um` when the track plays as the only
    // clock, the slice plan replaced when the track has one or `neuerPlan`
    // holds one, the metronome re-laid when seamless. Nothing is written
    // when the length differs or, with `fassung`, when the content version
    // is no longer that one (the rotation was made from an older copy).
    Drehung drehungSetzen(int64_t i, std::span<const float> werte, std::optional<std::vector<float>> sicherung,
                          double um, const std::optional<Schnittplan>& neuerPlan,
                          std::optional<int64_t> fassung = std::nullopt);

    Inhalt abtastwerte(int64_t i);
    // The same into storage the caller keeps from call to call: once it has
    // grown to the loop, a copy allocates nothing and touches no fresh pages.
    void abtastwerte(int64_t i, Inhalt& ziel);
    // The undo copy, when the track has one.
    std::optional<Inhalt> sicherung(int64_t i);
    // The loop as it plays at rate 1: rendered through its slice plan when it
    // has one, else its samples. Rendered from a copy, outside the lock.
    std::vector<float> gespielteWerte(int64_t i);

    // --- Small reads (one region each)

    double stellung(int64_t i);
    float lautstaerke(int64_t i);
    std::optional<double> aufnahmeTempo(int64_t i);
    std::optional<int64_t> schnittplanAnzahl(int64_t i);
    std::optional<Schnittplan> schnittplan(int64_t i);
    std::optional<double> tempo();
    std::optional<double> referenzTempo();
    int64_t hauptLaenge();
    // Beats in the main loop at the reference tempo.
    std::optional<double> schlaegeJeRunde();
    int64_t latenzAusgleich();
    // What the engine has rendered so far: the sum of the squared samples of
    // track `spur` (before the crossfader), or with nullopt of the mix (the
    // metronome included, before the master volume), and the frames rendered.
    // Two reads give the mean square of exactly the audio rendered between
    // them, however late the reader ran.
    struct Energie {
        double quadrate = 0.0;
        int64_t bilder = 0;
    };
    Energie energie(std::optional<int64_t> spur);
    // The newest samples of the video turntable's track as the mix gets them
    // (volume, effect and filter applied, before the crossfader), oldest
    // first: up to `ziel.size()` and `kVideoTonGroesse`, as many as were
    // rendered; returns how many. Any thread, without the lock: the render
    // thread keeps them in a ring of its own, and a copy that the render
    // thread overtook while it was taken is tried again (nothing after a few
    // tries). Allocates nothing.
    size_t videoTon(std::span<float> ziel) const;

    // --- Tempo and beat

    void tempoAusSchleife(double bpm);
    void tempoSetzen(std::optional<double> bpm, std::optional<int64_t> phase);
    std::optional<double> schlaegeJeRunde(int64_t schlaege);
    std::optional<double> zurAusgangslage();
    void referenzSetzen(double bpm);
    bool inDenTakt(std::span<const int64_t> spuren);
    std::vector<int64_t> allesInDenTakt();
    bool alleSpielenOderAnhalten();
    bool metronomAnSchleifeLegen();
    void metronomAn(bool an);
    void hoeren(bool an);

    // --- Mixer and group switches

    void crossfader(double stellung, Crossfader::Kurve kurve);
    void hauptlautstaerkeSetzen(float wert);
    void quantisierenSetzen(bool an);
    void tempoNurVorgabeSetzen(bool an);
    void zeitdehnenSetzen(bool an);
    void slipSetzen(bool an);

    // For a composite step of the model that no operation above covers:
    // runs `f(verbund, metronom)` under the engine lock, like every region
    // possibly on the render thread (`imSchloss`). Keep it short: no loop
    // copies, no analysis, no I/O, no allocation, no other host operation.
    template <class F>
    auto gesperrt(F&& f) {
        return imSchloss([&] { return f(*verbund_, *metronom_); });
    }

    // --- Reads for the tick and the watchdog

    Momentaufnahme momentaufnahme();
    // The same into a snapshot the caller keeps from tick to tick: its lists
    // keep their room, so once they are grown the locked region allocates
    // nothing.
    void momentaufnahme(Momentaufnahme& ziel);
    Taktdaten taktdaten(int64_t i);
    // Covers the time since the previous call and restarts the counters.
    Gesundheit gesundheit();
    double aufnahmeSekunden(int64_t i);
    std::vector<Schleifenspur::Kunststueck> kunststuecke();

    // --- Session ring

    void sessionStarten();
    // Stops capture and drains once more.
    Leerung sessionStoppen();
    // Everything written since the last drain, in order.
    Leerung sessionLeeren();

    // --- Offline mixdown: every track with a loop at its volume, effect,
    // rate and DJ filter, from copies all taken under the lock (in pieces)
    // before rendering starts outside it, on one helper thread per track; no crossfader,
    // metronome, master volume or clamp. Throws BehaelterFehler when an
    // effect factory is missing.
    std::vector<float> mischung();

private:
    // --- Real-time entries (Audioverbraucher)
    void ausgabe(float* links, float* rechts, int64_t anzahl) noexcept override;
    void eingabe(const float* const* kanaele, int64_t kanalzahl, int64_t anzahl, double rate) noexcept override;
    // One piece of an input block (at most the scratch size): mono mix of the
    // chosen channels, resampling, recording, snap detection. The level of
    // the whole block goes in with the last piece. Input thread; allocates nothing.
    void eingabeStueck(std::span<const float* const> gewaehlt, int64_t ab, int64_t n, double rate, bool umtasten,
                       bool letztes, float& pegelSumme, int64_t gesamt) noexcept;
    // Holding the lock (render thread at block start, or the input thread
    // when no blocks come): records what waits in the input ring, in order.
    // Allocates nothing.
    void eingangVerbuchen() noexcept;
    // Holding the lock: one input block into every recording or overdubbing track.
    void aufnehmen(std::span<const float> block) noexcept;

    // Every locked region of a host operation goes through here: runs `f()`
    // holding the engine lock and returns what it returns. While render
    // blocks come, `f` runs on the render thread at the start of the next
    // block (`Maschinenschloss::ausfuehren`) and the caller waits, so `f`
    // keeps the render thread's rules: no allocation (lists get their room
    // before), no I/O, no logging, no other lock, no exception, and whatever
    // it returns moves out without allocating.
    template <class F>
    std::invoke_result_t<F&> imSchloss(F&& f) const {
        using Ergebnis = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<Ergebnis>) {
            schloss_.ausfuehren([](void* k) noexcept { (*static_cast<std::remove_reference_t<F>*>(k))(); }, &f);
        } else {
            struct Auftrag {
                std::remove_reference_t<F>* f;
                std::optional<Ergebnis> ergebnis;
            } a{&f, std::nullopt};
            schloss_.ausfuehren([](void* k) noexcept {
                auto& a = *static_cast<Auftrag*>(k);
                a.ergebnis.emplace((*a.f)());
            }, &a);
            return std::move(*a.ergebnis);
        }
    }

    // A chunked edit of `n` samples: `f(ab, bis)` for each piece of at most
    // `stueck` samples in order, each under the lock, until one returns
    // false (then false). Handed over, one region does pieces for up to
    // `Maschinenschloss::kStueckzeitNs`, so a whole loop takes a few blocks,
    // not one block per piece; a caller holding the lock itself does one
    // piece per region. `f` keeps the rules of `imSchloss`.
    template <class F>
    bool stueckweise(int64_t n, F&& f) {
        int64_t ab = 0;
        while (ab < n) {
            const bool weiter = imSchloss([&] {
                const auto anfang = std::chrono::steady_clock::now();
                const bool mehrere = schloss_.imRenderFaden();
                do {
                    const int64_t bis = std::min(n, ab + stueck);
                    if (!f(ab, bis)) return false;
                    ab = bis;
                } while (ab < n && mehrere &&
                         std::chrono::steady_clock::now() - anfang < std::chrono::nanoseconds(Maschinenschloss::kStueckzeitNs));
                return true;
            });
            if (!weiter) return false;
        }
        return true;
    }

    // --- Building (main thread)
    void aufbauen(bool mitEingang, bool rateBehalten);
    Geraetewahl geraeteWahl(bool mitEingang) const;
    // A core at a new rate, made and touched outside the lock.
    struct Kern {
        double rate = 0.0;
        Kernkonfiguration konfiguration;
        std::shared_ptr<Schleifenverbund> verbund;
        std::shared_ptr<Metronom> metronom;
        std::shared_ptr<Schnalzerkennung> erkennung;
        std::vector<std::array<std::unique_ptr<Effekt>, 2>> effekte;
        std::vector<DJFilter> filter;
        std::unique_ptr<Baender> baender;
    };
    // Throws BehaelterFehler; the old core stays whole then.
    Kern kernBauen(double rate);
    // Lock held, streams standing: puts the new core in and carries the
    // settings over; the old objects come back in `k`, to go after the lock.
    void kernEinsetzen(Kern& k);
    std::vector<std::array<std::unique_ptr<Effekt>, 2>> effekteErzeugen(double rate, int64_t spuren);
    // Every page of a new track's storage present before any stream sees it.
    static void speicherBelegen(Schleifenspur& s);
    // The first storage (the tracks' and the session ring) is made present
    // when it is first needed: by whatever starts a stream or exchanges
    // storage, not by the construction (the first picture need not wait).
    void ersteBelegung();
    void konfigurationGeaendert();
    std::optional<std::string> umgebung(std::string_view name) const;
    bool eins(std::string_view name) const;
    void protokoll(std::string_view text) const;

    // --- Pieces of host operations; the engine lock is held by the caller
    void pruefe(int64_t i) const;
    Schleifenspur& spur(int64_t i) { return verbund_->spur(i); }
    bool metronomAnlegen();
    void effekteTempo(std::optional<double> bpm);
    void phaseAngleichen(int64_t i);
    void aufSollRate(Schleifenspur& s);
    // The record swap's one region: `neu` (filled by `vorratMit`) becomes the
    // track's storage and gets the old storage back; the undo copy moves to
    // `alt`, to be freed after the lock.
    void inhaltEinsetzen(int64_t i, Nullpuffer& neu, double tempo, bool haupt,
                         std::optional<std::vector<float>>& alt);
    // Drops the track's armed seam swap (lock held).
    void nahtVerwerfen(int64_t i);
    // One region: the report of the track's swap, first disarming it with
    // `abbrechen`; an ended swap's storage goes back after the lock.
    Nahttausch nahtAbholen(int64_t i, bool abbrechen);
    // Render thread, lock held, at a block of `n` frames: makes each armed
    // swap whose seam is nearest this block start. Constant time, no
    // allocation: storage is exchanged, never copied or freed.
    void nahtPruefen(int64_t n) noexcept;
    int64_t latenzAusEinstellung() const;

    // --- Content in pieces
    enum class Quelle { werte, sicherung };
    // Copies the loop (or its undo copy) in locked pieces; tries again when
    // the content changes underneath, up to a few times.
    std::optional<Inhalt> kopieren(int64_t i, Quelle quelle);
    // The same into `k`, keeping its room; false when there is no source.
    bool kopieren(int64_t i, Quelle quelle, Inhalt& k);
    // Writes pieces with `teilSchreiben` (track empty) or `teilUeberschreiben`.
    void schreiben(int64_t i, std::span<const float> werte, bool ueberschreiben);
    // The slice plan copied in two regions: its size first, then the copy
    // into room made in between, so the region neither allocates nor faults.
    std::optional<Schnittplan> planKopieren(int64_t i);

    // --- Spare loop storage (main thread): whole loops change by exchanging
    // storage in constant time under the lock, never by copying there.
    // Clean (all zero), touched storage of the tracks' size: the spare, or new.
    Nullpuffer vorratNehmen();
    // The same holding `werte` (as many as fit); its `nullAb()` is their count.
    Nullpuffer vorratMit(std::span<const float> werte);
    // Storage that came out of a track: cleared outside the lock and kept as
    // the spare (storage of another size is freed).
    void vorratZurueck(Nullpuffer p);
    // Lock held: an empty track whose storage an older loop wrote gets the
    // clean `sauber` in exchange, so that a recording's end has nothing old
    // to clear. Every host operation that empties a track does this in the
    // same region; the others were empty and clean before.
    void saeubern(Schleifenspur& s, Nullpuffer& sauber);
    // The samples and the playback switches `gerendert` needs, for
    // rendering outside the lock.
    struct Spurkopie {
        std::vector<float> werte;
        std::optional<Schnittplan> plan;
        double plattenFaktor = 1.0;
        bool zeitdehnen = true;
    };
    Spurkopie spurKopieren(int64_t i);
    // The same into `k`, keeping the room of its samples.
    void spurKopieren(int64_t i, Spurkopie& k);
    std::vector<float> rendern(int64_t i, const Spurkopie& k, double rate, std::optional<int64_t> anzahl) const;
    Leerung ringLeeren();

    // --- Surroundings
    Behaelter& behaelter_;
    Kernkonfiguration konfiguration_;
    Audiotreiber& treiber_;
    const TonEinstellungen& einstellungen_;
    Umfeld umfeld_;
    std::function<void()> nachAufbau_;
    // Lets a change notification queued for the main thread find out whether
    // the host still exists.
    std::shared_ptr<Tonmaschine*> selbst_;

    // --- Main thread only (the render thread reads abtastrate_ under the lock)
    double abtastrate_;
    bool mitEingangAktiv_ = false;
    bool eingangGewuenscht_ = false;  // the start asked for an input
    Mikrofonstatus mikrofonStatus_;
    std::optional<std::chrono::steady_clock::time_point> letzterAufbau_;
    std::vector<int64_t> eingangsKanaele_{0, 1};  // read by the input thread; written only while it stands
    int64_t eingangKanalzahl_ = 0;
    std::string eingangName_ = "—";
    std::string ausgangName_ = "—";
    std::string geraeteText_;
    int64_t latenzAutomatisch_ = 0;
    // The loop copy that alignment and normalisation work on, kept from call
    // to call so a long loop is not allocated and faulted in again each time.
    Inhalt arbeit_;
    std::optional<Nullpuffer> vorrat_;
    size_t speicherGroesse_ = 0;  // of every track's storage
    // The mixdown's storage, kept from call to call (under `mischSchloss_`):
    // per contributing track its loop copy and its rendered part of the mix,
    // so a repeated mixdown neither allocates nor faults in loop-sized blocks.
    struct Mischspur {
        Spurkopie kopie;
        std::unique_ptr<float[]> ton;
        size_t platz = 0;
    };
    std::mutex mischSchloss_;
    std::vector<Mischspur> mischSpuren_;

    // --- Under the engine lock
    mutable Maschinenschloss schloss_;
    std::shared_ptr<Schleifenverbund> verbund_;
    std::shared_ptr<Metronom> metronom_;
    std::shared_ptr<Schnalzerkennung> erkennung_;  // used by the input thread outside the lock
    std::vector<std::array<std::unique_ptr<Effekt>, 2>> effekte_;  // per track: delay, hall
    std::vector<DJFilter> filter_;
    std::unique_ptr<Baender> baender_;
    std::vector<int64_t> fassungen_;
    // Per track: the record swap armed for the loop end, and what became of it.
    struct Nahtauftrag {
        Nahttausch bericht;
        std::optional<Nullpuffer> puffer;  // the new loop (its `nullAb()` the count); after the swap the old one
        double tempo = 0.0;
        double vorige = 0.0;  // play position at the previous block start
        std::optional<std::vector<float>> alt;  // the undo copy taken out, freed on the main thread
    };
    std::vector<Nahtauftrag> naht_;
    // Per track: a simulated recording is being put in; the input leaves it alone.
    std::vector<char> simuliert_;
    std::vector<float> pegelQuadrat_;
    std::vector<double> energie_;  // per track, see energie()
    double summeEnergie_ = 0.0;
    std::vector<float> quadrate_;  // render scratch
    // Render scratch, filled at each block start: what stays fixed within a
    // block (host operations cannot run inside one), sized at construction.
    std::vector<Schleifenspur*> rtSpuren_;
    std::vector<Effekt*> rtEffekte_;
    std::vector<float> rtLaut_;
    std::vector<float> rtAnteil_;
    float summeQuadrat_ = 0.0f;
    // The video turntable's latest samples for `videoTon`: the render thread
    // announces a piece in `videoReserviert_`, writes it, then counts it in
    // `videoGeschrieben_`; a reader checks after its copy that no slot it
    // read was announced for rewriting meanwhile.
    static constexpr size_t kVideoRing = 4096;
    std::array<std::atomic<float>, kVideoRing> videoRing_{};
    std::atomic<uint64_t> videoReserviert_{0};
    std::atomic<uint64_t> videoGeschrieben_{0};
    std::atomic<float> eingangQuadrat_{0.0f};  // written by the input thread alone
    int64_t gerendert_ = 0;
    std::atomic<int64_t> zaehler_{0};  // written by the render thread under the lock
    std::atomic<bool> hoeren_{false};  // read by the input thread without the lock
    std::atomic<bool> erkennungZuruecksetzen_{false};
    float hauptlautstaerke_ = 1.0f;
    // Snap onsets from the input thread to the tick, without the lock; fixed
    // capacity: onsets beyond it are dropped (the tick collects them 30
    // times a second, and at the detector's shortest dead time a tick never
    // brings more than a handful).
    Ringpuffer<int64_t> einsatzRing_{4096};
    // Input blocks waiting for the render thread's next block start (1.4 s
    // at 48 kHz), and the scratch it records them from.
    Ringpuffer<> eingangRing_{65536};
    std::vector<float> eingangAblage_;
    double crossfaderStellung_ = 0.0;
    Crossfader::Kurve crossfaderKurve_ = Crossfader::Kurve::mittel;
    std::array<float, 2> seitenZiel_{1.0f, 1.0f};
    std::array<float, 2> seitenIst_{1.0f, 1.0f};
    std::array<bool, kTellerSpuren> taktAufEins_{};
    Nullpuffer sessionRing_{static_cast<size_t>(kRingGroesse)};
    int64_t sessionSchreib_ = 0;
    int64_t sessionLese_ = 0;
    bool sessionAktiv_ = false;
    int64_t sessionUeberlauf_ = 0;
    // Health counters; times in nanoseconds.
    int64_t renderAufrufe_ = 0;
    int64_t groessteWarte_ = 0;
    int64_t groessteRender_ = 0;
    int64_t ungueltige_ = 0;
    std::atomic<int64_t> letzteWarte_{0};     // written by the render thread
    std::atomic<int64_t> letzteFremdwarte_{0};
    std::atomic<int64_t> letzteRechnung_{0};
    std::atomic<int64_t> letzteUebergabe_{0};

    // --- Input thread scratch, sized at each build (the input stands then)
    std::vector<float> eingangMono_;
    std::vector<float> eingangUmgetastet_;
    bool erstBelegt_ = false;  // see `ersteBelegung`
};
