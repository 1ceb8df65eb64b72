// The input tap: recording and snap detection. Input thread; allocates
// nothing, no I/O, no logging, only the engine lock.

#include <algorithm>
#include <array>
#include <cmath>

#include "Tonmaschine.h"
#include "Umtastung.h"

namespace {

// More chosen channels than this are not averaged (a fixed array keeps the
// heap away); no interface offers them as one input anyway.
constexpr size_t kHoechstKanaele = 64;

}  // namespace

void Tonmaschine::eingabe(const float* const* kanaele, int64_t kanalzahl, int64_t n, double rate) noexcept {
    if (kanaele == nullptr || kanalzahl < 1 || kanaele[0] == nullptr || n < 0) return;
    const Nullungsschutz nullung;

    std::array<const float*, kHoechstKanaele> gewaehlt{};
    size_t g = 0;
    for (const int64_t k : eingangsKanaele_)
        if (k >= 0 && k < kanalzahl && kanaele[k] != nullptr && g < gewaehlt.size()) gewaehlt[g++] = kanaele[k];
    if (g == 0) gewaehlt[g++] = kanaele[0];
    const std::span<const float* const> kanalListe(gewaehlt.data(), g);

    // The core rate changes only while the input stands, so it is read here without the lock.
    const bool umtasten = std::isfinite(rate) && rate > 0.0 && std::fabs(rate - abtastrate_) > 1.0;
    const auto platz = static_cast<int64_t>(eingangMono_.size());
    int64_t teil = platz;
    if (umtasten) {
        // Pieces small enough that their resampled form fits the scratch.
        const double passt = static_cast<double>(eingangUmgetastet_.size() - 1) * rate / abtastrate_;
        teil = std::max<int64_t>(1, std::min<int64_t>(platz, static_cast<int64_t>(std::min(passt, 1e9))));
    }

    float pegelSumme = 0.0f;
    int64_t ab = 0;
    do {
        const int64_t laenge = std::min(teil, n - ab);
        eingabeStueck(kanalListe, ab, laenge, rate, umtasten, ab + laenge >= n, pegelSumme, n);
        ab += laenge;
    } while (ab < n);
}

void Tonmaschine::eingabeStueck(std::span<const float* const> gewaehlt, int64_t ab, int64_t n, double rate,
                                bool umtasten, bool letztes, float& pegelSumme, int64_t gesamt) noexcept {
    const auto anzahl = static_cast<float>(gewaehlt.size());
    for (int64_t i = 0; i < n; ++i) {
        float summe = 0.0f;
        for (const float* k : gewaehlt) summe += k[ab + i];
        const float m = summe / anzahl;
        eingangMono_[static_cast<size_t>(i)] = m;
        pegelSumme += m * m;
    }
    std::span<const float> block(eingangMono_.data(), static_cast<size_t>(n));
    if (umtasten) {
        const int64_t m = Umtastung::linearIn(block, rate, abtastrate_, eingangUmgetastet_);
        block = std::span<const float>(eingangUmgetastet_.data(), static_cast<size_t>(m));
    }

    if (letztes) {
        // Measured on the mono signal before resampling, over the whole block;
        // this thread alone writes it.
        const float nf = static_cast<float>(std::max<int64_t>(gesamt, 1));
        eingangQuadrat_.store(0.6f * eingangQuadrat_.load(std::memory_order_relaxed) + 0.4f * (pegelSumme / nf),
                              std::memory_order_relaxed);
    }
    // While render blocks come, the block waits in the ring and the render
    // thread records it at its next block start, under the lock it holds
    // anyway: this thread takes no lock, so a render block never waits for
    // it. Otherwise (no blocks, the same thread renders, the ring full) it
    // records here, after what still waits in the ring.
    if (schloss_.uebergabe() && eingangRing_.frei() >= block.size()) {
        eingangRing_.schreibe(block);
    } else {
        const Echtzeitgriff g(schloss_);
        eingangVerbuchen();
        aufnehmen(block);
    }

    if (!hoeren_.load(std::memory_order_acquire)) return;
    // The detector belongs to this thread; its onsets go to the tick through a ring.
    Schnalzerkennung* erkennung = erkennung_.get();
    if (erkennungZuruecksetzen_.exchange(false, std::memory_order_acq_rel)) erkennung->zuruecksetzen();
    const int64_t zaehler = zaehler_.load(std::memory_order_relaxed);
    const std::span<const int64_t> einsaetze = erkennung->verarbeite(block);
    if (einsaetze.empty()) return;
    const int64_t basis = zaehler - erkennung->gesamtVerarbeitet();
    for (const int64_t e : einsaetze) {
        const int64_t t = basis + e;
        einsatzRing_.schreibe(std::span<const int64_t>(&t, 1));  // dropped when full, like a full list before
    }
}

void Tonmaschine::eingangVerbuchen() noexcept {
    for (;;) {
        const size_t n = eingangRing_.lies(eingangAblage_);
        if (n == 0) return;
        aufnehmen(std::span<const float>(eingangAblage_.data(), n));
    }
}

void Tonmaschine::aufnehmen(std::span<const float> block) noexcept {
    Schleifenverbund& v = *verbund_;
    for (int64_t i = 0; i < v.anzahl(); ++i) {
        Schleifenspur& s = v.spur(i);
        if (s.zustand() != Spurzustand::aufnahme && !s.overdub()) continue;
        if (simuliert_[static_cast<size_t>(i)] != 0) continue;
        if (s.aufnehmen(block)) {
            v.aufnahmeBeenden(i);
            fassungen_[static_cast<size_t>(i)] += 1;
        }
        if (s.overdub()) fassungen_[static_cast<size_t>(i)] += 1;
    }
}
