/*
 * Finds where new sounds begin in a circular loop. Samples become one energy per 32-sample frame,
 * energies become logarithmic jumps over earlier frames, and the strongest jumps are kept at a
 * least distance from each other. Around each kept frame the samples themselves are then searched
 * for the start of the sound. The first difference can run through the same chain as a second
 * view, and the larger jump of the two counts.
 */
#include "Schlaganalyse.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "SchlaganalyseIntern.h"
#include "Zahlen.h"

namespace Schlaganalyse {

namespace {

constexpr int64_t kHop = 32;
constexpr int64_t kFenster = 128;

// Energy of every frame (window 128, hop 32, circular) of the signal or of
// its first difference. Each frame still sums its 128 squares in order;
// frames are summed side by side so the adds do not wait on each other, and
// the squares of one block at a time go through a small buffer instead of a
// copy of the whole loop.
std::vector<float> energien(std::span<const float> x, bool hochpass, int64_t n) {
    const int64_t anzahl = static_cast<int64_t>(x.size());
    constexpr int64_t kBlock = 64;
    constexpr int64_t kProben = kBlock * kHop + kFenster - kHop;
    float q[kProben];
    float summe[kBlock];
    std::vector<float> e(static_cast<size_t>(n));
    for (int64_t i0 = 0; i0 < n; i0 += kBlock) {
        const int64_t b = std::min(kBlock, n - i0);
        const int64_t start = i0 * kHop;
        const int64_t proben = b * kHop + kFenster - kHop;
        // The direct path needs start >= 1 because the first difference reads p[-1]. Block 0
        // therefore takes the modulo path, as does a block whose last window would run past the
        // loop end.
        if (start >= 1 && start + proben <= anzahl) {
            const float* p = x.data() + start;
            if (hochpass)
                for (int64_t k = 0; k < proben; ++k) {
                    const float y = p[k] - p[k - 1];
                    q[k] = y * y;
                }
            else
                for (int64_t k = 0; k < proben; ++k) q[k] = p[k] * p[k];
        } else {
            for (int64_t k = 0; k < proben; ++k) {
                const int64_t j = Zahl::modulo(start + k, anzahl);
                const float y = hochpass ? x[static_cast<size_t>(j)] - x[static_cast<size_t>(Zahl::modulo(j - 1, anzahl))]
                                         : x[static_cast<size_t>(j)];
                q[k] = y * y;
            }
        }
        std::fill(summe, summe + b, 0.0f);
        for (int64_t k = 0; k < kFenster; ++k)
            for (int64_t r = 0; r < b; ++r) summe[r] += q[r * kHop + k];
        for (int64_t r = 0; r < b; ++r) e[static_cast<size_t>(i0 + r)] = summe[r] / 128.0f;
    }
    return e;
}

// Whole-number conversion of a derived count: NaN counts as 0, and the
// result is held in lo ... hi.
int64_t gekappt(double x, int64_t lo, int64_t hi) {
    // Both comparisons are negated so that NaN, which fails every comparison, already leaves here
    // with lo instead of reaching the conversion.
    if (!(x > static_cast<double>(lo))) return lo;
    if (!(x < static_cast<double>(hi))) return hi;
    return Zahl::abgeschnitten(x);
}

}  // namespace

namespace intern {

std::vector<float> spruenge(std::span<const float> x, bool hochpass, float bodenDB, bool hoechstwert,
                            double abtastrate) {
    const int64_t n = static_cast<int64_t>(x.size()) / kHop;
    std::vector<float> d(static_cast<size_t>(n), 0.0f);
    if (n == 0) return d;
    const std::vector<float> e = energien(x, hochpass, n);
    const float m = Zahl::maximum(e);
    if (!(m > 0.0f)) return d;
    const float boden = std::pow(10.0f, bodenDB / 10.0f) * m;

    // Reference frames j = 4 ... c-1 back; more than a full round adds nothing.
    int64_t c = 0;
    if (hoechstwert) {
        const int64_t w = gekappt(0.02 * abtastrate, 0, (n + 8) * kHop);
        // Frame i - 4 is the nearest earlier one whose 128 samples do not overlap those of frame
        // i. At 44100 Hz, 20 ms is 882 samples or 27 whole hops, so c = 31 and j runs from 4 to
        // 30.
        c = w < kHop ? 5 : w / kHop + 4;
    }

    for (int64_t i = 0; i < n; ++i) {
        const float ei = e[static_cast<size_t>(i)];
        if (!(ei > boden)) continue;
        float r;
        if (hoechstwert) {
            r = 0.0f;
            for (int64_t j = 4; j < c; ++j) {
                const float v = e[static_cast<size_t>(Zahl::modulo(i - j, n))];
                if (v > r) r = v;
            }
        } else {
            float s = 0.0f;
            for (int64_t j = 1; j <= 8; ++j) s += e[static_cast<size_t>(Zahl::modulo(i - j, n))];
            r = s / 8.0f;
        }
        // The tiny addend keeps the logarithm finite when the reference frames are silent. Falling
        // energy counts as 0, so a positive value means a rise.
        const float sprung = std::log(ei + 1e-12f) - std::log(r + 1e-12f);
        d[static_cast<size_t>(i)] = sprung > 0.0f ? sprung : 0.0f;
    }
    return d;
}

}  // namespace intern

Feinheit Feinheit::autoslice(double empfindlichkeit) {
    // At 0 this asks for a 10 dB jump, a -30 dB floor and 45 ms distance; at 0.5 for 5.5 dB, -40
    // dB and 35 ms; at 1 for 1 dB, -50 dB and 25 ms.
    const double e = empfindlichkeit > 0.0 ? std::min(empfindlichkeit, 1.0) : 0.0;
    const float a = static_cast<float>(e);
    return Feinheit{10.0f - 9.0f * a, -30.0f - 20.0f * a, 0.045 - 0.02 * static_cast<double>(a), true, true};
}

std::vector<Einsatz> einsaetze(std::span<const float> x, double abtastrate, const Feinheit& feinheit) {
    const int64_t anzahl = static_cast<int64_t>(x.size());
    if (anzahl < 512) return {};
    std::vector<float> d = intern::spruenge(x, false, feinheit.bodenDB, feinheit.hoechstwertBezug, abtastrate);
    const int64_t n = static_cast<int64_t>(d.size());

    std::vector<bool> hoch;
    if (feinheit.hoehen) {
        const std::vector<float> d2 = intern::spruenge(x, true, feinheit.bodenDB, feinheit.hoechstwertBezug, abtastrate);
        hoch.assign(static_cast<size_t>(n), false);
        for (int64_t i = 0; i < n; ++i) {
            if (d2[static_cast<size_t>(i)] > d[static_cast<size_t>(i)]) {
                // hoch remembers which signal supplied the larger jump, since the fine search
                // below has to read that same signal.
                d[static_cast<size_t>(i)] = d2[static_cast<size_t>(i)];
                hoch[static_cast<size_t>(i)] = true;
            }
        }
    } else if (std::none_of(d.begin(), d.end(), [](float s) { return s > 0.0f; })) {
        return {};
    }

    // The jumps are natural logarithms, so the dB value is converted to match: 6 dB becomes 0.6 *
    // ln 10 = 1.38, an energy ratio of about 4.
    const float schwelle = feinheit.sprungDB / 10.0f * std::log(10.0f);
    const int64_t abstandProben = gekappt(feinheit.abstand * abtastrate, 0, (n + 1) * kHop);
    const int64_t v = abstandProben < kHop ? 1 : abstandProben / kHop;

    // Candidates: at or above the threshold and not beaten within v frames.
    // Once the window reaches round the loop, it is every frame.
    std::vector<int64_t> kandidaten;
    const bool ganzeRunde = 2 * v >= n - 1;
    const float hoechster = Zahl::maximum(d);
    for (int64_t b = 0; b < n; ++b) {
        const float db = d[static_cast<size_t>(b)];
        if (!(db >= schwelle)) continue;
        bool gipfel = true;
        if (ganzeRunde) {
            gipfel = !(hoechster > db);
        } else {
            for (int64_t k = 1; k <= v && gipfel; ++k) {
                if (d[static_cast<size_t>(Zahl::modulo(b + k, n))] > db || d[static_cast<size_t>(Zahl::modulo(b - k, n))] > db)
                    gipfel = false;
            }
        }
        if (gipfel) kandidaten.push_back(b);
    }
    // Strongest first, because the suppression is greedy: a weaker frame must find the stronger
    // ones already marked. Equal neighbours all pass the test above; the stable sort lets the
    // earliest in the loop win.
    std::stable_sort(kandidaten.begin(), kandidaten.end(), [&](int64_t a, int64_t b) {
        return d[static_cast<size_t>(a)] > d[static_cast<size_t>(b)];
    });

    // Suppression: an accepted frame closer than v frames (circularly) wins.
    std::vector<bool> belegt(static_cast<size_t>(n), false);
    std::vector<int64_t> angenommen;
    // With v - 1 frames to either side covering the whole loop, any accepted frame blocks all
    // others, so one onset remains.
    const bool allesNah = 2 * (v - 1) >= n - 1;
    for (int64_t c : kandidaten) {
        bool frei = true;
        if (allesNah) {
            frei = angenommen.empty();
        } else {
            for (int64_t k = 1; k < v && frei; ++k)
                frei = !belegt[static_cast<size_t>(Zahl::modulo(c + k, n))] && !belegt[static_cast<size_t>(Zahl::modulo(c - k, n))];
        }
        if (!frei) continue;
        belegt[static_cast<size_t>(c)] = true;
        angenommen.push_back(c);
    }

    std::vector<Einsatz> ergebnis;
    ergebnis.reserve(angenommen.size());
    for (int64_t rahmen : angenommen) {
        // A high frame reads the first difference h[j] = x[j] - x[j - 1] (circular).
        const bool differenz = feinheit.hoehen && hoch[static_cast<size_t>(rahmen)];
        const auto quelle = [&](int64_t j) {
            const int64_t k = Zahl::modulo(j, anzahl);
            const float v = x[static_cast<size_t>(k)];
            return std::fabs(differenz ? v - x[static_cast<size_t>(k == 0 ? anzahl - 1 : k - 1)] : v);
        };
        const int64_t s0 = kHop * rahmen;
        float p = 0.0f;
        for (int64_t j = s0 - 128; j <= s0 + 255; ++j) {
            const float a = quelle(j);
            if (a > p) p = a;
        }
        if (!(p > 0.0f)) continue;
        const float grenze = 0.3f * p;
        // The onset is the first sample to reach 30 % of the peak: with p = 0.8, the first one at
        // 0.24 or more. The scan covers the whole peak range and starts 32 samples earlier, so it
        // finds a match.
        for (int64_t j = s0 - 160; j <= s0 + 255; ++j) {
            if (quelle(j) >= grenze) {
                ergebnis.push_back(Einsatz{Zahl::modulo(j, anzahl), p});
                break;
            }
        }
    }
    // Frames were accepted in order of strength, and a start found before sample 0 wraps to the
    // loop end, so the order by position is made here.
    std::stable_sort(ergebnis.begin(), ergebnis.end(),
                     [](const Einsatz& a, const Einsatz& b) { return a.position < b.position; });
    return ergebnis;
}

}  // namespace Schlaganalyse
