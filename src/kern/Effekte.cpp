/*
 * Implements two send effects, an echo and a reverb, that work on ring buffers and blend their
 * output with the dry input by a share. Each has a per-sample form, which defines the arithmetic,
 * and a block form, which does the same work in place in pieces short enough that no piece reads a
 * cell it has written. Both forms advance the same ring positions and filter states, so calls to
 * them can be mixed. The factories fix the ring lengths through the sample rate, and the small
 * functions at the top map the effect kinds to text and index.
 */
#include "Effekte.h"

#include <algorithm>
#include <cmath>

#include "Zahlen.h"

std::string_view rohwert(EffektArt art) { return art == EffektArt::delay ? "delay" : "hall"; }

std::string_view titel(EffektArt art) { return art == EffektArt::delay ? "Delay" : "Hall"; }

int64_t index(EffektArt art) { return art == EffektArt::delay ? 0 : 1; }

// The match is exact and case-sensitive; unknown text gives nullopt rather than a default effect.
std::optional<EffektArt> effektArtAus(std::string_view roh) {
    for (EffektArt a : kAlleEffektArten)
        if (rohwert(a) == roh) return a;
    return std::nullopt;
}

std::unique_ptr<Effekt> VerzoegerungFabrik::erzeuge(double abtastrate) const {
    // The ring holds two seconds: at 48000 Hz that is 96000 cells, so the longest delay is 95999
    // samples.
    return std::make_unique<Verzoegerung>(abtastrate, 2.0);
}

std::unique_ptr<Effekt> HallFabrik::erzeuge(double abtastrate) const {
    return std::make_unique<Hall>(abtastrate, 0.84f, 0.2f);
}

// --- Verzoegerung ---

Verzoegerung::Verzoegerung(double abtastrate, double maxSekunden) : abtastrate_(abtastrate) {
    // Two samples at least, so that a delay of 1 ... ring - 1 always exists.
    puffer_.assign(static_cast<size_t>(std::max<int64_t>(2, Zahl::abgeschnitten(maxSekunden * abtastrate))), 0.0f);
    // Must follow the sizing of the ring, because the delay is limited by the ring length.
    sekundenSetzen(standardSekunden);
}

void Verzoegerung::sekundenSetzen(double sekunden) {
    const double proben = sekunden * abtastrate_;
    // Without this exit the min and max below would turn NaN into a delay of one sample.
    if (std::isnan(proben)) return;  // no usable tempo: keep the delay
    // Held in the double domain first, so no value can overflow the conversion.
    const double grenze = static_cast<double>(ringLaenge() - 1);
    // Zero and negative times end at 1, an infinite one at the longest delay. A delay of 0 or of
    // the full ring would make the read and write positions coincide.
    const double gehalten = std::max(1.0, std::min(std::trunc(proben), grenze));
    verzoegerung_ = static_cast<int64_t>(gehalten);
}

void Verzoegerung::tempoSetzen(std::optional<double> bpm) {
    // The delay is one beat: 120 bpm gives 0.5 s, which is 24000 samples at 48000 Hz. Slow tempos
    // whose beat exceeds the ring are held at its longest delay.
    sekundenSetzen(bpm ? 60.0 / *bpm : standardSekunden);
}

inline float Verzoegerung::schritt(float x, float anteil) {
    const int64_t laenge = ringLaenge();
    int64_t lesen = schreib_ - verzoegerung_;
    // One addition is enough, as the delay is less than the ring length. With length 8, write
    // position 2 and delay 5, -3 becomes 5.
    if (lesen < 0) lesen += laenge;
    const float d = puffer_[static_cast<size_t>(lesen)];
    // The delayed sample goes back in scaled by the feedback, so an input returns after one delay
    // at full level and then weaker or stronger by that factor on each further round.
    puffer_[static_cast<size_t>(schreib_)] = rueckkopplung_ * d + x;
    if (++schreib_ == laenge) schreib_ = 0;
    return d * anteil + x * (1.0f - anteil);
}

float Verzoegerung::verarbeite(float x, float anteil) { return schritt(x, anteil); }

