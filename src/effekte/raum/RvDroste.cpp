/*
 * Supplies the options, kernel and per-frame records for the endless zoom, while the base class
 * draws. Time enters as a wrapped zoom phase and a wrapped angle, so both stay small however long
 * the effect runs.
 */
#include "RvDroste.h"

#include <cmath>

#include "raum_shader.h"

const Shadertext& RvDroste::shader() const {
    static const Shadertext t{&shader::raum::rvDroste};
    return t;
}

const EffektOptionen& RvDroste::optionsliste() const {
    static const EffektOptionen o{{"Faktor", {"4", "2", "8"}},
                                  {"Arme", {"1", "2", "3"}},
                                  {"Tempo", {"Langsam", "Mittel", "Still"}},
                                  {"Rahmen", {"Fein", "Ohne"}}};
    return o;
}

std::vector<Vier> RvDroste::parameter(float t, float, float, float) const {
    constexpr float kTempo[] = {0.05f, 0.12f, 0.0f};  // zoom cycles per second
    const size_t tempo = stelle("Tempo");
    const float faktor = zahl("Faktor", 4.0f);
    // The kernel gets the factor as a natural logarithm; 1.3862944 is ln 4, the default factor's
    // value, used where log has no finite result.
    const float lnS = faktor > 0.0f ? std::log(faktor) : 1.3862944f;
    // Whole cycles drop out: at 0.05 cycles per second, t = 30 gives 1.5 and leaves a phase of
    // 0.5.
    const float zoom = std::fmod(kTempo[tempo] * t, 1.0f);
    const float drehen = tempo == 2 ? 0.0f : std::fmod(0.03f * t, 6.283185f);
    return {Vier{lnS, zahl("Arme", 1.0f), zoom, drehen}, Vier{stelle("Rahmen") == 0 ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f}};
}
