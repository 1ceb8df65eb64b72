/*
 * Records, edits and plays one mono loop in a buffer whose size is fixed at construction. While
 * recording, the play head is the write index; aufnahmeBeenden turns what was written into a loop
 * with a length and starts the drive. Playback then reads an interpolated sample at the head,
 * passes it through the stretch reader and moves the head by the current rate, either sample by
 * sample in wertSchritt or in blocks while the platter is steady. Content also arrives by copy, in
 * chunks or by exchanged storage, and the state, length, head and undo copy are kept in step.
 * Offline rendering repeats the interpolation and the stretch choice with a reader of its own.
 */
#include "Schleifenspur.h"

#include <algorithm>
#include <cmath>

#include "Zahlen.h"

namespace {

// The live reader is built with this size and a rendering's reader is capped by it, so both work
// under the same slice limit.
constexpr int64_t kHoechstStuecke = 8192;

// Seconds become whole samples, cut off: 0.5 s at 44100 Hz gives 22050. The negated comparison
// also catches NaN, and a product that is negative, not representable or above 2^40 stops the
// process before any storage is allocated. Zero is allowed.
int64_t kapazitaetFuer(double abtastrate, double maxSekunden) {
    if (!(abtastrate > 0.0) || !std::isfinite(abtastrate)) Zahl::abbruch("Schleifenspur: ungueltige Abtastrate");
    const std::optional<int64_t> k = Zahl::abgeschnittenSicher(maxSekunden * abtastrate);
    if (!k || *k < 0 || *k > (int64_t{1} << 40)) Zahl::abbruch("Schleifenspur: Kapazitaet nicht darstellbar");
    return *k;
}

// The linearly interpolated sample at 0 <= x < l of the loop at `p`.
inline float interpoliertIn(const float* p, int64_t l, double x) {
    // x is not negative, so cutting off the fraction is the same as rounding down.
    const int64_t i = static_cast<int64_t>(x);
    const float f = static_cast<float>(x - static_cast<double>(i));
    // The last sample's neighbour is the first, which keeps the loop seamless: with l = 4, x =
    // 3.25 gives 0.75 * p[3] + 0.25 * p[0].
    const int64_t j = i + 1 == l ? 0 : i + 1;
    return (1.0f - f) * p[static_cast<size_t>(i)] + f * p[static_cast<size_t>(j)];
}

// The play head advanced by r with one loop-length correction; what is
// still outside [0, ld) goes to 0.
inline void vorruecken(double& stellung, double r, double ld, bool& gewendet) {
    // With ld = 100, a head at 99.5 and r = 1 reaches 100.5 and lands on 0.5 with the wrap noted.
    // One correction is enough as long as the step is shorter than the loop.
    stellung += r;
    if (stellung >= ld) {
        stellung -= ld;
        gewendet = true;
    } else if (stellung < 0.0) {
        stellung += ld;
        gewendet = true;
    }
    // Written as a negation so NaN also ends at 0. It catches rounding too: a tiny negative head
    // plus ld can come out as exactly ld, which would be an index past the loop.
    if (!(stellung >= 0.0 && stellung < ld)) stellung = 0.0;
}

// At the recorded speed from a whole sample every play head is a whole
// sample and the fraction is 0: `n` play heads from index `i` and the same
// products as `interpoliertIn`, in runs up to the loop's end, without the
// per-sample conversions. Returns the next index (0 after the loop's end,
// which also sets `gewendet`).
inline int64_t ganzeSchritte(const float* p, int64_t l, int64_t i, int64_t n, double* stellungen, float* w,
                             bool& gewendet) {
    // The zero product stays in the sums below because dropping it would change results at the
    // edges, such as a negative zero or an infinite neighbour, and block and single-sample
    // playback have to agree.
    const float f = 0.0f;
    const float g = 1.0f - f;
    for (int64_t k = 0; k < n;) {
        // One run ends at the block's or the loop's end, whichever comes first: l = 10, i = 8 and
        // n = 5 give a run of 2, then one of 3 from index 0.
        const int64_t m = std::min(n - k, l - i);
        const int64_t glatt = i + m < l ? m : m - 1;  // the last sample of the loop wraps its neighbour
        for (int64_t q = 0; q < glatt; ++q) {
            stellungen[k + q] = static_cast<double>(i + q);
            w[k + q] = g * p[i + q] + f * p[i + q + 1];
        }
        // Only a run that reaches the loop's end gets here; its last sample is paired with p[0]
        // instead of reading past the loop.
        if (glatt < m) {
            stellungen[k + glatt] = static_cast<double>(i + glatt);
            w[k + glatt] = g * p[i + glatt] + f * p[0];
        }
        k += m;
        i += m;
        // Also taken when the run uses up n exactly, so the returned index stays below l and is a
        // valid head for the next block.
        if (i == l) {
            i = 0;
            gewendet = true;
        }
    }
    return i;
}

// Below this rate a live motor is starting, stopping or held: the reader
// plays the plain samples rather than stretch a crawl.
constexpr double kDehnenMindestRate = 0.05;
// A rate this close to 1 is the recorded speed: nothing to stretch without
// a slice plan.
constexpr double kDehnenRateToleranz = 0.0005;

// Whether the reader stretches: only with the platter at its own speed, and
// then for a slice plan or, with time stretch on, away from the recorded
// speed. A live track passes its motor's target rate, and neither it nor
// `rate` may crawl; a rendering has no motor.
inline bool schleifenspurDehnt(double plattenFaktor, bool hatPlan, bool zeitdehnen, double rate,
                               std::optional<double> sollRate) {
    if (plattenFaktor != 1.0) return false;
    // A motor heading for rate 1 but still at 0.03 plays plain samples. The negated form also
    // refuses NaN.
    if (sollRate && !(*sollRate > kDehnenMindestRate && rate > kDehnenMindestRate)) return false;
    // Without a plan, rate 1.0003 stays plain and 1.01 is stretched; with a plan even rate 1 goes
    // through the stretch.
    return hatPlan || (zeitdehnen && std::fabs(rate - 1.0) > kDehnenRateToleranz);
}

// Three milliseconds in samples, 132 at 44100 Hz. At least 1, because wertSchritt divides by it.
int64_t slipBlendeFuer(double abtastrate) {
    const int64_t n = Zahl::abgeschnitten(0.003 * abtastrate);
    return n > 1 ? n : 1;
}

}  // namespace

