#pragma once
// Drive of the video turntable: maps the audio loop's phase and the hand on
// either platter to the video loop's phase.
//
// Phases and offsets are fractions of one loop pass; times are seconds of a
// monotonic clock. A plain value without a clock of its own: the video view
// calls `schritt` on every redraw. Main thread only; allocates nothing.

#include <cstdint>
#include <optional>

class Videoantrieb {
public:
    enum class Griff { keiner, video, ton, beide };

    Videoantrieb() = default;

    // The hand takes a platter; a running easing or run-out is cancelled.
    void greifen(Griff griff, double tonRate);
    // Movement of the held video platter (one revolution = one loop pass);
    // ignored unless the video platter is held or when not finite.
    void hand(double umdrehungen);
    // The hand lets go: after the video platter the offset eases onto the
    // nearest beat; after the sound platter a run-out phase comes first.
    void loslassen(double zeit);
    // One redraw: returns the video phase in [0, 1). `tonRate` is the audio
    // phase speed (phase per second), 0 when the track does not play.
    double schritt(double zeit, double tonAnteil, double tonRate);
    // Back to rest: no offset, no grip.
    void zuruecksetzen();

    // An easing or a run-out phase is in progress.
    bool rastetEin() const { return einrasten_.has_value() || nachlaufSeit_.has_value(); }

    // `wert` rounded to the nearest multiple of 1 / schlaege (halves away
    // from zero); `wert` itself when schlaege <= 0.
    static double ziel(double wert, int64_t schlaege);

    double versatz() const { return versatz_; }
    Griff griff() const { return griff_; }
    // Beats per loop pass, for snapping.
    int64_t schlaege() const { return schlaege_; }
    void schlaegeSetzen(int64_t schlaege) { schlaege_ = schlaege; }
    // Duration of the easing onto a beat, seconds.
    double einrastDauer() const { return einrastDauer_; }
    void einrastDauerSetzen(double sekunden) { einrastDauer_ = sekunden; }

    // Equal in offset, grip and beats; the transient state is not compared.
    bool operator==(const Videoantrieb& b) const {
        return versatz_ == b.versatz_ && griff_ == b.griff_ && schlaege_ == b.schlaege_;
    }

private:
    struct Einrasten {
        double von;
        double nach;
        double start;
    };

    // Eases the offset onto the nearest beat, starting at `zeit`.
    void rasteEin(double zeit);

    double versatz_ = 0.0;
    Griff griff_ = Griff::keiner;
    int64_t schlaege_ = 0;
    double einrastDauer_ = 0.35;
    std::optional<double> letzterTon_;
    std::optional<double> letzteZeit_;
    double nennRate_ = 0.0;  // audio phase speed when the platter was grabbed
    std::optional<double> nachlaufSeit_;
    std::optional<Einrasten> einrasten_;
    double handSumme_ = 0.0;  // hand movement since the previous step
};
