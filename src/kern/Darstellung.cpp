#include "Darstellung.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "Fft.h"
#include "Zahlen.h"

namespace {

size_t idx(int64_t i) { return static_cast<size_t>(i); }

// Segment i of S over n samples: [a, b), at least one sample each, also when
// there are fewer samples than segments.
struct Bereich { int64_t a, b; };

Bereich bereich(int64_t i, int64_t segmente, int64_t n) {
    const double schritt = static_cast<double>(n) / static_cast<double>(segmente);
    // Rounding could put a at n for a huge segment count; keep one sample.
    const int64_t a = std::min(n - 1, Zahl::abgeschnitten(static_cast<double>(i) * schritt));
    const int64_t b = std::max(a + 1, std::min(n, Zahl::abgeschnitten(static_cast<double>(i + 1) * schritt)));
    return {a, b};
}

bool brauchbareRate(double abtastrate) { return abtastrate > 0 && std::isfinite(abtastrate); }

}  // namespace

float Ringdaten::wert(int64_t segment, int64_t band) const {
    const int64_t i = segment * baender + band;
    if (segment < 0 || band < 0 || band >= baender || i < 0 || i >= static_cast<int64_t>(werte.size()))
        Zahl::abbruch("Ringdaten ausserhalb der Daten gelesen");
    return werte[idx(i)];
}

Ringdaten Wellenformring::berechne(std::span<const float> werte, double, int64_t segmente) const {
    const int64_t n = static_cast<int64_t>(werte.size());
    if (n == 0 || segmente <= 0) return Ringdaten::leer;
    Ringdaten d{segmente, 1, std::vector<float>(idx(segmente)), ""};
    for (int64_t i = 0; i < segmente; ++i) {
        const auto [a, b] = bereich(i, segmente, n);
        d.werte[idx(i)] = std::min(Zahl::betragMaximum(werte.subspan(idx(a), idx(b - a))), 1.0f);
    }
    return d;
}

namespace {

// One step of the one-pole low-pass y = k y + (1 - k) x.
inline float tiefpass(float& y, float k, float rest, float x) { return y = k * y + rest * x; }

// Adds one sample's energies to a segment's sums.
inline void energien(float x, float t, float m, float& eTief, float& eMitte, float& eHoch) {
    eTief += t * t;
    eMitte += (m - t) * (m - t);
    eHoch += (x - m) * (x - m);
}

}  // namespace

Ringdaten Farbwellenring::berechne(std::span<const float> werte, double abtastrate, int64_t segmente) const {
    const int64_t n = static_cast<int64_t>(werte.size());
    if (n == 0 || segmente <= 0 || !brauchbareRate(abtastrate)) return Ringdaten::leer;
    const float kT = static_cast<float>(std::exp(-2 * std::numbers::pi * 200 / abtastrate));
    const float kM = static_cast<float>(std::exp(-2 * std::numbers::pi * 2500 / abtastrate));
    const float rT = 1.0f - kT, rM = 1.0f - kM;

    // Each cut-off runs two low-passes in a row (low, up-to-mid), each settled
    // by a silent round over its own input as if the loop had already played
    // once. The four chains run side by side in three passes (settle the
    // first stage; run it while settling the second; run both for the
    // output) instead of one after another; the arithmetic of each chain is
    // unchanged. The output is consumed as it is made where the segments
    // follow each other, so no copy of the loop is built.
    float t1 = 0, m1 = 0, t2 = 0, m2 = 0;
    for (float x : werte) {
        tiefpass(t1, kT, rT, x);
        tiefpass(m1, kM, rM, x);
    }
    const float t1Start = t1, m1Start = m1;
    for (float x : werte) {
        tiefpass(t2, kT, rT, tiefpass(t1, kT, rT, x));
        tiefpass(m2, kM, rM, tiefpass(m1, kM, rM, x));
    }
    t1 = t1Start;
    m1 = m1Start;

    std::vector<Bereich> bereiche(idx(segmente));
    bool folgend = true;
    for (int64_t i = 0; i < segmente; ++i) {
        bereiche[idx(i)] = bereich(i, segmente, n);
        if (i > 0 && bereiche[idx(i)].a < bereiche[idx(i - 1)].b) folgend = false;
    }

    Ringdaten d{segmente, 4, std::vector<float>(idx(segmente * 4)), name()};
    const auto eintragen = [&](int64_t i, float eTief, float eMitte, float eHoch) {
        const auto [a, b] = bereiche[idx(i)];
        eHoch *= 4.0f;
        const float gesamt = std::max(eTief + eMitte + eHoch, 1e-12f);
        float* w = d.werte.data() + i * 4;
        w[0] = std::min(Zahl::betragMaximum(werte.subspan(idx(a), idx(b - a))), 1.0f);
        w[1] = eTief / gesamt;
        w[2] = eMitte / gesamt;
        w[3] = eHoch / gesamt;
    };

    if (folgend) {
        int64_t j = 0;
        for (int64_t i = 0; i < segmente; ++i) {
            const auto [a, b] = bereiche[idx(i)];
            for (; j < a; ++j) {
                tiefpass(t2, kT, rT, tiefpass(t1, kT, rT, werte[idx(j)]));
                tiefpass(m2, kM, rM, tiefpass(m1, kM, rM, werte[idx(j)]));
            }
            float eTief = 0, eMitte = 0, eHoch = 0;
            for (; j < b; ++j) {
                const float x = werte[idx(j)];
                const float t = tiefpass(t2, kT, rT, tiefpass(t1, kT, rT, x));
                const float m = tiefpass(m2, kM, rM, tiefpass(m1, kM, rM, x));
                energien(x, t, m, eTief, eMitte, eHoch);
            }
            eintragen(i, eTief, eMitte, eHoch);
        }
        return d;
    }

    // Fewer samples than segments: the ranges overlap, so keep the outputs.
    std::vector<float> tief(idx(n)), mitte(idx(n));
    for (int64_t j = 0; j < n; ++j) {
        tief[idx(j)] = tiefpass(t2, kT, rT, tiefpass(t1, kT, rT, werte[idx(j)]));
        mitte[idx(j)] = tiefpass(m2, kM, rM, tiefpass(m1, kM, rM, werte[idx(j)]));
    }
    for (int64_t i = 0; i < segmente; ++i) {
        const auto [a, b] = bereiche[idx(i)];
        float eTief = 0, eMitte = 0, eHoch = 0;
        for (int64_t j = a; j < b; ++j) energien(werte[idx(j)], tief[idx(j)], mitte[idx(j)], eTief, eMitte, eHoch);
        eintragen(i, eTief, eMitte, eHoch);
    }
    return d;
}