// Members are initialised in the order of their declaration, so kapazitaet_ has to stay declared
// before puffer_, which is sized from it. kunstBlende_ is the share of the remaining distance the
// trick level covers per sample, a time constant of 4 ms: at 50000 Hz it is 0.005.
Schleifenspur::Schleifenspur(int64_t index, double abtastrate, double maxSekunden)
    : index_(index),
      kapazitaet_(kapazitaetFuer(abtastrate, maxSekunden)),
      abtastrate_(abtastrate),
      // One sample at least, so a loop of length 1 (the shortest a recording
      // can end with) fits even a track built with no capacity.
      puffer_(static_cast<size_t>(std::max<int64_t>(kapazitaet_, 1))),
      antrieb_(abtastrate),
      leser_(abtastrate, kHoechstStuecke),
      slipBlende_(slipBlendeFuer(abtastrate)),
      kunstBlende_(static_cast<float>(1.0 / (abtastrate * 0.004))) {}

// --- Queries

std::vector<float> Schleifenspur::abtastwerte() const { return {puffer_.begin(), puffer_.begin() + laenge_}; }

// Counts whole samples, so it moves in steps of one sample. The length is 0 while waiting or
// recording, and the answer is then 0 rather than a division by zero.
double Schleifenspur::anteil() const {
    if (laenge_ <= 0) return 0.0;
    return static_cast<double>(position()) / static_cast<double>(laenge_);
}

// During a recording this is the number of samples written so far, without the skipped latency.
int64_t Schleifenspur::position() const { return Zahl::abgeschnitten(stellung_); }

float Schleifenspur::wert(int64_t i) const {
    if (laenge_ < 1) return 0.0f;
    return puffer_[static_cast<size_t>(Zahl::modulo(i, laenge_))];
}

// Checks nothing itself: callers must bring x into the loop first, as wertInterpoliert does by
// wrapping and wertSchritt by its range check.
float Schleifenspur::interpoliert(double x) const { return interpoliertIn(puffer_.data(), laenge_, x); }

float Schleifenspur::wertInterpoliert(double position) const {
    if (laenge_ < 1 || !std::isfinite(position)) return 0.0f;
    return interpoliert(Zahl::modulo(position, static_cast<double>(laenge_)));
}

// Reading clears the flag, so several wraps between two calls count as one. Pausing or clearing
// the track does not take back a wrap that has not been fetched.
bool Schleifenspur::gewendetAbholen() {
    const bool g = gewendet_;
    gewendet_ = false;
    return g;
}

