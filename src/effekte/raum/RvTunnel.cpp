/*
 * Packs shape, light, distance flown and bass into two records. Shape and light travel as list
 * positions turned into floats, so the order of their values is an agreement with the kernel and
 * cannot be changed on one side alone.
 */
#include "RvTunnel.h"

#include <cmath>

#include "raum_shader.h"

const Shadertext& RvTunnel::shader() const {
    static const Shadertext t{&shader::raum::rvTunnel};
    return t;
}

const EffektOptionen& RvTunnel::optionsliste() const {
    static const EffektOptionen o{{"Form", {"Rund", "Viereckig", "Sechseckig"}},
                                  {"Tempo", {"Mittel", "Langsam", "Schnell"}},
                                  {"Licht", {"Zeitreise", "Klar", "Dunkel"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

std::vector<Vier> RvTunnel::parameter(float t, float g, float, float) const {
    constexpr float kTempo[] = {1.3f, 0.5f, 3.2f};
    // Small whole numbers are exact as floats, so the comparison with 0.0 below holds precisely
    // for "Zeitreise".
    const float licht = static_cast<float>(stelle("Licht"));
    const bool zeitreise = licht == 0.0f;
    // Twist and colour fan belong to the time-travel light only.
    const float drall = zeitreise ? 0.025f * std::sin(0.23f * t) : 0.0f;
    const float faecher = zeitreise ? 0.012f : 0.0f;
    // Full bass lowers 0.3 to 0.264; the distance is speed times time, 13 after ten seconds at
    // 1.3.
    return {Vier{static_cast<float>(stelle("Form")), 0.3f * (1.0f - 0.12f * g), kTempo[stelle("Tempo")] * t, drall},
            Vier{licht, g, t, faecher}};
}
