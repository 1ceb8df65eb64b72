/*
 * Hands the kernel one record per frame: mirror count, wave strength, time and bass. The last two
 * go through unscaled, so the movement is worked out in the kernel.
 */
#include "RvSpiegelkabinett.h"

#include "raum_shader.h"

const Shadertext& RvSpiegelkabinett::shader() const {
    static const Shadertext t{&shader::raum::rvSpiegel};
    return t;
}

const EffektOptionen& RvSpiegelkabinett::optionsliste() const {
    static const EffektOptionen o{{"Spiegel", {"3", "1", "5"}},
                                  {"Welle", {"Mittel", "Stark", "Sanft"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

std::vector<Vier> RvSpiegelkabinett::parameter(float t, float g, float, float) const {
    // Ordered like "Welle": "Stark" doubles the wave, "Sanft" halves it.
    constexpr float kWelle[] = {1.0f, 2.0f, 0.5f};
    return {Vier{zahl("Spiegel", 3.0f), kWelle[stelle("Welle")], t, g}};
}