double Schleifenspur::inSchleife(double x) const {
    if (laenge_ <= 0 || !std::isfinite(x)) return 0.0;
    return Zahl::modulo(x, static_cast<double>(laenge_));
}

// --- Setters

void Schleifenspur::aufnahmeTempoSetzen(std::optional<double> bpm) {
    // An empty value clears the stored tempo; a non-finite one leaves it as it was.
    if (bpm && !std::isfinite(*bpm)) return;
    aufnahmeTempo_ = bpm;
}

void Schleifenspur::tempoFaktorSetzen(double f) {
    if (std::isfinite(f)) tempoFaktor_ = f;
}

void Schleifenspur::plattenFaktorSetzen(double f) {
    if (std::isfinite(f)) plattenFaktor_ = f;
}

// --- State operations

void Schleifenspur::warten() {
    // The length alone decides what counts as content: setting it to 0 drops the loop at once,
    // while the old samples stay in the storage until they are overwritten or cleared in
    // aufnahmeBeenden.
    zustand_ = Spurzustand::wartet;
    laenge_ = 0;
    stellung_ = 0.0;
    overdub_ = false;
    antrieb_.stopp();
}

void Schleifenspur::wartenAbbrechen() {
    // Goes to empty, not back to an earlier loop, since warten has already given up its length.
    if (zustand_ == Spurzustand::wartet) zustand_ = Spurzustand::leer;
}

void Schleifenspur::aufnahmeStarten(int64_t ueberspringen) {
    zustand_ = Spurzustand::aufnahme;
    laenge_ = 0;
    stellung_ = 0.0;
    overdub_ = false;
    antrieb_.stopp();
    // One value counts down in aufnehmen, the other keeps the start; their difference tells
    // aufnahmeBeenden how much latency was really skipped. Negative input counts as 0.
    zuUeberspringen_ = ueberspringenAnfang_ = std::max<int64_t>(0, ueberspringen);
    aufnahmeTempo_.reset();
    tempoFaktor_ = 1.0;
    // The plan's slices belong to the loop that is being replaced.
    leser_.planSetzen(nullptr);
}

bool Schleifenspur::aufnehmen(std::span<const float> block) {
    float* p = puffer_.data();
    if (zustand_ == Spurzustand::aufnahme) {
        // During a recording the play head is the write index, 0 ... kapazitaet.
        int64_t w = Zahl::abgeschnitten(stellung_);
        // A full buffer does not end the recording: the rest of the block is dropped, the head
        // stays at the capacity and the caller learns of the loss from the result.
        bool verloren = false;
        for (const float x : block) {
            if (zuUeberspringen_ > 0) {
                zuUeberspringen_ -= 1;  // latency skip
            } else if (w < kapazitaet_) {
                p[w] = x;
                w += 1;
            } else {
                verloren = true;
            }
        }
        stellung_ = static_cast<double>(w);
        // Keeps the storage's record of where it is still zero up to date; aufnahmeBeenden relies
        // on it to clear no more than it must.
        puffer_.beschrieben(static_cast<size_t>(w));
        return verloren;
    }
    if (zustand_ == Spurzustand::wiedergabe && overdub_ && laenge_ > 0) {
        // Overdubbing starts at the play head but does not move it; only playback advances it.
        int64_t j = Zahl::abgeschnitten(stellung_);
        if (j >= laenge_) j = 0;
        for (const float x : block) {
            // Old content fades by 2 percent per pass and the sum is clipped: 0.9 * 0.98 + 0.3 =
            // 1.182 becomes 1. The order of the arguments matters, because std::max returns its
            // first one when the second is NaN, so no NaN gets into the loop.
            p[j] = std::min(1.0f, std::max(-1.0f, p[j] * 0.98f + x));
            j = j + 1 == laenge_ ? 0 : j + 1;
        }
        puffer_.beschrieben(static_cast<size_t>(laenge_));
    }
    return false;
}

