/*
 * Turns control input into turntable state and runs a loop track's hand moves and tricks on top of
 * it. The setters store rates, flags and times; naechste in the header turns them into motion one
 * sample at a time. sollRate_ is where the motor pulls and istRate_ what the record does now,
 * while scratch_ and anlaufNachHand_ keep a new target from taking effect at once. Tricks leave a
 * shadow position in schatten_, to which einsetzen returns.
 */
#include "Plattenantrieb.h"

#include <cmath>
#include <optional>

#include "Schleifenspur.h"
#include "Zahlen.h"

namespace {

// A non-finite rate is dropped (nullopt); a finite one is held to +-grenze.
std::optional<double> rateKlemmen(double x, double grenze) {
    // Only NaN is dropped; an infinity compares like any large number and ends at the bound.
    if (std::isnan(x)) return std::nullopt;
    if (x > grenze) return grenze;
    if (x < -grenze) return -grenze;
    return x;
}

// Samples of a trick lasting `sekunden`, at least one. The seconds are held
// to a day so the count stays representable.
int64_t trickDauer(double sekunden, double abtastrate) {
    double s = std::isnan(sekunden) ? 0.0 : sekunden;
    if (s > 86400.0) s = 86400.0;
    const int64_t n = Zahl::abgeschnitten(s * abtastrate);
    // A time of zero or NaN still gives 1, so Kunststueck::schritt never divides by a zero total.
    // Half a second at 48000 Hz gives 24000.
    return n > 1 ? n : 1;
}

}  // namespace

Plattenantrieb::Plattenantrieb(double abtastrate) : abtastrate_(abtastrate) {
    if (!(abtastrate > 0.0) || !std::isfinite(abtastrate)) Zahl::abbruch("Plattenantrieb: ungueltige Abtastrate");
}

void Plattenantrieb::hand(double rate) {
    if (!scratch_) handRate_ = istRate_;  // the hand takes the record at its current speed
    scratch_ = true;
    handZiel_ = rateKlemmen(rate, kHoechstHandRate).value_or(0.0);
    // Restarts the count that naechste compares with handStillNach_ and loslassenNach_: without
    // new input the hand first aims for standstill, then counts as released.
    seitHand_ = 0;
}

void Plattenantrieb::loslassen() {
    if (scratch_) anlaufNachHand_ = true;
    scratch_ = false;
}

void Plattenantrieb::sollSetzen(double x) {
    const std::optional<double> v = rateKlemmen(x, kHoechstRate);
    if (!v) return;
    sollRate_ = *v;
    // Only a freely turning record jumps to the new rate. In the other cases naechste brings it
    // there through inertia, once no hand holds it.
    if (!scratch_ && !anlaufNachHand_ && istRate_ != 0.0) istRate_ = *v;
}

void Plattenantrieb::sollMitAnlauf(double x) {
    const std::optional<double> v = rateKlemmen(x, kHoechstRate);
    if (!v) return;
    sollRate_ = *v;
    // Until naechste finds the rate within 2 % of the target, this flag also keeps a later
    // sollSetzen from jumping.
    if (!scratch_ && istRate_ != 0.0) anlaufNachHand_ = true;
}

void Plattenantrieb::sollRateSetzen(double x) {
    if (const std::optional<double> v = rateKlemmen(x, kHoechstRate)) sollRate_ = *v;
}

void Plattenantrieb::starten() {
    scratch_ = false;
    anlaufNachHand_ = false;
    istRate_ = sollRate_;
}

void Plattenantrieb::stopp() {
    scratch_ = false;
    anlaufNachHand_ = false;
    istRate_ = 0.0;
    handRate_ = 0.0;
}

void Plattenantrieb::istSetzen(double x) {
    if (const std::optional<double> v = rateKlemmen(x, kHoechstRate)) istRate_ = *v;
}

void Plattenantrieb::ausStandAnlaufen() {
    scratch_ = false;
    istRate_ = 0.0;
    anlaufNachHand_ = true;
}

double Plattenantrieb::zeitKlemmen(double sekunden, double bisher) const {
    if (std::isnan(sekunden)) return bisher;
    const double eineProbe = 1.0 / abtastrate_;
    // naechste divides by this time multiplied by the sample rate. One sample makes that divisor
    // 1, so the step lands on the target instead of beyond it.
    if (sekunden < eineProbe) return eineProbe;
    if (sekunden > 86400.0) return 86400.0;
    return sekunden;
}

void Plattenantrieb::anlaufZeitSetzen(double s) { anlaufZeit_ = zeitKlemmen(s, anlaufZeit_); }
void Plattenantrieb::handStillNachSetzen(double s) { handStillNach_ = zeitKlemmen(s, handStillNach_); }
void Plattenantrieb::handGlaettungSetzen(double s) { handGlaettung_ = zeitKlemmen(s, handGlaettung_); }
void Plattenantrieb::loslassenNachSetzen(double s) { loslassenNach_ = zeitKlemmen(s, loslassenNach_); }

// --- The track's hand and trick operations

void Schleifenspur::scratch(double rate) {
    if (zustand_ == Spurzustand::wiedergabe || zustand_ == Spurzustand::pause) antrieb_.hand(rate);
}

void Schleifenspur::scratchEnde() { antrieb_.loslassen(); }

void Schleifenspur::bremsen(double sekunden) {
    if (zustand_ != Spurzustand::wiedergabe || laenge_ <= 0 || kunststueck_.art != Kunststueck::Art::keins) return;
    if (!antrieb_.scratch()) schatten_ = stellung_;
    const int64_t n = trickDauer(sekunden, abtastrate_);
    // The floor gives the brake a forward start even when the record stands or runs backwards.
    const double v = antrieb_.istRate() > 0.05 ? antrieb_.istRate() : 0.05;
    kunststueck_ = Kunststueck::bremsen(v, n, n);
}

void Schleifenspur::backspin(double sekunden) {
    if (zustand_ != Spurzustand::wiedergabe || laenge_ <= 0) return;
    if (kunststueck_.art == Kunststueck::Art::keins) schatten_ = stellung_;  // a running trick keeps its shadow
    const int64_t n = trickDauer(sekunden, abtastrate_);
    kunststueck_ = Kunststueck::backspin(n, n);
    wartetAufEins_ = false;
}

void Schleifenspur::anwerfen(bool imTakt) {
    // A trick that already waits for the downbeat is left alone, as is a backspin.
    if (kunststueck_.art != Kunststueck::Art::bremsen && kunststueck_.art != Kunststueck::Art::steht) return;
    if (imTakt) {
        kunststueck_ = Kunststueck::wartetEins();
        wartetAufEins_ = true;
    } else {
        kunststueck_ = Kunststueck::keins();
        wartetAufEins_ = false;
        antrieb_.ausStandAnlaufen();  // continues from where the record stopped
    }
}

void Schleifenspur::einsetzen() {
    if (kunststueck_.art == Kunststueck::Art::keins) return;
    // Play resumes at the shadow, not where the trick took the head. The position jumps, so the
    // reader is told, as in springen.
    stellung_ = inSchleife(schatten_);
    kunststueck_ = Kunststueck::keins();
    wartetAufEins_ = false;
    antrieb_.starten();
    leser_.neuAnsetzen();
}

void Schleifenspur::springen(double auf) {
    if (laenge_ <= 0 || !std::isfinite(auf)) return;
    // Positions outside the loop wrap: 50000 in a loop of 48000 becomes 2000.
    stellung_ = Zahl::modulo(auf, static_cast<double>(laenge_));
    antrieb_.starten();
    leser_.neuAnsetzen();
    slipEinblenden_ = slipBlende_;
}
