/*
 * Computes the sphere's centre, radius, rotation and optical constants for the kernel. Motion
 * comes from time and the bass changes the radius, so "Still" zeroes the offset and rotation but
 * leaves the growth with the bass.
 */
#include "RvGlaskugel.h"

#include <cmath>

#include "raum_shader.h"

const Shadertext& RvGlaskugel::shader() const {
    static const Shadertext t{&shader::raum::rvKugel};
    return t;
}

const EffektOptionen& RvGlaskugel::optionsliste() const {
    static const EffektOptionen o{{"Größe", {"Mittel", "Groß", "Klein"}},
                                  {"Hintergrund", {"Unscharf", "Scharf", "Dunkel"}},
                                  {"Bewegung", {"Schwebend", "Still"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

std::vector<Vier> RvGlaskugel::parameter(float t, float g, float, float) const {
    constexpr float kRadius[] = {0.32f, 0.42f, 0.22f};  // picture heights
    const bool schwebend = stelle("Bewegung") == 0;
    // The unequal sine rates keep the path from being a straight line; the centre stays within
    // 0.16 sideways and 0.035 vertically.
    const float x = schwebend ? 0.16f * std::sin(0.19f * t) : 0.0f;
    const float y = schwebend ? 0.035f * std::sin(0.53f * t) : 0.0f;
    // Full bass adds 5 percent, so the middle size goes from 0.32 to 0.336.
    const float R = kRadius[stelle("Größe")] * (1.0f + 0.05f * g);
    const float drehen = schwebend ? 0.12f * t : 0.0f;
    // Refractive index 1.5, picture plane 3.2 radii behind, dispersion 0.012.
    return {Vier{x, y, R, 1.5f}, Vier{static_cast<float>(stelle("Hintergrund")), drehen, 3.2f, 0.012f}};
}
