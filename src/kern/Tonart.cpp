/*
 * Turns a loop of samples into a chroma and, when the evidence suffices, a key name. Up to 48
 * windowed frames, spread over the loop and read circularly, go through the FFT. Bins that stand
 * out as peaks add their energy to one of twelve pitch classes. The scaled chroma is then
 * correlated with the major and minor profile at every tonic, and the best match supplies the
 * name.
 */
#include "Tonart.h"

#include <algorithm>
#include <cmath>

#include "Fft.h"
#include "Zahlen.h"

namespace Tonart {

namespace {

constexpr int64_t kLaenge = 8192;
constexpr int64_t kHaelfte = kLaenge / 2;

constexpr std::array<float, 12> kDur{6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                     2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f};
constexpr std::array<float, 12> kMoll{6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                      2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f};

size_t idx(int64_t i) { return static_cast<size_t>(i); }

// Pearson correlation of the profile turned to tonic t with the chroma.
float korrelation(const std::array<float, 12>& profil, const std::array<float, 12>& chroma, int64_t t) {
    std::array<float, 12> gedreht;
    // With t = 9, class 9 reads profil[0] and class 0 reads profil[3], because -9 modulo 12 is 3.
    for (int64_t i = 0; i < 12; ++i) gedreht[idx(i)] = profil[idx(Zahl::modulo(i - t, int64_t{12}))];
    float mp = 0, mc = 0;
    for (int64_t i = 0; i < 12; ++i) {
        mp += gedreht[idx(i)];
        mc += chroma[idx(i)];
    }
    mp /= 12.0f;
    mc /= 12.0f;
    float zaehler = 0, qp = 0, qc = 0;
    for (int64_t i = 0; i < 12; ++i) {
        const float a = gedreht[idx(i)] - mp, b = chroma[idx(i)] - mc;
        zaehler += a * b;
        qp += a * a;
        qc += b * b;
    }
    // The floor keeps a flat chroma, whose variance is 0, from dividing by zero; it correlates as
    // 0.
    return zaehler / std::max(std::sqrt(qp * qc), 1e-9f);
}

}  // namespace

Schaetzung schaetzen(std::span<const float> werte, double abtastrate) {
    const int64_t n = static_cast<int64_t>(werte.size());
    if (n < 4096 || !(abtastrate > 0) || !std::isfinite(abtastrate)) return {};
    auto fft = Fft::Reell::fuer(kLaenge);
    if (!fft) return {};
    const std::vector<float> fenster = Fft::hannFenster(kLaenge);

    // Bins between 55 Hz and 2 kHz, with their pitch classes.
    struct Bin { int64_t b; int64_t klasse; };
    std::vector<Bin> bins;
    // The peak test reads two bins to either side, so b stays within 2 ... kHaelfte - 3.
    for (int64_t b = 2; b <= kHaelfte - 3; ++b) {
        const double f = static_cast<double>(b) * abtastrate / static_cast<double>(kLaenge);
        if (!(f >= 55 && f <= 2000)) continue;
        // 440 Hz gives note 69, and 69 modulo 12 is 9, the index of "A" in `namen`.
        const int64_t note = Zahl::gerundet(12 * std::log2(f / 440) + 69);
        bins.push_back({b, Zahl::modulo(note, int64_t{12})});
    }

    // At least 1, since n >= 4096, so the hop below never divides by zero; n = 20000 gives 4
    // frames, 5000 samples apart.
    const int64_t rahmenZahl = std::min<int64_t>(48, n / 4096);
    const int64_t hop = n / rahmenZahl;
    std::vector<float> rahmen(idx(kLaenge)), m(idx(kHaelfte));
    std::array<float, 12> chroma{};
    float gesamt = 0, gipfel = 0;
    for (int64_t k = 0; k < rahmenZahl; ++k) {
        int64_t stelle = Zahl::modulo(k * hop, n);
        for (int64_t i = 0; i < kLaenge; ++i) {
            rahmen[idx(i)] = werte[idx(stelle)] * fenster[idx(i)];
            // A loop shorter than a frame repeats within it: 4096 samples are read twice.
            if (++stelle == n) stelle = 0;
        }
        fft->betraege(rahmen, m);
        for (const Bin& x : bins) {
            const size_t b = idx(x.b);
            const float wert = m[b];
            gesamt += wert;
            // A peak tops both neighbours and three times the mean of the bins two away.
            if (wert > m[b - 1] && wert > m[b + 1] && wert > 1.5f * (m[b - 2] + m[b + 2])) {
                chroma[idx(x.klasse)] += wert * wert;
                gipfel += wert;
            }
        }
    }

    float groesste = 0;
    for (float c : chroma)
        if (c > groesste) groesste = c;
    if (!(groesste > 0)) return {};
    for (float& c : chroma) c /= groesste;

    float beste = -1;
    std::optional<std::string> name;
    for (int64_t t = 0; t < 12; ++t) {
        const float dur = korrelation(kDur, chroma, t);
        // Strictly greater, so on a tie the earlier candidate stays.
        if (dur > beste) {
            beste = dur;
            name = std::string(namen[idx(t)]);
        }
        const float moll = korrelation(kMoll, chroma, t);
        if (moll > beste) {
            beste = moll;
            name = std::string(namen[idx(t)]) + "m";
        }
    }
    // Without a clear key the chroma is still returned, only the name is dropped.
    const bool klar = gesamt > 0 && gipfel / gesamt > 0.08f && beste > 0.6f;
    return Schaetzung{std::vector<float>(chroma.begin(), chroma.end()), klar ? name : std::nullopt};
}

}  // namespace Tonart