void Schleifenspur::aufnahmeBeenden(int64_t zielLaenge) {
    if (zustand_ != Spurzustand::aufnahme) return;
    const int64_t f = Zahl::abgeschnitten(stellung_);
    // Input time since the start, skipped latency included. With 300 samples skipped and 1000
    // written into a loop of 1000, g is 1300 and the head starts at 300, so playback is as far
    // along as the time that has passed.
    const int64_t g = f + (ueberspringenAnfang_ - zuUeberspringen_);
    // Never 0, since the modulo below needs a length; the storage holds at least one sample even
    // at capacity 0. A target shorter than the recording leaves the surplus outside the loop.
    const int64_t l = std::max<int64_t>(1, std::min(kapazitaet_, zielLaenge));
    // What an older loop left behind is cleared; storage that is zero
    // beyond the recording needs nothing.
    const int64_t schmutzig = std::min(l, static_cast<int64_t>(puffer_.nullAb()));
    // Only the stretch between the recording's end and the old content's end is cleared: f = 800,
    // l = 1000 and storage zero from 900 on clears 800 to 899.
    if (f < schmutzig) std::fill(puffer_.begin() + f, puffer_.begin() + schmutzig, 0.0f);
    laenge_ = l;
    stellung_ = static_cast<double>(Zahl::modulo(g, l));
    zustand_ = Spurzustand::wiedergabe;
    aufnahmenFertig_ += 1;
    antrieb_.starten();
}

void Schleifenspur::wiedergabe() {
    // The head is not moved, so playback starts where it stands: at 0 after pause, or where a hand
    // on the paused record has left it.
    if (laenge_ <= 0) return;
    zustand_ = Spurzustand::wiedergabe;
    antrieb_.starten();
}

void Schleifenspur::pause() {
    if (laenge_ <= 0) return;
    kunststueck_ = Kunststueck::keins();
    wartetAufEins_ = false;
    kunstPegel_ = 1.0f;
    zustand_ = Spurzustand::pause;
    stellung_ = 0.0;
    overdub_ = false;
    // Left set, it would look like a hand letting go on the first sample after resuming, and slip
    // would jump to the shadow position.
    warHand_ = false;
    antrieb_.stopp();
}

void Schleifenspur::loeschen() {
    kunststueck_ = Kunststueck::keins();
    wartetAufEins_ = false;
    kunstPegel_ = 1.0f;
    plattenFaktor_ = 1.0;
    zustand_ = Spurzustand::leer;
    laenge_ = 0;
    stellung_ = 0.0;
    overdub_ = false;
    // Frees the copy on the spot; a caller holding the engine lock can take it out first with
    // sicherungNehmen.
    sicherung_.reset();
    aufnahmeTempo_.reset();
    tempoFaktor_ = 1.0;
    leser_.planSetzen(nullptr);
    antrieb_.stopp();
}

// Switching on needs a playing track; switching off works in each state.
void Schleifenspur::overdubSetzen(bool an) { overdub_ = an && zustand_ == Spurzustand::wiedergabe; }

// --- Position

void Schleifenspur::stellungSetzen(double x) {
    // The length is 0 while recording, so this cannot move the write index.
    if (laenge_ > 0 && std::isfinite(x)) stellung_ = Zahl::modulo(x, static_cast<double>(laenge_));
}

void Schleifenspur::positionSetzen(int64_t n) {
    stellung_ = laenge_ > 0 ? static_cast<double>(Zahl::modulo(n, laenge_)) : 0.0;
}

// --- Content

void Schleifenspur::setzeInhalt(std::span<const float> werte) {
    // Samples beyond the capacity are dropped without notice.
    const int64_t n = std::min(kapazitaet_, static_cast<int64_t>(werte.size()));
    std::copy(werte.begin(), werte.begin() + n, puffer_.begin());
    puffer_.beschrieben(static_cast<size_t>(n));
    laenge_ = n;
    stellung_ = 0.0;
    zustand_ = n > 0 ? Spurzustand::wiedergabe : Spurzustand::leer;
    sicherung_.reset();
    leser_.planSetzen(nullptr);
    antrieb_.starten();
}

void Schleifenspur::teilSchreiben(std::span<const float> werte, int64_t ab) {
    // Chunks go only into a track without content, so playback cannot reach a half-filled loop.
    // Length and state stay untouched until teilAbschliessen makes the whole loop sound in one
    // step.
    if (zustand_ != Spurzustand::leer) return;
    for (size_t k = 0; k < werte.size(); ++k) {
        const int64_t i = ab + static_cast<int64_t>(k);
        if (i >= 0 && i < kapazitaet_) puffer_[static_cast<size_t>(i)] = werte[k];
    }
    const int64_t ende = ab + static_cast<int64_t>(werte.size());
    if (ende > 0) puffer_.beschrieben(static_cast<size_t>(ende));
}