// Also at a share of 0 the ring keeps filling, so raising the share later
// brings in what was played before.
void Verzoegerung::verarbeiteBlock(float* werte, int64_t anzahl, float anteil) {
    // `schritt` in pieces that neither wrap a ring index nor read a cell
    // written inside the same piece, so each piece is one plain loop.
    float* ring = puffer_.data();
    const int64_t laenge = ringLaenge();
    const int64_t verzoegerung = verzoegerung_;
    const float rueck = rueckkopplung_;
    int64_t schreib = schreib_;
    int64_t k = 0;
    while (k < anzahl) {
        int64_t lesen = schreib - verzoegerung;
        if (lesen < 0) lesen += laenge;
        // The limits are the samples left, the delay, and the cells before the write and read
        // positions wrap. With length 8, delay 3, write position 6 and 5 samples, the first piece
        // reads from 3 and takes 2; the second writes from 0, reads from 5 and takes 3. The delay
        // is at least 1, so each piece makes progress.
        const int64_t n =
            std::min({anzahl - k, verzoegerung, laenge - schreib, laenge - lesen});
        float* x = werte + k;
        const float* d = ring + lesen;
        float* w = ring + schreib;
        for (int64_t j = 0; j < n; ++j) {
            // Input and output share the array, so the dry sample is saved before its place is
            // overwritten.
            const float xj = x[j];
            const float dj = d[j];
            w[j] = rueck * dj + xj;
            x[j] = dj * anteil + xj * (1.0f - anteil);
        }
        schreib += n;
        if (schreib == laenge) schreib = 0;
        k += n;
    }
    schreib_ = schreib;
}

// Silences the echo but keeps the delay time and feedback.
void Verzoegerung::zuruecksetzen() {
    std::fill(puffer_.begin(), puffer_.end(), 0.0f);
    schreib_ = 0;
}

// --- Hall ---

Hall::Hall(double abtastrate, float raum, float daempfung) {
    // Freeverb's tunings are in samples at 44.1 kHz.
    const double skala = abtastrate / 44100.0;
    // Scaling keeps the ring times the same at other rates: 1116 samples become 2232 at 88200 Hz.
    // The minimum of one cell keeps the ring indices valid at very low rates.
    const auto laenge = [skala](double proben) {
        return static_cast<size_t>(std::max<int64_t>(1, Zahl::abgeschnitten(proben * skala)));
    };
    const double kammProben[4] = {1116, 1188, 1277, 1356};
    const double allpassProben[2] = {556, 441};
    for (size_t i = 0; i < kaemme_.size(); ++i) {
        kaemme_[i].puffer.assign(laenge(kammProben[i]), 0.0f);
        kaemme_[i].rueck = raum;
        kaemme_[i].daempfung = daempfung;
    }
    for (size_t i = 0; i < allpaesse_.size(); ++i) allpaesse_[i].puffer.assign(laenge(allpassProben[i]), 0.0f);
}

// Four combs run in parallel on the same input, their average then passes through two all-passes
// in a row.
inline float Hall::schritt(float x, float anteil) {
    float summe = 0.0f;
    for (Kamm& k : kaemme_) {
        float& zelle = k.puffer[static_cast<size_t>(k.idx)];
        const float y = zelle;
        // The low-pass sits inside the feedback path, so a sound loses more treble with each round
        // through the comb. The comb's output is the unfiltered old cell.
        k.filter = k.daempfung * k.filter + (1.0f - k.daempfung) * y;
        zelle = k.filter * k.rueck + x;
        if (++k.idx == static_cast<int64_t>(k.puffer.size())) k.idx = 0;
        summe += y;
    }
    float v = summe * 0.25f;
    for (Allpass& a : allpaesse_) {
        float& zelle = a.puffer[static_cast<size_t>(a.idx)];
        const float b = zelle;
        // The cell needs the incoming v, so it is written before v becomes the output. An impulse
        // of 1 into an empty ring leaves at once as -1 and returns as +1 after one ring length.
        zelle = a.g * b + v;
        if (++a.idx == static_cast<int64_t>(a.puffer.size())) a.idx = 0;
        v = b - v;
    }
    return v * anteil + x * (1.0f - anteil);
}

float Hall::verarbeite(float x, float anteil) { return schritt(x, anteil); }

namespace {

// `n` ring samples from `idx` on (wrapping) into `aus`, and back.
inline void ausRing(const float* ring, int64_t laenge, int64_t idx, int64_t n, float* aus) {
    // With length 10, position 8 and 5 samples, 2 come from the end and 3 from the start. The
    // piece must not be longer than the ring, since only one wrap is handled.
    const int64_t erst = std::min(n, laenge - idx);
    std::copy(ring + idx, ring + idx + erst, aus);
    std::copy(ring, ring + (n - erst), aus + erst);
}
inline void inRing(float* ring, int64_t laenge, int64_t idx, int64_t n, const float* ein) {
    const int64_t erst = std::min(n, laenge - idx);
    std::copy(ein, ein + erst, ring + idx);
    std::copy(ein + erst, ein + n, ring);
}
inline int64_t ringWeiter(int64_t idx, int64_t n, int64_t laenge) {
    idx += n;
    // A single subtraction suffices because n is at most the ring length.
    return idx >= laenge ? idx - laenge : idx;
}

}  // namespace

