/*
 * Turns the chosen lens and strength into two uniform records and draws the input once through
 * fo_linse. rendern passes option positions to parameter, which uses them directly as table
 * indices, so the option lists and the tables must keep the same order.
 */
#include "NativFOLinsenfehler.h"

#include <algorithm>

#include "filmoptik_shader.h"

namespace {

struct Objektiv {
    float k1, k2, farbe, abfall, randUnschaerfe, schleier;
};

// "Billig", "Vintage", "Weitwinkel", "Tele".
constexpr Objektiv kObjektiv[4] = {
    {-0.10f, 0.02f, 0.0045f, 0.55f, 0.008f, 0.25f},
    {-0.05f, 0.0f, 0.003f, 0.40f, 0.006f, 0.60f},
    {-0.24f, 0.05f, 0.0035f, 0.75f, 0.004f, 0.10f},
    {0.09f, 0.0f, 0.002f, 0.20f, 0.002f, 0.10f},
};
// "Mittel", "Leicht", "Stark".
constexpr float kNativFOLinsenfehlerStaerke[3] = {1.0f, 0.5f, 1.7f};

}  // namespace

const Shadertext& NativFOLinsenfehler::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_linse};
    return t;
}

EffektOptionen NativFOLinsenfehler::optionen() const {
    return {{"objektiv", {"Billig", "Vintage", "Weitwinkel", "Tele"}}, {"stärke", {"Mittel", "Leicht", "Stark"}}};
}

std::vector<Vier> NativFOLinsenfehler::parameter(int objektiv, int staerke) {
    const Objektiv& o = kObjektiv[objektiv];
    const float f = kNativFOLinsenfehlerStaerke[staerke];
    // At radius 1 the distortion and colour factors multiply; their product, if above 1, is undone
    // by the zoom. Tele at Mittel gives 1.09 * 1.002 = 1.092, so zoom is about 0.916. Billig gives
    // 0.92 * 1.0045, below 1, and the floor keeps zoom at 1.
    const float zoom = 1.0f / std::max((1.0f + o.k1 * f + o.k2 * f) * (1.0f + o.farbe * f), 1.0f);
    // Only the veil needs a cap: Vintage at Stark gives 0.60 * 1.7 = 1.02, held at 1.
    return {{o.k1 * f, o.k2 * f, o.farbe * f, zoom}, {o.abfall * f, o.randUnschaerfe * f, std::min(o.schleier * f, 1.0f), 0.0f}};
}

void NativFOLinsenfehler::rendern(EffektSchritt& s) {
    foZeichnen(s, par_, "fo_linse", nullptr, {&s.eingang}, parameter(stufe("objektiv"), stufe("stärke")));
    ++tick_;
}
