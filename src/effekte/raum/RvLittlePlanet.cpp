/*
 * Builds the one record for planet or tunnel: radius, rotation, mode and seam, the last two as
 * positions in their option lists. The bass scales the radius, and unless "Still" is chosen, time
 * turns the picture and lets the radius breathe.
 */
#include "RvLittlePlanet.h"

#include <cmath>

#include "raum_shader.h"

const Shadertext& RvLittlePlanet::shader() const {
    static const Shadertext t{&shader::raum::rvPlanet};
    return t;
}

const EffektOptionen& RvLittlePlanet::optionsliste() const {
    static const EffektOptionen o{{"Modus", {"Planet", "Tunnel"}},
                                  {"Naht", {"Gespiegelt", "Direkt"}},
                                  {"Drehung", {"Langsam", "Still", "Schnell"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

std::vector<Vier> RvLittlePlanet::parameter(float t, float g, float, float) const {
    constexpr float kTempo[] = {0.012f, 0.0f, 0.04f};  // revolutions per second
    const size_t drehung = stelle("Drehung");
    const bool still = drehung == 1;
    // Full bass lifts 0.3 to 0.336; breathing then adds or takes up to 4 percent.
    const float radius = still ? 0.3f * (1.0f + 0.12f * g)
                               : (1.0f + 0.12f * g) * 0.3f * (1.0f + 0.04f * std::sin(0.3f * t));
    // Keeps the fraction of a revolution: 0.04 per second at t = 30 gives 1.2, hence 0.2.
    const float drehen = std::fmod(kTempo[drehung] * t, 1.0f);
    return {Vier{radius, drehen, static_cast<float>(stelle("Modus")), static_cast<float>(stelle("Naht"))}};
}