void Hall::verarbeiteBlock(float* werte, int64_t anzahl, float anteil) {
    // `schritt` over pieces no longer than the shortest ring: inside a piece
    // no cell is read after it was written, so each ring is read for the
    // piece, worked on and written back, and every sample still gets the
    // operations of `schritt` in the same order.
    constexpr int64_t kStueck = 256;
    // Capped at 256 by the local arrays and lowered to the shortest ring at small sample rates.
    // Rings have at least one cell, so the loop below advances.
    int64_t kurz = kStueck;
    for (const Kamm& k : kaemme_) kurz = std::min(kurz, static_cast<int64_t>(k.puffer.size()));
    for (const Allpass& a : allpaesse_) kurz = std::min(kurz, static_cast<int64_t>(a.puffer.size()));
    float y[4][kStueck];
    float v[kStueck];
    float b[kStueck];
    for (int64_t ab = 0; ab < anzahl; ab += kurz) {
        const int64_t n = std::min(kurz, anzahl - ab);
        float* x = werte + ab;
        for (size_t c = 0; c < 4; ++c) {
            Kamm& k = kaemme_[c];
            ausRing(k.puffer.data(), static_cast<int64_t>(k.puffer.size()), k.idx, n, y[c]);
        }
        // The sum has to be taken now, since the next loop replaces the comb outputs in y with the
        // new cell values. It adds in comb order because float rounding depends on the order.
        for (int64_t q = 0; q < n; ++q) {
            float summe = 0.0f;
            summe += y[0][q];
            summe += y[1][q];
            summe += y[2][q];
            summe += y[3][q];
            v[q] = summe * 0.25f;
        }
        // The low-pass states, four chains side by side; each cell takes its new value.
        {
            float f0 = kaemme_[0].filter, f1 = kaemme_[1].filter, f2 = kaemme_[2].filter, f3 = kaemme_[3].filter;
            const float d0 = kaemme_[0].daempfung, d1 = kaemme_[1].daempfung, d2 = kaemme_[2].daempfung,
                        d3 = kaemme_[3].daempfung;
            const float r0 = kaemme_[0].rueck, r1 = kaemme_[1].rueck, r2 = kaemme_[2].rueck, r3 = kaemme_[3].rueck;
            for (int64_t q = 0; q < n; ++q) {
                const float xq = x[q];
                f0 = d0 * f0 + (1.0f - d0) * y[0][q];
                f1 = d1 * f1 + (1.0f - d1) * y[1][q];
                f2 = d2 * f2 + (1.0f - d2) * y[2][q];
                f3 = d3 * f3 + (1.0f - d3) * y[3][q];
                y[0][q] = f0 * r0 + xq;
                y[1][q] = f1 * r1 + xq;
                y[2][q] = f2 * r2 + xq;
                y[3][q] = f3 * r3 + xq;
            }
            // The filter states go back to the combs so that the next piece, or a per-sample call,
            // continues without a jump.
            kaemme_[0].filter = f0;
            kaemme_[1].filter = f1;
            kaemme_[2].filter = f2;
            kaemme_[3].filter = f3;
        }
        for (size_t c = 0; c < 4; ++c) {
            Kamm& k = kaemme_[c];
            const auto l = static_cast<int64_t>(k.puffer.size());
            // Written at the position the piece was read from; only then does the index move on.
            inRing(k.puffer.data(), l, k.idx, n, y[c]);
            k.idx = ringWeiter(k.idx, n, l);
        }
        // The first all-pass finishes the whole piece before the second starts, which works
        // because the second depends only on the first one's output.
        for (Allpass& a : allpaesse_) {
            const auto l = static_cast<int64_t>(a.puffer.size());
            ausRing(a.puffer.data(), l, a.idx, n, b);
            const float g = a.g;
            for (int64_t q = 0; q < n; ++q) {
                const float bq = b[q];
                b[q] = g * bq + v[q];
                v[q] = bq - v[q];
            }
            inRing(a.puffer.data(), l, a.idx, n, b);
            a.idx = ringWeiter(a.idx, n, l);
        }
        // Up to here x still holds the dry input, which the combs and this mix both need.
        for (int64_t q = 0; q < n; ++q) x[q] = v[q] * anteil + x[q] * (1.0f - anteil);
    }
}

void Hall::zuruecksetzen() {
    for (Kamm& k : kaemme_) {
        std::fill(k.puffer.begin(), k.puffer.end(), 0.0f);
        k.idx = 0;
        // The filter state must be cleared as well, or its remainder would feed back into the
        // emptied ring.
        k.filter = 0.0f;
    }
    for (Allpass& a : allpaesse_) {
        std::fill(a.puffer.begin(), a.puffer.end(), 0.0f);
        a.idx = 0;
    }
}

std::array<int64_t, 4> Hall::kammLaengen() const {
    std::array<int64_t, 4> l{};
    for (size_t i = 0; i < 4; ++i) l[i] = static_cast<int64_t>(kaemme_[i].puffer.size());
    return l;
}

std::array<int64_t, 2> Hall::allpassLaengen() const {
    return {static_cast<int64_t>(allpaesse_[0].puffer.size()), static_cast<int64_t>(allpaesse_[1].puffer.size())};
}
