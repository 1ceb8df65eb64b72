#pragma once
// One loop track: a preallocated mono buffer, its state, a fractional play
// head, a platter drive, a stretch reader and the running turntable trick.
//
// Threads: the host calls `naechsterWert()` from the render thread,
// `aufnehmen()` from the input thread and everything else from main-thread
// host operations, always under the engine lock, so calls never overlap. The
// track itself takes no lock. The buffer, the reader's plan arrays and its
// window are allocated in the constructor and never again; the two real-time
// calls allocate nothing, take no lock and never throw.
//
// Invariant: while the track sounds, 0 <= stellung < laenge. Every operation
// that sets the play head wraps it into the loop, every input position or
// rate that is not finite is ignored, so no buffer index is ever derived from
// a non-finite value.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "EffektArt.h"
#include "Nullpuffer.h"
#include "Plattenantrieb.h"
#include "Schnittplan.h"
#include "Zeitdehnung.h"

enum class Spurzustand : uint8_t { leer, wartet, aufnahme, wiedergabe, pause };

class Schleifenspur {
public:
    using Kunststueck = ::Kunststueck;

    Schleifenspur(int64_t index, double abtastrate, double maxSekunden);
    Schleifenspur(const Schleifenspur&) = delete;
    Schleifenspur& operator=(const Schleifenspur&) = delete;

    // --- Queries
    int64_t index() const { return index_; }
    int64_t kapazitaet() const { return kapazitaet_; }
    double abtastrate() const { return abtastrate_; }
    Spurzustand zustand() const { return zustand_; }
    int64_t laenge() const { return laenge_; }
    double stellung() const { return stellung_; }
    bool overdub() const { return overdub_; }
    std::optional<double> aufnahmeTempo() const { return aufnahmeTempo_; }
    double tempoFaktor() const { return tempoFaktor_; }
    int64_t aufnahmenFertig() const { return aufnahmenFertig_; }
    float lautstaerke() const { return lautstaerke_; }
    float effektAnteil() const { return effektAnteil_; }
    EffektArt effektArt() const { return effektArt_; }
    bool zeitdehnen() const { return zeitdehnen_; }
    int64_t zuUeberspringen() const { return zuUeberspringen_; }
    int64_t ueberspringenAnfang() const { return ueberspringenAnfang_; }
    bool slip() const { return slip_; }
    double schatten() const { return schatten_; }
    bool warHand() const { return warHand_; }
    int64_t slipEinblenden() const { return slipEinblenden_; }
    int64_t slipBlende() const { return slipBlende_; }
    double plattenFaktor() const { return plattenFaktor_; }
    const Kunststueck& kunststueck() const { return kunststueck_; }
    float kunstPegel() const { return kunstPegel_; }
    float kunstBlende() const { return kunstBlende_; }
    bool wartetAufEins() const { return wartetAufEins_; }

    Plattenantrieb& antrieb() { return antrieb_; }
    const Plattenantrieb& antrieb() const { return antrieb_; }
    const Dehnleser& leser() const { return leser_; }

    // The loop content as a view (valid until the next content change, read
    // under the engine lock). Never copies.
    std::span<const float> inhalt() const { return {puffer_.data(), static_cast<size_t>(laenge_)}; }
    // An explicit copy of the loop content, for work outside the lock.
    std::vector<float> abtastwerte() const;

    double dauerSekunden() const { return static_cast<double>(laenge_) / abtastrate_; }
    bool istHoerbar() const { return zustand_ == Spurzustand::wiedergabe && laenge_ > 0; }
    double anteil() const;
    int64_t position() const;
    bool imKunststueck() const { return kunststueck_.art != Kunststueck::Art::keins; }
    float wert(int64_t i) const;
    // 0 for a non-finite position.
    float wertInterpoliert(double position) const;
    bool gewendetAbholen();

    // --- Setters (a non-finite number is ignored)
    void aufnahmeTempoSetzen(std::optional<double> bpm);
    void tempoFaktorSetzen(double f);
    void lautstaerkeSetzen(float v) { lautstaerke_ = v; }
    void effektAnteilSetzen(float v) { effektAnteil_ = v; }
    void effektArtSetzen(EffektArt a) { effektArt_ = a; }
    void zeitdehnenSetzen(bool an) { zeitdehnen_ = an; }
    void slipSetzen(bool an) { slip_ = an; }
    void plattenFaktorSetzen(double f);