void Schleifenspur::teilAbschliessen(int64_t laenge) {
    laenge_ = std::clamp<int64_t>(laenge, 0, kapazitaet_);
    stellung_ = 0.0;
    sicherung_.reset();
    zustand_ = laenge_ > 0 ? Spurzustand::wiedergabe : Spurzustand::leer;
    antrieb_.starten();
}

void Schleifenspur::teilUeberschreiben(std::span<const float> werte, int64_t ab) {
    for (size_t k = 0; k < werte.size(); ++k) {
        const int64_t i = ab + static_cast<int64_t>(k);
        // Bounded by the loop, not the capacity: this changes a loop that may be playing and must
        // not lengthen it. Head, state and undo copy stay as they are.
        if (i >= 0 && i < laenge_) puffer_[static_cast<size_t>(i)] = werte[k];
    }
    const int64_t ende = std::min(laenge_, ab + static_cast<int64_t>(werte.size()));
    if (ende > 0) puffer_.beschrieben(static_cast<size_t>(ende));
}

void Schleifenspur::skalieren(int64_t von, int64_t bis, float faktor) {
    // Covers von up to but not including bis, cut to the loop. Zero samples stay zero under a
    // finite factor, so the storage needs no new mark.
    const int64_t ende = std::min(bis, laenge_);
    for (int64_t i = std::max<int64_t>(von, 0); i < ende; ++i) puffer_[static_cast<size_t>(i)] *= faktor;
}

void Schleifenspur::gedrehtSetzen(std::span<const float> werte, std::optional<std::vector<float>> sicherung,
                                  std::optional<double> stellungUm) {
    if (laenge_ <= 0 || static_cast<int64_t>(werte.size()) != laenge_) return;
    std::copy(werte.begin(), werte.end(), puffer_.begin());
    puffer_.beschrieben(static_cast<size_t>(laenge_));
    // An undo copy is replaced only where one existed, and only by one of the loop's length;
    // otherwise it is dropped, because the old copy no longer lines up with the rotated samples.
    if (sicherung_) {
        if (sicherung && static_cast<int64_t>(sicherung->size()) == laenge_) sicherung_ = std::move(sicherung);
        else sicherung_.reset();
    }
    // Keeps the same sound under the head: in a loop of 1000 rotated left by 300, a head at 100
    // needs -300 and lands on 800. The shadow follows, or a later slip return would aim at the old
    // layout.
    if (stellungUm && std::isfinite(*stellungUm)) {
        stellung_ = inSchleife(stellung_ + *stellungUm);
        schatten_ = stellung_;
    }
    leser_.neuAnsetzen();
}

// --- Exchanged storage

bool Schleifenspur::inhaltTauschen(Nullpuffer& puffer, int64_t laenge) {
    // Sizes must match because the capacity is fixed for the track's life and every bound is
    // checked against it.
    if (puffer.size() != puffer_.size()) return false;
    std::swap(puffer_, puffer);
    laenge_ = std::clamp<int64_t>(laenge, 0, kapazitaet_);
    stellung_ = 0.0;
    zustand_ = laenge_ > 0 ? Spurzustand::wiedergabe : Spurzustand::leer;
    sicherung_.reset();
    leser_.planSetzen(nullptr);
    antrieb_.starten();
    return true;
}

bool Schleifenspur::gedrehtTauschen(Nullpuffer& puffer, std::optional<std::vector<float>>& sicherung,
                                    std::optional<double> stellungUm) {
    if (laenge_ <= 0 || puffer.size() != puffer_.size()) return false;
    std::swap(puffer_, puffer);
    if (sicherung_) {
        // Swapped instead of moved in, so the old copy goes back to the caller and its memory is
        // not freed here.
        if (sicherung && static_cast<int64_t>(sicherung->size()) == laenge_) sicherung_.swap(sicherung);
        else sicherung_.reset();
    }
    if (stellungUm && std::isfinite(*stellungUm)) {
        stellung_ = inSchleife(stellung_ + *stellungUm);
        schatten_ = stellung_;
    }
    leser_.neuAnsetzen();
    return true;
}

bool Schleifenspur::speicherTauschen(Nullpuffer& puffer) {
    if (zustand_ != Spurzustand::leer || puffer.size() != puffer_.size()) return false;
    std::swap(puffer_, puffer);
    return true;
}

