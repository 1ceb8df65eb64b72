#include "Effekte.h"

#include <algorithm>
#include <cmath>

#include "Zahlen.h"

std::string_view rohwert(EffektArt art) { return art == EffektArt::delay ? "delay" : "hall"; }

std::string_view titel(EffektArt art) { return art == EffektArt::delay ? "Delay" : "Hall"; }

int64_t index(EffektArt art) { return art == EffektArt::delay ? 0 : 1; }

std::optional<EffektArt> effektArtAus(std::string_view roh) {
    for (EffektArt a : alleEffektArten)
        if (rohwert(a) == roh) return a;
    return std::nullopt;
}

std::unique_ptr<Effekt> VerzoegerungFabrik::erzeuge(double abtastrate) const {
    return std::make_unique<Verzoegerung>(abtastrate, 2.0);
}

std::unique_ptr<Effekt> HallFabrik::erzeuge(double abtastrate) const {
    return std::make_unique<Hall>(abtastrate, 0.84f, 0.2f);
}

// --- Verzoegerung ---

Verzoegerung::Verzoegerung(double abtastrate, double maxSekunden) : abtastrate_(abtastrate) {
    // Two samples at least, so that a delay of 1 ... ring - 1 always exists.
    puffer_.assign(static_cast<size_t>(std::max<int64_t>(2, Zahl::abgeschnitten(maxSekunden * abtastrate))), 0.0f);
    sekundenSetzen(standardSekunden);
}

void Verzoegerung::sekundenSetzen(double sekunden) {
    const double proben = sekunden * abtastrate_;
    if (std::isnan(proben)) return;  // no usable tempo: keep the delay
    // Held in the double domain first, so no value can overflow the conversion.
    const double grenze = static_cast<double>(ringLaenge() - 1);
    const double gehalten = std::max(1.0, std::min(std::trunc(proben), grenze));
    verzoegerung_ = static_cast<int64_t>(gehalten);
}

void Verzoegerung::tempoSetzen(std::optional<double> bpm) {
    sekundenSetzen(bpm ? 60.0 / *bpm : standardSekunden);
}

inline float Verzoegerung::schritt(float x, float anteil) {
    const int64_t laenge = ringLaenge();
    int64_t lesen = schreib_ - verzoegerung_;
    if (lesen < 0) lesen += laenge;
    const float d = puffer_[static_cast<size_t>(lesen)];
    puffer_[static_cast<size_t>(schreib_)] = rueckkopplung_ * d + x;
    if (++schreib_ == laenge) schreib_ = 0;
    return d * anteil + x * (1.0f - anteil);
}

float Verzoegerung::verarbeite(float x, float anteil) { return schritt(x, anteil); }

// Also at a share of 0 the ring keeps filling, so raising the share later
// brings in what was played before.
void Verzoegerung::verarbeiteBlock(float* werte, int64_t anzahl, float anteil) {
    // `schritt` with the ring's state in locals for the block.
    float* ring = puffer_.data();
    const int64_t laenge = ringLaenge();
    const int64_t verzoegerung = verzoegerung_;
    const float rueck = rueckkopplung_;
    int64_t schreib = schreib_;
    for (int64_t k = 0; k < anzahl; ++k) {
        const float x = werte[k];
        int64_t lesen = schreib - verzoegerung;
        if (lesen < 0) lesen += laenge;
        const float d = ring[lesen];
        ring[schreib] = rueck * d + x;
        if (++schreib == laenge) schreib = 0;
        werte[k] = d * anteil + x * (1.0f - anteil);
    }
    schreib_ = schreib;
}

void Verzoegerung::zuruecksetzen() {
    std::fill(puffer_.begin(), puffer_.end(), 0.0f);
    schreib_ = 0;
}

// --- Hall ---

Hall::Hall(double abtastrate, float raum, float daempfung) {
    // Freeverb's tunings are in samples at 44.1 kHz.
    const double skala = abtastrate / 44100.0;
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

inline float Hall::schritt(float x, float anteil) {
    float summe = 0.0f;
    for (Kamm& k : kaemme_) {
        float& zelle = k.puffer[static_cast<size_t>(k.idx)];
        const float y = zelle;
        k.filter = k.daempfung * k.filter + (1.0f - k.daempfung) * y;
        zelle = k.filter * k.rueck + x;
        if (++k.idx == static_cast<int64_t>(k.puffer.size())) k.idx = 0;
        summe += y;
    }
    float v = summe * 0.25f;
    for (Allpass& a : allpaesse_) {
        float& zelle = a.puffer[static_cast<size_t>(a.idx)];
        const float b = zelle;
        zelle = a.g * b + v;
        if (++a.idx == static_cast<int64_t>(a.puffer.size())) a.idx = 0;
        v = b - v;
    }
    return v * anteil + x * (1.0f - anteil);
}

float Hall::verarbeite(float x, float anteil) { return schritt(x, anteil); }

void Hall::verarbeiteBlock(float* werte, int64_t anzahl, float anteil) {
    // `schritt` with every ring's state in locals for the block.
    float* kr[4];
    int64_t kl[4], ki[4];
    float kf[4], kru[4], kd[4];
    for (size_t c = 0; c < 4; ++c) {
        kr[c] = kaemme_[c].puffer.data();
        kl[c] = static_cast<int64_t>(kaemme_[c].puffer.size());
        ki[c] = kaemme_[c].idx;
        kf[c] = kaemme_[c].filter;
        kru[c] = kaemme_[c].rueck;
        kd[c] = kaemme_[c].daempfung;
    }
    float* ar[2];
    int64_t al[2], ai[2];
    float ag[2];
    for (size_t a = 0; a < 2; ++a) {
        ar[a] = allpaesse_[a].puffer.data();
        al[a] = static_cast<int64_t>(allpaesse_[a].puffer.size());
        ai[a] = allpaesse_[a].idx;
        ag[a] = allpaesse_[a].g;
    }
    for (int64_t k = 0; k < anzahl; ++k) {
        const float x = werte[k];
        float summe = 0.0f;
        for (size_t c = 0; c < 4; ++c) {
            float& zelle = kr[c][ki[c]];
            const float y = zelle;
            kf[c] = kd[c] * kf[c] + (1.0f - kd[c]) * y;
            zelle = kf[c] * kru[c] + x;
            if (++ki[c] == kl[c]) ki[c] = 0;
            summe += y;
        }
        float v = summe * 0.25f;
        for (size_t a = 0; a < 2; ++a) {
            float& zelle = ar[a][ai[a]];
            const float b = zelle;
            zelle = ag[a] * b + v;
            if (++ai[a] == al[a]) ai[a] = 0;
            v = b - v;
        }
        werte[k] = v * anteil + x * (1.0f - anteil);
    }
    for (size_t c = 0; c < 4; ++c) {
        kaemme_[c].idx = ki[c];
        kaemme_[c].filter = kf[c];
    }
    for (size_t a = 0; a < 2; ++a) allpaesse_[a].idx = ai[a];
}

void Hall::zuruecksetzen() {
    for (Kamm& k : kaemme_) {
        std::fill(k.puffer.begin(), k.puffer.end(), 0.0f);
        k.idx = 0;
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