Ringdaten Spektralring::berechne(std::span<const float> werte, double abtastrate, int64_t segmente) const {
    const int64_t n = static_cast<int64_t>(werte.size());
    if (n < 2 || segmente <= 0 || baender <= 0 || !brauchbareRate(abtastrate) || !(tiefsteFrequenz > 0) ||
        !(hoechsteFrequenz > 0) || !std::isfinite(tiefsteFrequenz) || !std::isfinite(hoechsteFrequenz))
        return Ringdaten::leer;
    auto fft = Fft::Reell::fuer(fftLaenge);
    if (!fft) return Ringdaten::leer;
    const int64_t lang = fftLaenge;
    const int64_t h = lang / 2;
    const std::vector<float> fenster = Fft::hannFenster(lang);

    std::vector<int64_t> kanten(idx(baender + 1));
    const double binBreite = abtastrate / static_cast<double>(lang);
    for (int64_t i = 0; i <= baender; ++i) {
        const double f = tiefsteFrequenz * std::pow(hoechsteFrequenz / tiefsteFrequenz,
                                                    static_cast<double>(i) / static_cast<double>(baender));
        const double bin = std::min(f / binBreite, static_cast<double>(h - 1));
        kanten[idx(i)] = std::max<int64_t>(1, bin >= 0 ? Zahl::abgeschnitten(bin) : 0);
    }

    std::vector<float> rahmen(idx(lang)), betraege(idx(h));
    Ringdaten d{segmente, baender, std::vector<float>(idx(segmente * baender)), ""};
    const float laengeF = static_cast<float>(lang);
    for (int64_t j = 0; j < segmente; ++j) {
        const int64_t mitte = Zahl::abgerundet((static_cast<double>(j) + 0.5) * static_cast<double>(n) /
                                               static_cast<double>(segmente));
        int64_t stelle = Zahl::modulo(mitte - h, n);
        for (int64_t i = 0; i < lang; ++i) {
            rahmen[idx(i)] = werte[idx(stelle)] * fenster[idx(i)];
            if (++stelle == n) stelle = 0;
        }
        fft->betraege(rahmen, betraege);
        for (int64_t k = 0; k < baender; ++k) {
            const int64_t lo = kanten[idx(k)];
            const int64_t hi = std::max(lo + 1, kanten[idx(k + 1)]);
            float summe = 0;
            for (int64_t b = lo; b < hi; ++b) summe += betraege[idx(b)];
            const float mittel = summe / static_cast<float>(hi - lo) / laengeF;
            const float pegel = 20.0f * std::log10(std::max(mittel, 1e-9f));
            const float wert = (pegel + dynamikDB) / dynamikDB;
            // Written so that NaN (a zero range) lands on 0.
            d.werte[idx(j * baender + k)] = wert > 0.0f ? (wert < 1.0f ? wert : 1.0f) : 0.0f;
        }
    }
    return d;
}
