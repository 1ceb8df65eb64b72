/*
 * Computes a knob-swept low-pass/high-pass biquad, the two gains of a crossfade, three band levels
 * of a signal and three afterglowing brightnesses derived from such levels. For the filter,
 * blockAnfang has to run before a block's samples, because it alone sets the bypass flag and the
 * coefficients that gruppeVerarbeiten reads. The band splitter works the other way round:
 * verarbeiteBlock sums squares, then blockEnde turns the sums into levels and clears them. The
 * brightness step takes levels as plain values and shares no state with the splitter.
 */
#include "Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// --- DJFilter ---

double DJFilter::grenzfrequenz(double w) {
    // Both halves are exponential, so equal knob travel gives equal frequency ratios: -0.5 yields
    // about 1414 Hz, +0.5 yields 400 Hz.
    if (w < 0) return 20000.0 * std::pow(0.005, -w);
    return 20.0 * std::pow(400.0, w);
}

void DJFilter::wertSetzen(double w) {
    // NaN is caught first because clamp would pass it through.
    wert_ = std::isnan(w) ? 0.0 : std::clamp(w, -1.0, 1.0);
}

void DJFilter::blockAnfang(int64_t anzahl) {
    // The share of the remaining distance grows with block length: 480 samples at 48 kHz give 480
    // / 1440, a third. From 1440 samples on, the knob jumps straight to its target.
    const double schritt = std::min(1.0, static_cast<double>(std::max<int64_t>(anzahl, 0)) / (abtastrate_ * 0.03));
    aktuell_ += (wert_ - aktuell_) * schritt;
    // The approach shrinks geometrically, so the last remainder is snapped away.
    if (std::fabs(wert_ - aktuell_) < 0.0001) aktuell_ = wert_;

    // The test uses the moving knob, not its target, so the filter keeps sounding until the glide
    // reaches the dead zone. History is cleared only on entry, so that a later start does not ring
    // with old samples.
    if (std::fabs(aktuell_) < totzone) {
        if (!aus_) z_.x1 = z_.x2 = z_.y1 = z_.y2 = 0.0;
        aus_ = true;
        return;
    }
    aus_ = false;
    // Keeps the cutoff below half the sample rate: at 44.1 kHz the 20 kHz end is held at 19845 Hz.
    const double f = std::min(grenzfrequenz(aktuell_), 0.45 * abtastrate_);
    const double omega = 2.0 * std::numbers::pi * f / abtastrate_;
    const double alpha = std::sin(omega) / 1.8;  // Q 0.9
    const double a0 = 1.0 + alpha;
    const double c = std::cos(omega);
    if (aktuell_ < 0) {
        // Low-pass: numerator and denominator both sum to 2(1 - c) / a0, so a constant signal
        // passes at gain 1.
        z_.b0 = z_.b2 = (1.0 - c) / 2.0 / a0;
        z_.b1 = (1.0 - c) / a0;
    } else {
        // High-pass: the three numerator coefficients sum to 0, which removes a constant offset
        // completely.
        z_.b0 = z_.b2 = (1.0 + c) / 2.0 / a0;
        z_.b1 = -(1.0 + c) / a0;
    }
    z_.a1 = -2.0 * c / a0;
    z_.a2 = (1.0 - alpha) / a0;
}

namespace {

using Paar = double __attribute__((vector_size(16)));
using PaarBits = int64_t __attribute__((vector_size(16)));

// `P` pairs of filters over their samples; lane k of pair p is filter
// 2p + k. Every lane does the operations of `DJFilter::verarbeite` in the
// same order; a finite y passes the mask unchanged, anything else becomes 0.
template <int P>
void paareLaufen(DJFilter::Zustand* const* z, float* const* w, int64_t anzahl) {
    // Work happens on local copies that are written back only at the end, so the same state must
    // not appear twice in z.
    Paar b0[P], b1[P], b2[P], a1[P], a2[P], x1[P], x2[P], y1[P], y2[P];
    for (int p = 0; p < P; ++p) {
        const DJFilter::Zustand& u = *z[2 * p];
        const DJFilter::Zustand& v = *z[2 * p + 1];
        b0[p] = Paar{u.b0, v.b0};
        b1[p] = Paar{u.b1, v.b1};
        b2[p] = Paar{u.b2, v.b2};
        a1[p] = Paar{u.a1, v.a1};
        a2[p] = Paar{u.a2, v.a2};
        x1[p] = Paar{u.x1, v.x1};
        x2[p] = Paar{u.x2, v.x2};
        y1[p] = Paar{u.y1, v.y1};
        y2[p] = Paar{u.y2, v.y2};
    }
    for (int64_t q = 0; q < anzahl; ++q) {
        for (int p = 0; p < P; ++p) {
            float* const u = w[2 * p];
            float* const v = w[2 * p + 1];
            const Paar x = Paar{static_cast<double>(u[q]), static_cast<double>(v[q])};
            Paar y = b0[p] * x + b1[p] * x1[p] + b2[p] * x2[p] - a1[p] * y1[p] - a2[p] * y2[p];
            x2[p] = x1[p];
            x1[p] = x;
            y2[p] = y1[p];
            // y - y is 0 for a finite lane and NaN for infinity or NaN, so the comparison yields
            // all ones or all zeros per lane. This relies on IEEE arithmetic; finite-only math
            // options would break it.
            const PaarBits endlich = (y - y) == Paar{0.0, 0.0};
            y = reinterpret_cast<Paar>(reinterpret_cast<PaarBits>(y) & endlich);
            y1[p] = y;
            u[q] = static_cast<float>(y[0]);
            v[q] = static_cast<float>(y[1]);
        }
    }
    // Only the history goes back; the coefficients were just read.
    for (int p = 0; p < P; ++p) {
        for (int k = 0; k < 2; ++k) {
            DJFilter::Zustand& u = *z[2 * p + k];
            u.x1 = x1[p][k];
            u.x2 = x2[p][k];
            u.y1 = y1[p][k];
            u.y2 = y2[p][k];
        }
    }
}

}  // namespace

