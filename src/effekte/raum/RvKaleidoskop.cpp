/*
 * Turns the options, time and bass follower into segment count, rotation, zoom and drift for the
 * kernel. Rotation and drift depend on time, the zoom on the bass, so "Still" does not stop the
 * zoom.
 */
#include "RvKaleidoskop.h"

#include <cmath>

#include "raum_shader.h"

const Shadertext& RvKaleidoskop::shader() const {
    static const Shadertext t{&shader::raum::rvKaleido};
    return t;
}

const EffektOptionen& RvKaleidoskop::optionsliste() const {
    static const EffektOptionen o{{"Segmente", {"8", "6", "12", "4", "3", "16"}},
                                  {"Drehung", {"Langsam", "Still", "Schnell"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

std::vector<Vier> RvKaleidoskop::parameter(float t, float g, float, float) const {
    constexpr float kTempo[] = {0.07f, 0.0f, 0.3f};
    const size_t drehung = stelle("Drehung");
    const float n = zahl("Segmente", 8.0f);
    const float s = kTempo[drehung];
    const float w = drehung == 1 ? 0.0f : 1.0f;  // "Still" also stops the drift
    // The zoom value falls from 0.78 to about 0.64 at g = 1.
    return {Vier{n, s * t, 0.78f * (1.0f - 0.18f * g), 0.0f},
            Vier{w * 0.14f * std::sin(0.11f * t), w * 0.09f * std::sin(0.17f * t + 1.0f), 0.0f, 0.0f}};
}
