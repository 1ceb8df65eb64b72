/*
 * Computes one record: a signed twist followed by three constants chosen by "Art". The direction
 * sets the sign, while strength, bass and two slow sine waves scale the amount.
 */
#include "RvWirbel.h"

#include <cmath>

#include "raum_shader.h"

const Shadertext& RvWirbel::shader() const {
    static const Shadertext t{&shader::raum::rvWirbel};
    return t;
}

const EffektOptionen& RvWirbel::optionsliste() const {
    static const EffektOptionen o{{"Art", {"Wirbel", "Strudel"}},
                                  {"Richtung", {"Links", "Rechts"}},
                                  {"Stärke", {"Mittel", "Stark", "Leicht"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

std::vector<Vier> RvWirbel::parameter(float t, float g, float, float) const {
    constexpr float kStaerke[] = {1.0f, 1.6f, 0.55f};
    const bool strudel = stelle("Art") == 1;
    const float richtung = stelle("Richtung") == 1 ? -1.0f : 1.0f;
    const float k = strudel ? 7.5f : 3.6f;
    // The sine part stays between 0.48 and 1.08, so the twist varies but does not reverse. At 0.78
    // with no bass and "Mittel", its size is 2.808 for "Wirbel" and 5.85 for "Strudel".
    const float phi = (1.0f + 0.35f * g) *
                      (0.78f + 0.22f * std::sin(0.35f * t) + 0.08f * std::sin(0.13f * t + 2.0f)) * richtung *
                      kStaerke[stelle("Stärke")] * k;
    return {strudel ? Vier{phi, 0.85f, 0.55f, 0.45f} : Vier{phi, 0.46f, 1.0f, 0.0f}};
}