    // --- State operations (silent no-ops outside their conditions)
    void warten();
    void wartenAbbrechen();
    void aufnahmeStarten(int64_t ueberspringen);
    // Input thread; allocates nothing. Records or overdubs one input block;
    // true when samples were lost because the buffer is full.
    bool aufnehmen(std::span<const float> block);
    void aufnahmeBeenden(int64_t zielLaenge);
    void wiedergabe();
    void pause();
    void loeschen();
    void overdubSetzen(bool an);

    // --- Position (non-finite positions are ignored)
    void stellungSetzen(double x);
    void positionSetzen(int64_t n);

    // --- Hand and tricks
    void scratch(double rate);
    void scratchEnde();
    void bremsen(double sekunden);
    void backspin(double sekunden);
    void anwerfen(bool imTakt);
    void einsetzen();
    void springen(double auf);

    // --- Content (the host calls the chunked forms in pieces of 8192 samples)
    void setzeInhalt(std::span<const float> werte);
    void teilSchreiben(std::span<const float> werte, int64_t ab);
    void teilAbschliessen(int64_t laenge);
    void teilUeberschreiben(std::span<const float> werte, int64_t ab);
    void skalieren(int64_t von, int64_t bis, float faktor);
    // Replaces the content by a same-length version (a rotated loop); the new
    // undo copy is moved in.
    void gedrehtSetzen(std::span<const float> werte, std::optional<std::vector<float>> sicherung,
                       std::optional<double> stellungUm);

    // --- Exchanged storage: the host fills storage of the track's size
    // outside its lock and hands it over here in constant time; the old
    // storage comes back in `puffer`. False, with nothing exchanged, when
    // the sizes differ or the condition named does not hold.

    // As `setzeInhalt` with the first `laenge` values of `puffer`.
    bool inhaltTauschen(Nullpuffer& puffer, int64_t laenge);
    // As `gedrehtSetzen` with the rotated loop in `puffer`; the undo copy it
    // replaces comes back in `sicherung`. Needs a loop.
    bool gedrehtTauschen(Nullpuffer& puffer, std::optional<std::vector<float>>& sicherung,
                         std::optional<double> stellungUm);
    // Only the storage of a track without content (`leer`), so the next
    // recording starts on clean storage.
    bool speicherTauschen(Nullpuffer& puffer);
    // A recording of `anzahl` input samples made elsewhere, put in as if
    // `aufnehmen` had taken them: the track records, has written nothing
    // yet and still has `ueberspringen` samples of latency to skip; `puffer`
    // holds the samples after that skip from index 0.
    bool aufnahmeEinsetzen(Nullpuffer& puffer, int64_t anzahl, int64_t ueberspringen);
    // The storage as it stands (its size and from where on it is zero).
    const Nullpuffer& speicher() const { return puffer_; }
    // Touches every page of the storage once, so no later write faults.
    // Only while no other thread uses the track.
    void speicherAnfassen() { puffer_.anfassen(); }

    // --- Undo copy
    void sicherungSetzen(std::optional<std::vector<float>> kopie) { sicherung_ = std::move(kopie); }
    bool hatSicherung() const { return sicherung_.has_value(); }
    // An explicit copy of the undo copy.
    std::optional<std::vector<float>> sicherungKopie() const { return sicherung_; }
    // The undo copy as a view (for copies in pieces under the engine lock);
    // empty without one.
    std::optional<std::span<const float>> sicherungAnsicht() const {
        if (!sicherung_) return std::nullopt;
        return std::span<const float>(*sicherung_);
    }
    // Takes the undo copy out, so the host can free it after releasing the
    // engine lock: freeing a long loop's copy can take a millisecond.
    std::optional<std::vector<float>> sicherungNehmen() {
        std::optional<std::vector<float>> s = std::move(sicherung_);
        sicherung_.reset();
        return s;
    }
    bool rueckgaengig();
    bool rueckgaengigTeil(int64_t von, int64_t bis);
    void rueckgaengigAbschliessen();

