#include "RvFischauge.h"

#include <algorithm>
#include <cmath>

#include "raum_shader.h"

const Shadertext& RvFischauge::shader() const {
    static const Shadertext t{&shader::raum::rvFisch};
    return t;
}

const EffektOptionen& RvFischauge::optionsliste() const {
    static const EffektOptionen o{{"Projektion", {"Äquidistant", "Stereografisch", "Flächentreu", "Orthografisch"}},
                                  {"Bildkreis", {"Kreis", "Füllend"}},
                                  {"Stärke", {"Mittel", "Stark", "Leicht"}},
                                  {"Bewegung", {"Atmen", "Still"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

std::vector<Vier> RvFischauge::parameter(float t, float g, float breite, float hoehe) const {
    constexpr float kWinkel[] = {125.0f, 150.0f, 95.0f};  // field of view in degrees
    const size_t art = stelle("Projektion");
    const bool kreis = stelle("Bildkreis") == 0;
    const bool atmen = stelle("Bewegung") == 0;

    float m = kWinkel[stelle("Stärke")];
    if (atmen) m *= 1.0f + 0.05f * std::sin(0.45f * t);
    const float fov = std::min(14.0f * g + m, 170.0f);
    // The input as a pinhole picture whose half width spans half the field of view.
    const float halbeBreite = 0.5f * breite / hoehe;
    const float fs = halbeBreite / std::tan(fov * 3.1415925f / 360.0f);
    // The projection's radius for the angle a (focal length 1).
    const auto radius = [art](float a) {
        switch (art) {
            case 1: return 2.0f * std::tan(a / 2.0f);
            case 2: return 2.0f * std::sin(a / 2.0f);
            case 3: return std::sin(a);
            default: return a;
        }
    };
    float A;
    float fo;
    if (kreis) {
        A = std::atan(0.5f / fs);  // the input's top edge fills a circle of radius 0.49
        fo = 0.49f / radius(A);
    } else {
        const float v = std::sqrt(halbeBreite * halbeBreite + 0.25f);  // corners reach the corners
        A = std::atan(v / fs);
        fo = v / radius(A);
    }
    return {Vier{static_cast<float>(art), fo, fs, kreis ? 1.0f : 0.0f}, Vier{0.49f, 0.12f, A, 0.0f}};
}
