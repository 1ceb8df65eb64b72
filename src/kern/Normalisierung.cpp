/*
 * Measures the peak of a list and scales the list so the peak meets a target, with a cap on the
 * gain.
 */
#include "Normalisierung.h"

#include <algorithm>
#include <cmath>

#include "Zahlen.h"

namespace Normalisierung {

float spitze(std::span<const float> werte) { return Zahl::betragMaximum(werte); }

std::optional<float> faktor(float spitzeWert, float zielWert) {
    if (!(spitzeWert > 0.0001f)) return std::nullopt;
    // Peak 0.5 and target 0.891 give 1.782; peak 0.01 would need 89.1 and gets 20.
    return std::min(zielWert / spitzeWert, hoechsteVerstaerkung);
}

std::optional<float> normalisiere(std::span<float> werte, float zielWert) {
    if (werte.empty()) return std::nullopt;
    auto f = faktor(spitze(werte), zielWert);
    if (!f) return std::nullopt;
    for (float& w : werte) w *= *f;
    return f;
}

float dezibel(float x) { return 20.0f * std::log10(x); }

}  // namespace Normalisierung