// Gathers the active filters into groups of up to eight and runs each group as pairs. Ten active
// filters give one run of eight and one of two.
void DJFilter::gruppeVerarbeiten(DJFilter* filter, float* const* werte, int64_t zahl, int64_t anzahl) {
    constexpr int kPaare = 4;
    constexpr int64_t kStueck = 256;
    // A lone filter gets a silent partner with zero coefficients that reads
    // and writes zeros of its own.
    Zustand still{};
    float stille[kStueck];
    Zustand* z[2 * kPaare];
    float* w[2 * kPaare];
    const auto laufen = [&](int n) {
        const auto stueckweise = [&](auto&& lauf) {
            if (n % 2 == 0) {
                lauf(anzahl);
                return;
            }
            // The partner's zeros cover at most kStueck samples at a time.
            float* eigene[2 * kPaare];
            // The start pointers are kept apart because w is moved forward for each piece; 600
            // samples run as 256, 256 and 88.
            for (int i = 0; i < n; ++i) eigene[i] = w[i];
            z[n] = &still;
            for (int64_t ab = 0; ab < anzahl; ab += kStueck) {
                const int64_t m = std::min(kStueck, anzahl - ab);
                for (int i = 0; i < n; ++i) w[i] = eigene[i] + ab;
                std::fill(stille, stille + m, 0.0f);
                w[n] = stille;
                lauf(m);
            }
        };
        // Rounds up to whole pairs: five filters need three, the sixth lane being the silent
        // partner.
        switch ((n + 1) / 2) {
            case 1: stueckweise([&](int64_t m) { paareLaufen<1>(z, w, m); }); break;
            case 2: stueckweise([&](int64_t m) { paareLaufen<2>(z, w, m); }); break;
            case 3: stueckweise([&](int64_t m) { paareLaufen<3>(z, w, m); }); break;
            default: stueckweise([&](int64_t m) { paareLaufen<4>(z, w, m); }); break;
        }
    };
    int n = 0;
    for (int64_t i = 0; i < zahl; ++i) {
        // A bypassed filter leaves its samples and its state alone.
        if (filter[i].aus_) continue;
        z[n] = &filter[i].z_;
        w[n] = werte[i];
        if (++n == 2 * kPaare) {
            laufen(n);
            n = 0;
        }
    }
    if (n > 0) laufen(n);
}

void DJFilter::zuruecksetzen() {
    z_.x1 = z_.x2 = z_.y1 = z_.y2 = 0.0;
    // With no distance left, the next blockAnfang computes the target's coefficients without a
    // glide.
    aktuell_ = wert_;
}

// --- Crossfader ---

