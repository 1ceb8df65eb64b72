#pragma once
// The stretch reader of a loop track: lets a loop follow the tempo without
// changing its pitch. The track hands it the plain (pitch-changing) sample at
// the play head for every output sample; the reader blends that with its own
// output. Two modes:
// - grains: two overlapping Hann-windowed grains that each play at recorded
//   speed, every new grain placed by cross-correlation against the younger
//   running one so the overlap stays in phase;
// - slices: with a slice plan, each slice starts when the play head reaches
//   its target and plays its source at recorded speed, with short fades where
//   slices do not join.
//
// Everything the real-time path touches (window, plan arrays, search scratch)
// is allocated in the constructor. Not thread-safe; its track calls it under
// the engine lock.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Schnittplan.h"

class Dehnleser {
public:
    Dehnleser(double abtastrate, int64_t hoechstStuecke);
    Dehnleser(const Dehnleser&) = delete;
    Dehnleser& operator=(const Dehnleser&) = delete;

    // One output sample. `puffer` holds at least `laenge` samples, `stellung`
    // lies in [0, laenge), `schritt` is this sample's rate, `einfach` the plain
    // sample at the play head. Render thread; allocates nothing.
    float wert(std::span<const float> puffer, int64_t laenge, double stellung, double schritt, float einfach,
               bool gedehnt) {
        // Idle and not asked to stretch: the plain sample, without a call.
        if (misch_ == 0.0f && !(gedehnt && laenge >= 4 * sprung_)) {
            aktiv_ = false;
            return einfach;
        }
        return wertGemischt(puffer, laenge, stellung, schritt, einfach, gedehnt);
    }

    // `wert` for `anzahl` samples of a steady play head: sample k at
    // `stellungen[k]` with the rate `schritt`; `werte` holds the plain
    // samples on entry and the results on return, each exactly what `wert`
    // gives. Render thread; allocates nothing.
    void werteBlock(std::span<const float> puffer, int64_t laenge, const double* stellungen, double schritt,
                    float* werte, int64_t anzahl, bool gedehnt);

    // Installs a plan (at least two slices) or removes it; copies into the
    // preallocated arrays, so it allocates nothing. A plan longer than the
    // capacity is cut to its first `kapazitaet` slices.
    void planSetzen(const Schnittplan* plan);
    void planSetzen(const std::optional<Schnittplan>& plan) { planSetzen(plan ? &*plan : nullptr); }

    // The installed plan, or null. It is the reader's own copy (cut to the
    // capacity), kept in storage reserved at construction so installing never
    // allocates; copy it explicitly if it must outlive the next install.
    const Schnittplan* plan() const { return planDa_ ? &plan_ : nullptr; }
    bool hatPlan() const { return planAnzahl_ > 1; }
    int64_t planAnzahl() const { return planAnzahl_; }

    void neuAnsetzen() { aktiv_ = false; }
    void unterbrechen() {
        aktiv_ = false;
        misch_ = 0.0f;
    }
    void sofort() { misch_ = 1.0f; }

    // The best start for a new grain near `ideal`, correlated against the
    // grain reading at `referenz`: a coarse search every 8 samples over
    // +-suche, then the 14 neighbours of the coarse best. Returns an index in
    // [0, laenge). Public so tests can hold it against the plain search.
    // Render thread; allocates nothing.
    int64_t besterStart(std::span<const float> puffer, int64_t laenge, int64_t ideal, int64_t referenz);

    double abtastrate() const { return abtastrate_; }
    int64_t sprung() const { return sprung_; }
    int64_t suche() const { return suche_; }
    int64_t kapazitaet() const { return kapazitaet_; }
    int64_t ausblenden() const { return ausblenden_; }
    int64_t einblenden() const { return einblenden_; }
    float misch() const { return misch_; }
    float mischSchritt() const { return mischSchritt_; }
    bool aktiv() const { return aktiv_; }
    std::span<const float> fenster() const { return fenster_; }

private:
    float wertGemischt(std::span<const float> puffer, int64_t laenge, double s, double r, float e, bool gedehnt);
    void koernerLaufen(std::span<const float> puffer, int64_t l, const double* stellungen, double r, float* werte,
                       int64_t von, int64_t bis);
    void stueckeLaufen(std::span<const float> puffer, int64_t l, const double* stellungen, double r, float* werte,
                       int64_t von, int64_t bis);
    float kornWert(std::span<const float> puffer, int64_t laenge, double s, double r, bool stetig);
    void kornStarten(std::span<const float> puffer, int64_t laenge, double s, double r);
    // The slice mode's state for one step; `abstand` is the distance from
    // the read index to the next slice's source, kept up to date by the step.
    struct StueckStand {
        int64_t lese, zaehler, laenge, naechster;
        bool einblenden;
        int64_t abstand;
    };
    // The slice state taken out of the members for a run of steps, and put back.
    StueckStand stueckStand(int64_t l) const;
    void stueckUebernehmen(const StueckStand& z);
    inline float stueckSchritt(StueckStand& z, const float* p, int64_t l, double s, double r) const;
    float stueckWert(std::span<const float> puffer, int64_t laenge, double s, double r, bool stetig);
    void stueckAnsetzen(double s, double r, int64_t laenge);

    const double abtastrate_;
    const int64_t sprung_;
    const int64_t suche_;
    std::vector<float> fenster_;  // fixed size 2 * sprung
    const int64_t kapazitaet_;
    // The installed plan; its arrays are reserved to `kapazitaet` at
    // construction and filled with assign(), which never reallocates within
    // the capacity. The slice mode reads them as pz, pq and pl.
    Schnittplan plan_;
    bool planDa_ = false;
    int64_t planAnzahl_ = 0;
    bool aktiv_ = false;
    double erwartet_ = 0.0;
    float misch_ = 0.0f;
    const float mischSchritt_;
    int64_t lese0_ = 0, alter0_ = 0;
    bool an0_ = false;
    int64_t lese1_ = 0, alter1_ = 0;
    bool an1_ = false;
    int64_t bisKorn_ = 0;
    int64_t stLese_ = 0;
    int64_t stZaehler_ = 0;
    int64_t stLaenge_ = 0;
    bool stEinblenden_ = false;
    int64_t naechster_ = 0;
    const int64_t ausblenden_;
    const int64_t einblenden_;
    // The loop length of the previous call: a changed length re-anchors, so
    // no read index can outlive a shorter loop.
    int64_t letzteLaenge_ = 0;

    // Scratch of the correlation search, sized once: the stretch of loop
    // around the ideal start unrolled without wrap, its every-fourth samples
    // split into even and odd ones (so a block of neighbouring coarse candidates
    // read one contiguous run), and the reference grain's samples.
    // Blocks of candidates past the last real one read valid padding and
    // their scores are ignored.
    int64_t proben_;     // products per score: ceil(sprung / 4)
    int64_t grob_;       // coarse candidates
    int64_t grobBloecke_;  // coarse candidates rounded up to whole blocks of 16
    std::vector<float> linear_;
    std::vector<float> gerade_;
    std::vector<float> ungerade_;
    std::vector<float> referenz_;
    std::vector<float> grobWertungen_;  // one per coarse block lane
};