bool Schleifenspur::aufnahmeEinsetzen(Nullpuffer& puffer, int64_t anzahl, int64_t ueberspringen) {
    if (zustand_ != Spurzustand::aufnahme || stellung_ != 0.0 || zuUeberspringen_ != ueberspringen || anzahl < 0 ||
        puffer.size() != puffer_.size())
        return false;
    // With 300 samples to skip and 1000 taken, k is 300 and the head goes to 700. With only 200
    // taken, 100 remain to be skipped by aufnehmen and the head stays at 0.
    const int64_t k = std::min(zuUeberspringen_, anzahl);
    zuUeberspringen_ -= k;
    std::swap(puffer_, puffer);
    stellung_ = static_cast<double>(std::min(anzahl - k, kapazitaet_));
    return true;
}

// --- Undo copy

bool Schleifenspur::rueckgaengig() {
    // A copy of another length belongs to another loop and is refused. A successful undo uses the
    // copy up, so a second call returns false; head and state do not change.
    if (!sicherung_ || static_cast<int64_t>(sicherung_->size()) != laenge_) return false;
    std::copy(sicherung_->begin(), sicherung_->end(), puffer_.begin());
    puffer_.beschrieben(static_cast<size_t>(laenge_));
    sicherung_.reset();
    overdub_ = false;
    return true;
}

bool Schleifenspur::rueckgaengigTeil(int64_t von, int64_t bis) {
    if (!sicherung_ || static_cast<int64_t>(sicherung_->size()) != laenge_) return false;
    // Off from the first piece on, or incoming sound would be mixed into parts already restored.
    // The copy stays for the remaining pieces until rueckgaengigAbschliessen drops it.
    overdub_ = false;
    const int64_t ende = std::min(static_cast<int64_t>(sicherung_->size()), bis);
    for (int64_t i = std::max<int64_t>(von, 0); i < ende; ++i)
        puffer_[static_cast<size_t>(i)] = (*sicherung_)[static_cast<size_t>(i)];
    if (ende > 0) puffer_.beschrieben(static_cast<size_t>(ende));
    return true;
}

void Schleifenspur::rueckgaengigAbschliessen() {
    sicherung_.reset();
    overdub_ = false;
}

// --- Playback

inline float Schleifenspur::wertSchritt() {
    const int64_t l = laenge_;
    // A paused track is audible only while a hand moves the record.
    const bool klingt = l > 0 && (zustand_ == Spurzustand::wiedergabe ||
                                  (zustand_ == Spurzustand::pause && antrieb_.scratch()));
    if (!klingt) {
        if (zustand_ == Spurzustand::pause) warHand_ = false;
        leser_.unterbrechen();
        return 0.0f;
    }
    const double ld = static_cast<double>(l);

    // Plain sample at the play head. The check also rules out a non-finite
    // head, so the truncation inside is safe.
    if (!(stellung_ >= 0.0 && stellung_ < ld)) Zahl::abbruch("Schleifenspur: Stellung ausserhalb der Schleife");
    const float einfach = interpoliert(stellung_);

    // Trick step, or the platter for a normal sample.
    const bool kunst = kunststueck_.art != Kunststueck::Art::keins;
    double r;
    float pegelZiel = 0.0f;
    if (!kunst) {
        r = antrieb_.naechste();
    } else {
        // The trick replaces the drive's step: naechste is not called, and the drive is told the
        // trick's rate through istSetzen instead.
        const Kunststueck::Schritt s = kunststueck_.schritt();
        r = s.rate;
        pegelZiel = s.pegelZiel;
        if (s.wartetNun) wartetAufEins_ = true;
        antrieb_.istSetzen(r);
    }

    // Hand grab: the shadow starts where the record was taken.
    const bool h = antrieb_.scratch();
    if (h && !warHand_) schatten_ = stellung_;

    // Hand, trick and the run-up after a hand play plain samples, so pitch follows speed as on a
    // real record.
    const bool gedehnt = !kunst && !h && !antrieb_.anlaufNachHand() &&
                         schleifenspurDehnt(plattenFaktor_, leser_.hatPlan(), zeitdehnen_, r, antrieb_.sollRate());
    float u = leser_.wert(puffer_, l, stellung_, r, einfach, gedehnt);

    if (kunst) {
        kunstPegel_ += (pegelZiel - kunstPegel_) * kunstBlende_;
        u *= kunstPegel_;
    } else if (kunstPegel_ < 1.0f) {
        kunstPegel_ += (1.0f - kunstPegel_) * kunstBlende_;
        // The approach never quite reaches 1 on its own; without this snap the level would keep
        // being applied and naechsteWerte, which asks for exactly 1, could stay off its block
        // path.
        if (kunstPegel_ > 0.999f) kunstPegel_ = 1.0f;
        u *= kunstPegel_;
    }

    if (slipEinblenden_ > 0) {
        // The counter starts at slipBlende_, so the first faded sample is multiplied by 0 and, at
        // 132, the last by 131/132.
        u *= 1.0f - static_cast<float>(slipEinblenden_) / static_cast<float>(slipBlende_);
        slipEinblenden_ -= 1;
    }

    // Moves only after the sample was read, so the first sample of a loop started at 0 is p[0].
    vorruecken(stellung_, r, ld, gewendet_);

    if (h || kunst) {
        // While hand or trick moves the head, the shadow runs on at the motor's target rate and
        // marks where the loop would have been.
        schatten_ += antrieb_.sollRate();
        if (schatten_ >= ld) schatten_ -= ld;
        else if (schatten_ < 0.0) schatten_ += ld;
        if (!(schatten_ >= 0.0 && schatten_ < ld)) schatten_ = 0.0;
    } else if (warHand_ && slip_ && zustand_ == Spurzustand::wiedergabe) {
        // The hand has just let go: back to where the loop would be.
        stellung_ = inSchleife(schatten_);
        antrieb_.starten();
        // The sample in hand still comes from the old place; the fade begins with the next one,
        // the first read after the jump.
        slipEinblenden_ = slipBlende_;
    }
    // Must come last: the grab and the release above are both found by comparing h with the
    // previous sample's value.
    warHand_ = h;
    return u;
}