namespace Crossfader {

std::string_view rohwert(Kurve k) {
    switch (k) {
        case Kurve::weich: return "weich";
        case Kurve::mittel: return "mittel";
        case Kurve::hart: return "hart";
    }
    // Reached only by a value outside the enumeration.
    return "weich";
}

std::optional<Kurve> kurveAus(std::string_view roh) {
    for (Kurve k : kAlleKurven)
        if (rohwert(k) == roh) return k;
    return std::nullopt;
}

Seiten verstaerkung(double stellung, Kurve kurve) {
    double p = (stellung + 1.0) / 2.0;
    p = std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
    double links = 0.0, rechts = 0.0;
    switch (kurve) {
        case Kurve::weich:
            // The squares of both gains sum to 1, so the centre gives about 0.707 on each side.
            links = std::cos(p * std::numbers::pi / 2.0);
            rechts = std::sin(p * std::numbers::pi / 2.0);
            break;
        case Kurve::mittel:
            // Both sides are full at the centre; at position 0.5, p is 0.75 and the left gain is
            // 0.5.
            links = std::min(1.0, 2.0 * (1.0 - p));
            rechts = std::min(1.0, 2.0 * p);
            break;
        case Kurve::hart:
            // Each fade takes 4 % of the travel at its own end: at position -0.96, p is 0.02 and
            // the right gain is 0.5.
            links = std::clamp((1.0 - p) / 0.04, 0.0, 1.0);
            rechts = std::clamp(p / 0.04, 0.0, 1.0);
            break;
    }
    return {static_cast<float>(links), static_cast<float>(rechts)};
}

}  // namespace Crossfader

// --- Baender ---

namespace {
float einpol(double frequenz, double abtastrate) {
    // For example, 150 Hz at 48 kHz gives about 0.0194.
    return static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * frequenz / abtastrate));
}
}  // namespace

Baender::Baender(double abtastrate)
    : aTief1_(einpol(150.0, abtastrate)), aTief2_(einpol(300.0, abtastrate)), aHoch_(einpol(3000.0, abtastrate)) {}

void Baender::verarbeiteBlock(const float* x, int64_t anzahl) {
    float t1 = t1_, t2 = t2_, m = m_, h = h_;
    float q0 = q_[0], q1 = q_[1], q2 = q_[2];
    const float a1 = aTief1_, a2 = aTief2_, ah = aHoch_;
    for (int64_t k = 0; k < anzahl; ++k) {
        const float v = x[k];
        t1 += (v - t1) * a1;
        // The second pole reads the t1 just updated; this order must match the per-sample
        // verarbeite.
        t2 += (t1 - t2) * a1;
        m += (v - m) * a2;
        h += (v - h) * ah;
        q0 += t2 * t2;
        q1 += (h - m) * (h - m);
        q2 += (v - h) * (v - h);
    }
    t1_ = t1;
    t2_ = t2;
    m_ = m;
    h_ = h;
    q_ = {q0, q1, q2};
}

void Baender::blockEnde(int64_t anzahl) {
    // Guards the division against an empty block.
    const float n = static_cast<float>(anzahl < 2 ? 1 : anzahl);
    float* stufe[3] = {&pegel_.bass, &pegel_.mitte, &pegel_.hoehe};
    // Smooths power, not amplitude: from level 0, a mean square of 0.25 gives 0.316, then 0.4,
    // approaching 0.5.
    for (int b = 0; b < 3; ++b) {
        *stufe[b] = std::sqrt(0.6f * *stufe[b] * *stufe[b] + 0.4f * q_[b] / n);
        q_[b] = 0.0f;
    }
    // A level can overflow while the states are still finite; it resets too.
    if (!std::isfinite(t1_) || !std::isfinite(t2_) || !std::isfinite(m_) || !std::isfinite(h_) ||
        !std::isfinite(pegel_.bass) || !std::isfinite(pegel_.mitte) || !std::isfinite(pegel_.hoehe)) {
        pegel_ = Bandpegel{};
        t1_ = t2_ = m_ = h_ = 0.0f;
    }
}

// --- LichtorgelHelligkeit ---

std::array<float, 3> LichtorgelHelligkeit::schritt(const Bandpegel& pegel) {
    const float werte[3] = {pegel.bass, pegel.mitte, pegel.hoehe};
    for (int b = 0; b < 3; ++b) {
        // A non-finite level would stick in the peak and the lamp; it counts as silence.
        const float x = std::isfinite(werte[b]) ? werte[b] : 0.0f;
        // The peak rises at once and loses 0.56 % per step; its floor keeps the division below
        // from hitting zero.
        spitze_[b] = std::max(x, std::max(spitze_[b] * 0.9944f, 0.0001f));
        float ziel = 0.0f;
        if (x > stille) {
            // At 72.5 % of the peak v is 0.5, and the power of 1.5 lowers the target to about
            // 0.354.
            const float v = std::clamp((x / spitze_[b] - schwelle) / (1.0f - schwelle), 0.0f, 1.0f);
            ziel = v * std::sqrt(v);
        }
        // Brightness rises at once but falls by the factor. At 0.72, a full lamp without new input
        // reaches exactly 0 after 19 steps.
        float h = std::max(ziel, hell_[b] * nachgluehen);
        if (h < 0.002f) h = 0.0f;
        hell_[b] = h;
    }
    return hell_;
}
