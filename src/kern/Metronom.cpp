/*
 * Works out which clock samples carry a beat and renders the click that sounds on them. laengeNeu
 * derives the beat length from rate and tempo; schlagGenau and naechsteSchlaege both place beat k
 * at phase plus the rounded product of k and that length, so they agree on every position.
 * Whatever moves the beats must also forget the remembered gap, or schlag would keep answering
 * from the old grid.
 */
#include "Metronom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Zahlen.h"

Metronom::Metronom(double abtastrate)
    : abtastrate_(abtastrate), klickLaenge_(Zahl::abgeschnitten(abtastrate * 0.03)) {
    laengeNeu();
}

void Metronom::laengeNeu() {
    laenge_ = abtastrate_ * 60.0 / bpm_;
    laenge1_ = std::max(laenge_, 1.0);
    lueckeVergessen();
}

void Metronom::bpmSetzen(double bpm) {
    if (std::isfinite(bpm) && bpm > 0.0) {
        bpm_ = bpm;
        laengeNeu();
    }
}

void Metronom::schlaegeJeTaktSetzen(int64_t schlaege) { schlaegeJeTakt_ = std::max<int64_t>(schlaege, 1); }

void Metronom::lautstaerkeSetzen(float lautstaerke) {
    if (std::isfinite(lautstaerke)) lautstaerke_ = lautstaerke;
}

double Metronom::schlagLaenge() const { return laenge1_; }

std::optional<int64_t> Metronom::schlagGenau(int64_t zaehler) const {
    const int64_t d = zaehler - phase_;
    const double l = laenge_;
    const double l1 = laenge1_;
    // For beats shorter than a sample the length is held at 1, so k is simply the distance. At
    // 48000 Hz and 120 bpm a beat has 24000 samples: d = 35000 gives k = 1, and the gap kept runs
    // from 24000 to 48000 after phase.
    const int64_t k = l >= 1.0 ? Zahl::gerundet(static_cast<double>(d) / l) : d;
    // Each beat is rounded from the exact product, so beats do not drift.
    const int64_t b = phase_ + Zahl::gerundet(l1 * static_cast<double>(k));
    // k rounds d / l, so the sample lies between beat k - 1 and beat k + 1;
    // beats are at least one sample apart.
    if (zaehler >= b) {
        lueckeVon_ = b;
        lueckeBis_ = phase_ + Zahl::gerundet(l1 * static_cast<double>(k + 1));
    } else {
        lueckeVon_ = phase_ + Zahl::gerundet(l1 * static_cast<double>(k - 1));
        lueckeBis_ = b;
    }
    if (zaehler != b) return std::nullopt;
    return Zahl::modulo(k, schlaegeJeTakt_);
}

float Metronom::wert(int64_t zaehler) {
    if (!an_) return 0.0f;
    if (const auto b = schlag(zaehler)) {
        // A new beat restarts the click even when the last one still sounds.
        klickRest_ = klickLaenge_;
        klickPhase_ = 0.0;
        klickFrequenz_ = *b == 0 ? 1500.0 : 1000.0;
    }
    if (klickRest_ <= 0) return 0.0f;
    // The envelope falls from 1 and is applied squared, so the click fades out smoothly: halfway
    // through it is at 0.25.
    const float e = static_cast<float>(klickRest_) / static_cast<float>(klickLaenge_);
    const float v = static_cast<float>(std::sin(klickPhase_)) * e * e * lautstaerke_;
    klickPhase_ += klickFrequenz_ * 2.0 * std::numbers::pi / abtastrate_;
    klickRest_ -= 1;
    return v;
}

std::vector<int64_t> Metronom::naechsteSchlaege(int64_t ab, int64_t anzahl) const {
    std::vector<int64_t> schlaege;
    if (anzahl <= 0) return schlaege;
    const int64_t d = ab - phase_;
    const double l = laenge_;
    const double l1 = laenge1_;
    // Starts from the beat at or below `ab`, because the correction that follows only steps
    // upwards.
    int64_t k = l >= 1.0 ? Zahl::abgerundet(static_cast<double>(d) / l) : d;
    // Rounding can put beat k just before `ab`; two steps always suffice.
    for (int i = 0; i < 2; ++i)
        if (phase_ + Zahl::gerundet(l1 * static_cast<double>(k)) < ab) k += 1;
    schlaege.reserve(static_cast<size_t>(anzahl));
    for (int64_t i = 0; i < anzahl; ++i) schlaege.push_back(phase_ + Zahl::gerundet(l1 * static_cast<double>(k + i)));
    return schlaege;
}

int64_t Metronom::phase(int64_t zaehler, double stellung, int64_t laenge, double rate) {
    if (!(rate > 0.0) || laenge <= 0) return zaehler;
    // The distance left to the loop end over the rate: length 48000, position 36000 and rate 0.5
    // give 24000 samples from now.
    const auto rest = Zahl::gerundetSicher((static_cast<double>(laenge) - stellung) / rate);
    const auto naechste = rest ? Zahl::summe(zaehler, *rest) : std::nullopt;
    return naechste ? *naechste : zaehler;
}

double Metronom::stellung(int64_t zaehler, int64_t phase, int64_t laenge, double rate) {
    if (laenge <= 0 || !(rate > 0.0)) return 0.0;
    const double x = Zahl::modulo(rate * static_cast<double>(zaehler - phase), static_cast<double>(laenge));
    // An infinite rate passes the test above, so the result is checked again.
    return std::isfinite(x) ? x : 0.0;
}