float Schleifenspur::naechsterWert() { return wertSchritt(); }

void Schleifenspur::naechsteWerte(float* aus, int64_t anzahl) {
    const int64_t l = laenge_;
    const bool klingt = l > 0 && (zustand_ == Spurzustand::wiedergabe ||
                                  (zustand_ == Spurzustand::pause && antrieb_.scratch()));
    if (!klingt) {
        // Nothing inside the block can make a silent track sound.
        if (zustand_ == Spurzustand::pause) warHand_ = false;
        leser_.unterbrechen();
        std::fill(aus, aus + anzahl, 0.0f);
        return;
    }
    // Steady: no hand, no trick, no fade, the motor at its rate. Nothing in
    // the block changes that, so the rate and the stretch choice hold for it.
    const bool ruhig = kunststueck_.art == Kunststueck::Art::keins && !antrieb_.scratch() &&
                       !antrieb_.anlaufNachHand() && antrieb_.istRate() == antrieb_.sollRate() && !warHand_ &&
                       kunstPegel_ == 1.0f && slipEinblenden_ == 0;
    // Decided once for the block: a hand or fade that ends halfway still goes sample by sample to
    // the block's end.
    if (!ruhig) {
        for (int64_t k = 0; k < anzahl; ++k) aus[k] = wertSchritt();
        return;
    }
    const double ld = static_cast<double>(l);
    // The motor already runs at its target, so the rate is read once and the drive is not stepped.
    const double r = antrieb_.istRate();
    const bool gedehnt = schleifenspurDehnt(plattenFaktor_, leser_.hatPlan(), zeitdehnen_, r, antrieb_.sollRate());
    // The play head and the plain samples first, then the reader over them:
    // neither depends on the other within the block.
    constexpr int64_t kStueck = 256;
    double stellungen[kStueck];
    const float* p = puffer_.data();
    double st = stellung_;
    bool gewendet = false;
    for (int64_t ab = 0; ab < anzahl; ab += kStueck) {
        const int64_t n = std::min(kStueck, anzahl - ab);
        float* w = aus + ab;
        // Asked again for each piece of 256. A head with a fraction never becomes whole at rate 1,
        // so it stays on the general path.
        if (r == 1.0 && st >= 0.0 && st < ld && st == std::floor(st)) {
            auto i = static_cast<int64_t>(st);
            i = ganzeSchritte(p, l, i, n, stellungen, w, gewendet);
            st = static_cast<double>(i);
        } else {
            for (int64_t k = 0; k < n; ++k) {
                if (!(st >= 0.0 && st < ld)) Zahl::abbruch("Schleifenspur: Stellung ausserhalb der Schleife");
                stellungen[k] = st;
                w[k] = interpoliertIn(p, l, st);
                vorruecken(st, r, ld, gewendet);
            }
        }
        // w holds the plain samples on entry and the finished output afterwards.
        leser_.werteBlock(puffer_, l, stellungen, r, w, n, gedehnt);
    }
    stellung_ = st;
    // Only ever sets the flag, so a wrap from an earlier block that was not fetched yet is kept.
    if (gewendet) gewendet_ = true;
}

