#include "Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// --- DJFilter ---

double DJFilter::grenzfrequenz(double w) {
    if (w < 0) return 20000.0 * std::pow(0.005, -w);
    return 20.0 * std::pow(400.0, w);
}

void DJFilter::wertSetzen(double w) {
    wert_ = std::isnan(w) ? 0.0 : std::clamp(w, -1.0, 1.0);
}

void DJFilter::blockAnfang(int64_t anzahl) {
    const double schritt = std::min(1.0, static_cast<double>(std::max<int64_t>(anzahl, 0)) / (abtastrate_ * 0.03));
    aktuell_ += (wert_ - aktuell_) * schritt;
    if (std::fabs(wert_ - aktuell_) < 0.0001) aktuell_ = wert_;

    if (std::fabs(aktuell_) < totzone) {
        if (!aus_) x1_ = x2_ = y1_ = y2_ = 0.0;
        aus_ = true;
        return;
    }
    aus_ = false;
    const double f = std::min(grenzfrequenz(aktuell_), 0.45 * abtastrate_);
    const double omega = 2.0 * std::numbers::pi * f / abtastrate_;
    const double alpha = std::sin(omega) / 1.8;  // Q 0.9
    const double a0 = 1.0 + alpha;
    const double c = std::cos(omega);
    if (aktuell_ < 0) {
        b0_ = b2_ = (1.0 - c) / 2.0 / a0;
        b1_ = (1.0 - c) / a0;
    } else {
        b0_ = b2_ = (1.0 + c) / 2.0 / a0;
        b1_ = -(1.0 + c) / a0;
    }
    a1_ = -2.0 * c / a0;
    a2_ = (1.0 - alpha) / a0;
}

void DJFilter::zuruecksetzen() {
    x1_ = x2_ = y1_ = y2_ = 0.0;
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
    return "weich";
}

std::optional<Kurve> kurveAus(std::string_view roh) {
    for (Kurve k : alleKurven)
        if (rohwert(k) == roh) return k;
    return std::nullopt;
}

Seiten verstaerkung(double stellung, Kurve kurve) {
    double p = (stellung + 1.0) / 2.0;
    p = std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
    double links = 0.0, rechts = 0.0;
    switch (kurve) {
        case Kurve::weich:
            links = std::cos(p * std::numbers::pi / 2.0);
            rechts = std::sin(p * std::numbers::pi / 2.0);
            break;
        case Kurve::mittel:
            links = std::min(1.0, 2.0 * (1.0 - p));
            rechts = std::min(1.0, 2.0 * p);
            break;
        case Kurve::hart:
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
    return static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * frequenz / abtastrate));
}
}  // namespace

Baender::Baender(double abtastrate)
    : aTief1_(einpol(150.0, abtastrate)), aTief2_(einpol(300.0, abtastrate)), aHoch_(einpol(3000.0, abtastrate)) {}

void Baender::blockEnde(int64_t anzahl) {
    const float n = static_cast<float>(anzahl < 2 ? 1 : anzahl);
    float* stufe[3] = {&pegel_.bass, &pegel_.mitte, &pegel_.hoehe};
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
        spitze_[b] = std::max(x, std::max(spitze_[b] * 0.9944f, 0.0001f));
        float ziel = 0.0f;
        if (x > stille) {
            const float v = std::clamp((x / spitze_[b] - schwelle) / (1.0f - schwelle), 0.0f, 1.0f);
            ziel = v * std::sqrt(v);
        }
        float h = std::max(ziel, hell_[b] * nachgluehen);
        if (h < 0.002f) h = 0.0f;
        hell_[b] = h;
    }
    return hell_;
}