    // --- Slice plan
    void schnittplanSetzen(const std::optional<Schnittplan>& plan) { leser_.planSetzen(plan); }
    void schnittplanSetzen(const Schnittplan* plan) { leser_.planSetzen(plan); }
    const Schnittplan* schnittplan() const { return leser_.plan(); }

    // --- Playback
    // The next output sample. Render thread; allocates nothing, never throws.
    float naechsterWert();
    // The next `anzahl` output samples into `aus`, exactly as that many
    // calls of `naechsterWert` would give them; a steady platter (no hand,
    // no trick, no fade, motor at its rate) takes a loop with the per-block
    // decisions made once. Render thread; allocates nothing, never throws.
    void naechsteWerte(float* aus, int64_t anzahl);
    // The loop rendered offline at a rate from its start; `anzahl` samples,
    // or the loop length divided by the rate. Allocates; never on the render
    // thread. A negative `anzahl` is a caller error that stops the process.
    std::vector<float> gerendert(double rate, std::optional<int64_t> anzahl = std::nullopt) const;
    // What `gerendert` gives for a track holding `werte` with this plan,
    // platter factor and stretch setting, written into `ziel` (its size is
    // the count) without a track or a copy of the loop; zeros for an empty
    // loop or a rate that is not positive and finite. Allocates only the
    // private reader; never on the render thread.
    static void gerendertIn(std::span<const float> werte, double abtastrate, double rate, const Schnittplan* plan,
                            double plattenFaktor, bool zeitdehnen, std::span<float> ziel);
    // `gerendertIn` in pieces: each `weiter` continues where the previous
    // one stopped, with the same samples as one call over the whole length,
    // so a caller can work on a long rendering block by block while the
    // block is still in the cache. `werte` must outlive it. Allocates only
    // when made; never on the render thread.
    class Abspielung {
    public:
        Abspielung(std::span<const float> werte, double abtastrate, double rate, const Schnittplan* plan,
                   double plattenFaktor, bool zeitdehnen);
        void weiter(std::span<float> ziel);

    private:
        std::span<const float> werte_;
        double rate_;
        double stellung_ = 0.0;
        bool gedehnt_ = false;
        std::optional<Dehnleser> leser_;  // none for a silent rendering
    };

private:
    // x wrapped into [0, laenge); 0 for an empty loop. Used wherever a stored
    // position (the shadow) may stem from an older, longer loop.
    double inSchleife(double x) const;
    // The linearly interpolated sample at 0 <= x < laenge.
    float interpoliert(double x) const;
    // One sample of `naechsterWert`, inlined into both playback entries.
    inline float wertSchritt();

    const int64_t index_;
    const int64_t kapazitaet_;
    const double abtastrate_;
    // Allocated once with kapazitaet samples (at least one) and never resized.
    Nullpuffer puffer_;
    Spurzustand zustand_ = Spurzustand::leer;
    int64_t laenge_ = 0;
    double stellung_ = 0.0;
    Plattenantrieb antrieb_;
    bool overdub_ = false;
    std::optional<double> aufnahmeTempo_;
    double tempoFaktor_ = 1.0;
    int64_t aufnahmenFertig_ = 0;
    float lautstaerke_ = 0.8f;
    float effektAnteil_ = 0.0f;
    EffektArt effektArt_ = EffektArt::delay;
    bool zeitdehnen_ = true;
    Dehnleser leser_;
    int64_t zuUeberspringen_ = 0;
    int64_t ueberspringenAnfang_ = 0;
    std::optional<std::vector<float>> sicherung_;
    bool gewendet_ = false;
    bool slip_ = true;
    double schatten_ = 0.0;
    bool warHand_ = false;
    int64_t slipEinblenden_ = 0;
    const int64_t slipBlende_;
    double plattenFaktor_ = 1.0;
    Kunststueck kunststueck_;
    float kunstPegel_ = 1.0f;
    const float kunstBlende_;
    bool wartetAufEins_ = false;
};