std::vector<float> Schleifenspur::gerendert(double rate, std::optional<int64_t> anzahl) const {
    if (laenge_ <= 0 || !(rate > 0.0) || !std::isfinite(rate)) return {};
    const int64_t l = laenge_;
    const double ld = static_cast<double>(l);

    int64_t n;
    if (anzahl) {
        n = *anzahl;
        if (n < 0) Zahl::abbruch("gerendert: negative Anzahl");
    } else {
        // A loop of 1000 samples at rate 1.5 gives 667 samples.
        const std::optional<int64_t> g = Zahl::gerundetSicher(ld / rate);
        if (!g) Zahl::abbruch("gerendert: Laenge nicht darstellbar");
        n = *g;
    }
    if (n == 0) return {};

    std::vector<float> aus(static_cast<size_t>(n));
    gerendertIn(inhalt(), abtastrate_, rate, leser_.plan(), plattenFaktor_, zeitdehnen_, aus);
    return aus;
}

void Schleifenspur::gerendertIn(std::span<const float> werte, double abtastrate, double rate, const Schnittplan* plan,
                                double plattenFaktor, bool zeitdehnen, std::span<float> ziel) {
    Abspielung(werte, abtastrate, rate, plan, plattenFaktor, zeitdehnen).weiter(ziel);
}

Schleifenspur::Abspielung::Abspielung(std::span<const float> werte, double abtastrate, double rate,
                                      const Schnittplan* plan, double plattenFaktor, bool zeitdehnen)
    : werte_(werte), rate_(rate) {
    const auto l = static_cast<int64_t>(werte.size());
    // Leaving here keeps the reader empty, which weiter takes as the sign to write zeros.
    if (l <= 0 || !(rate > 0.0) || !std::isfinite(rate)) return;
    // A track's own reader holds at most kHoechstStuecke slices.
    leser_.emplace(abtastrate, plan ? std::max<int64_t>(2, std::min(plan->anzahl(), kHoechstStuecke)) : 2);
    leser_->planSetzen(plan);
    // Without a target rate the crawl limit does not apply: a rendering at 0.03 with time stretch
    // on is stretched, where a live track would play plain samples.
    gedehnt_ = schleifenspurDehnt(plattenFaktor, leser_->hatPlan(), zeitdehnen, rate, std::nullopt);
    if (gedehnt_) leser_->sofort();
}

void Schleifenspur::Abspielung::weiter(std::span<float> ziel) {
    if (!leser_) {
        std::fill(ziel.begin(), ziel.end(), 0.0f);
        return;
    }
    Dehnleser& leser = *leser_;
    const std::span<const float> werte = werte_;
    const auto l = static_cast<int64_t>(werte.size());
    const double ld = static_cast<double>(l);
    const double rate = rate_;
    const bool gedehnt = gedehnt_;
    const float* p = werte.data();
    double q = stellung_;
    // The play head and the plain samples first, then the reader over them,
    // as in the live track.
    constexpr int64_t kStueck = 256;
    double stellungen[kStueck];
    const auto anzahl = static_cast<int64_t>(ziel.size());
    for (int64_t ab = 0; ab < anzahl; ab += kStueck) {
        const int64_t n = std::min(kStueck, anzahl - ab);
        float* w = ziel.data() + ab;
        if (rate == 1.0 && q >= 0.0 && q < ld && q == std::floor(q)) {
            // Needed only for the call; a rendering reports no wraps.
            bool gewendet = false;
            q = static_cast<double>(ganzeSchritte(p, l, static_cast<int64_t>(q), n, stellungen, w, gewendet));
            leser.werteBlock(werte, l, stellungen, rate, w, n, gedehnt);
            continue;
        }
        for (int64_t k = 0; k < n; ++k) {
            stellungen[k] = q;
            w[k] = interpoliertIn(p, l, q);
            q += rate;
            // The rate is positive, so only the upper end can be crossed. With a loop of 100 and
            // rate 250 the head goes from 0 to 250, then 150, then 50 by the modulo, where the
            // live track would restart at 0.
            if (q >= ld) q -= ld;
            // A rate beyond the loop length would leave the loop after one subtraction.
            if (q >= ld) q = Zahl::modulo(q, ld);
        }
        leser.werteBlock(werte, l, stellungen, rate, w, n, gedehnt);
    }
    // Together with the reader's own state this lets the next call go on without a seam.
    stellung_ = q;
}
