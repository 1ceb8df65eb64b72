#include "Schnalzerkennung.h"

#include <algorithm>
#include <cmath>

#include "Zahlen.h"

Schnalzerkennung::Schnalzerkennung(double abtastrate, int64_t blockLaenge)
    : abtastrate_(abtastrate),
      blockLaenge_(blockLaenge),
      abklingen_(static_cast<float>(std::exp(-static_cast<double>(blockLaenge) / (0.05 * abtastrate)))) {
    if (blockLaenge_ > 0) rest_.reserve(static_cast<size_t>(blockLaenge_));
    einsaetze_.reserve(kHoechstHistorie);
    gefunden_.reserve(kHoechstJeBlock);
}

int64_t Schnalzerkennung::totzeit() const {
    // Settable from outside: clamp before converting.
    const double d = mindestAbstand_ * abtastrate_;
    if (!(d > 0.0)) return 0;
    if (d >= static_cast<double>(-kLangeHer)) return -kLangeHer;
    return Zahl::abgeschnitten(d);
}

void Schnalzerkennung::pruefeRahmen(float summe, int64_t p, int64_t totzeit) {
    const float e = std::sqrt(summe / static_cast<float>(blockLaenge_));
    // A non-finite frame (a broken input sample) would poison the envelope
    // for good; it is skipped.
    if (!std::isfinite(e)) return;
    if (e > mindestRMS_ && e > schwelle_ * huelle_ && p - letzterEinsatz_ >= totzeit) {
        letzterEinsatz_ = p;
        // Both lists stay within their reserved room, so nothing allocates.
        if (einsaetze_.size() < kHoechstHistorie) einsaetze_.push_back(p);
        if (gefunden_.size() < kHoechstJeBlock) gefunden_.push_back(p);
    }
    huelle_ = std::max(huelle_ * abklingen_, e);
}

std::span<const int64_t> Schnalzerkennung::verarbeite(std::span<const float> block) {
    gefunden_.clear();
    const auto n = static_cast<int64_t>(block.size());
    if (blockLaenge_ < 1) {
        gesamt_ += n;
        return gefunden_;
    }
    const auto r = static_cast<int64_t>(rest_.size());
    if (r + n < blockLaenge_) {
        rest_.insert(rest_.end(), block.begin(), block.end());  // within the reserved capacity
        gesamt_ += n;
        return gefunden_;
    }
    const int64_t d = totzeit();

    // The frame that completes the carried-over rest, summed in stream order.
    int64_t i = 0;
    if (r > 0) {
        float summe = 0.0f;
        for (float x : rest_) summe += x * x;
        i = blockLaenge_ - r;
        for (int64_t j = 0; j < i; ++j) summe += block[j] * block[j];
        pruefeRahmen(summe, gesamt_ - r, d);
    }
    // Whole frames inside the block.
    for (; i + blockLaenge_ <= n; i += blockLaenge_) {
        float summe = 0.0f;
        for (int64_t j = i; j < i + blockLaenge_; ++j) summe += block[j] * block[j];
        pruefeRahmen(summe, gesamt_ + i, d);
    }
    rest_.assign(block.begin() + i, block.end());  // fewer than blockLaenge samples
    gesamt_ += n;
    return gefunden_;
}

void Schnalzerkennung::zuruecksetzen() {
    huelle_ = 0.0f;
    gesamt_ = 0;
    letzterEinsatz_ = kLangeHer;
    rest_.clear();
    einsaetze_.clear();
    gefunden_.clear();
}
