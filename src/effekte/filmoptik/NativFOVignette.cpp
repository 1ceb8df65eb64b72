/*
 * Maps a lens and an aperture to two uniform records, one for geometry and one for tone, and draws
 * the input once through fo_vignette. Option positions index the tables directly. kreisSchnitt is
 * plain geometry and touches no state.
 */
#include "NativFOVignette.h"

#include <algorithm>
#include <cmath>

#include "filmoptik_shader.h"

namespace {

// "Normal", "Weitwinkel", "Petzval", "Lomo".
constexpr float kTangens[4] = {0.432f, 0.9f, 0.2541176f, 0.288f};
constexpr float kFassung[4] = {0.6f, 0.75f, 1.15f, 1.35f};
// "f/1.4", "f/2.8", "f/8".
constexpr float kPupille[3] = {1.0f, 0.5f, 0.175f};

}  // namespace

const Shadertext& NativFOVignette::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_vignette};
    return t;
}

EffektOptionen NativFOVignette::optionen() const {
    return {{"linse", {"Normal", "Weitwinkel", "Petzval", "Lomo"}}, {"blende", {"f/1.4", "f/2.8", "f/8"}}};
}

std::vector<Vier> NativFOVignette::parameter(int linse, int blende) {
    float pupille = kPupille[blende];
    // Lomo never closes below 0.85: f/8 would give 0.175 but is raised, while f/1.4 stays at 1.0.
    if (linse == 3) pupille = std::max(pupille, 0.85f);
    Vier ton{0.0f, 1.0f, 0.0f, 0.0f};
    // Among the three apertures just f/1.4 exceeds 0.9, so Petzval has its full first tone value
    // there and half of it otherwise.
    if (linse == 2) ton = {pupille > 0.9f ? 1.0f : 0.5f, 1.0f, 0.0f, 0.0f};
    if (linse == 3) ton = {0.5f, 1.35f, 0.45f, 0.0f};
    return {{kTangens[linse], pupille, kFassung[linse], 0.0f}, ton};
}

double NativFOVignette::kreisSchnitt(double r1, double r2, double d) {
    if (d >= r1 + r2) return 0.0;
    // One circle lies inside the other, so the smaller area is the answer. This also catches d =
    // 0, which would divide by zero below.
    if (d <= std::abs(r1 - r2)) {
        const double r = std::min(r1, r2);
        return M_PI * r * r;
    }
    // Cosine of half the angle the overlap cuts from the first circle. Rounding near a touching
    // position can leave [-1, 1], where acos returns NaN, hence the clamp.
    const double a1 = std::clamp((d * d + r1 * r1 - r2 * r2) / (2.0 * d * r1), -1.0, 1.0);
    const double a2 = std::clamp((d * d + r2 * r2 - r1 * r1) / (2.0 * d * r2), -1.0, 1.0);
    const double k = (-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2);
    // Two sectors minus the kite they count twice. For r1 = r2 = 1 and d = 1, k is 3 and the area
    // is 2.094 - 0.866 = 1.228.
    return r1 * r1 * std::acos(a1) + r2 * r2 * std::acos(a2) - 0.5 * std::sqrt(std::max(k, 0.0));
}

void NativFOVignette::rendern(EffektSchritt& s) {
    foZeichnen(s, par_, "fo_vignette", nullptr, {&s.eingang}, parameter(stufe("linse"), stufe("blende")));
    ++tick_;
}
