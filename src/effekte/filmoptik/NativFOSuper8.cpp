/*
 * Renders a film look whose picture and random events step at a chosen film rate. For each output
 * frame, halt_ supplies the held source picture, foHalation derives a halo from it, and fo_film
 * combines both using weave, print curve and scratch values computed here. filmbild_ counts the
 * pictures taken and tq is the effect time quantised to the same rate; together they drive the
 * variation. If either the picture or the halo is missing, the input passes through unchanged.
 */
#include "NativFOSuper8.h"

#include <algorithm>
#include <cmath>

#include "FOFilm.h"
#include "NativFOZufall.h"
#include "NativFilmOptik.h"
#include "filmoptik_shader.h"

namespace {

struct NativFOSuper8Material {
    float kornStaerke;
    Vier verblassen;  // fading r, g, b and fog
    Vier weiss;
    float kontrast, dmax, saettigung;
};

// "Kodachrome", "Ektachrome", "Verblasst".
constexpr NativFOSuper8Material kNativFOSuper8Material[3] = {
    {0.075f, {1.0f, 1.0f, 1.0f, 0.0f}, {1.05f, 1.0f, 0.9f, 0.0f}, 1.35f, 3.0f, 1.22f},
    {0.075f, {0.98f, 1.0f, 1.02f, 0.004f}, {0.95f, 1.0f, 1.07f, 0.0f}, 1.2f, 2.7f, 1.08f},
    {0.12f, {1.0f, 0.82f, 0.86f, 0.035f}, {1.06f, 0.97f, 0.9f, 0.0f}, 0.95f, 2.0f, 0.8f},
};
// "18 B/s", "24 B/s", "Live".
constexpr double kBildrate[3] = {18.0, 24.0, 0.0};

}  // namespace

const Shadertext& NativFOSuper8::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_kopie, &shader::filmoptik::fo_hellAuszug,
                              &shader::filmoptik::fo_gauss, &shader::filmoptik::fo_film};
    return t;
}

EffektOptionen NativFOSuper8::optionen() const {
    return {{"material", {"Kodachrome", "Ektachrome", "Verblasst"}},
            {"bildrate", {"18 B/s", "24 B/s", "Live"}},
            {"rahmen", {"Voll", "4:3"}}};
}

// Resets the counter together with the held picture, so the first picture taken afterwards becomes
// film frame 0.
void NativFOSuper8::aktivieren() {
    tick_ = 0;
    halt_.zuruecksetzen();
    filmbild_ = -1;
}

float NativFOSuper8::kratzer(uint32_t saat, double tq) {
    // The segment number is the whole part of the quotient: tq = 5.0 gives 2.38 and so segment 2.
    // All times within one segment reach the same seed and the same decision.
    const double abschnitt = std::trunc(tq / 2.1);
    // Converting a double outside the int64 range is undefined, so the value is clamped to 9.0e18
    // first, and infinities and NaN become segment 0.
    const int64_t k = std::isfinite(abschnitt) ? static_cast<int64_t>(std::clamp(abschnitt, -9.0e18, 9.0e18)) : 0;
    NativFOZufall z{NativFOZufall::zaehlerTerm(static_cast<uint64_t>(k), 0x5C2A) ^
                    NativFOZufall::saatZustand(saat, 0xD1B54A32D192ED03ull)};
    const double u1 = z.gleich();
    const double u2 = z.gleich();
    // About 35 % of segments carry a scratch. The second draw places it between 0.1 and 0.9, so
    // the small sine drift cannot push it off the picture or near the -1 that means none.
    if (u1 >= 0.35) return -1.0f;
    return static_cast<float>((0.8 * u2 + 0.1) + 0.004 * std::sin(0.7 * tq));
}

void NativFOSuper8::rendern(EffektSchritt& s) {
    const double fps = kBildrate[stufe("bildrate")];
    const NativFOBildrate::Ergebnis q = halt_.quelle(s, fps, par_);
    if (!q.bild) {
        s.durchreichen();
        return;
    }
    if (q.neu) ++filmbild_;
    const double zeit = s.u.zeit;
    // Dividing the frame index by the rate turns it back into seconds: index 9 at 18 B/s is 0.5.
    // "Live" has rate 0 and must skip this division.
    const double tq = fps > 0 ? static_cast<double>(NativFOBildrate::bildIndex(zeit, fps)) / fps : zeit;
    const float kratzerX = kratzer(saat_, tq);
    const NativFOSuper8Material& m = kNativFOSuper8Material[stufe("material")];
    const float tor = wert("rahmen") == "4:3" ? 1.0f : 0.0f;
    // Sizes are written for a height of 1080 and scale with the target. The grain entry 2.0 * S
    // has a floor: at height 240 it would be 0.44 and is raised to 0.6.
    const float S = static_cast<float>(s.ziel.hoehe()) / 1080.0f;
    const Textur* halo = foHalation(s, tex_, par_, *q.bild);
    if (!halo) {
        s.durchreichen();
        return;
    }
    // Guards against the -1 that means no frame yet. The record below keeps just the low 24 bits,
    // because a float holds every integer of that size exactly.
    const int64_t c = std::max<int64_t>(filmbild_, 0);
    const FOWackeln w = foWackeln(saat_, c, tq, s.ziel.breite(), 2.2, 0.035);
    const auto k = NativFilmOptik::druckKurve(m.dmax, m.kontrast, 0.97f);
    // The order of these records is the contract with fo_film; moving a value here means changing
    // the kernel too.
    const std::vector<Vier> p{
        {static_cast<float>(w.dx), static_cast<float>(w.dy), static_cast<float>(w.flimmer), m.kornStaerke},
        {std::max(2.0f * S, 0.6f), 0.35f, 0.55f, 0.35f},
        {1.1f * S, m.saettigung, 0.01f, -1.0f},
        {k[0], k[1], k[2], k[3]},
        {m.weiss[0], m.weiss[1], m.weiss[2], tor},
        {static_cast<float>(saat_), static_cast<float>(c & 0xFFFFFF), kratzerX, 0.0f},
        m.verblassen,
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    foZeichnen(s, par_, "fo_film", nullptr, {q.bild, halo}, p);
    ++tick_;
}
