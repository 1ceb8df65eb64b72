/*
 * Produces a band of sharpness by giving the shared depth-of-field passes a fixed set of records
 * instead of depth data of its own. rendern takes a live or held picture from halt_, then hands it
 * on with the texture pool and the sample pattern. If any of this fails, the input passes through.
 */
#include "NativFOTiltShift.h"

#include "FOSchaerfentiefe.h"
#include "filmoptik_shader.h"

namespace {

// "Mitte", "Oben", "Unten".
constexpr float kLage[3] = {0.55f, 0.38f, 0.68f};
// "Mittel", "Leicht", "Stark".
constexpr float kNativFOTiltShiftStaerke[3] = {0.016f, 0.009f, 0.026f};

}  // namespace

const Shadertext& NativFOTiltShift::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_kopie, &shader::filmoptik::fo_dofKlein,
                              &shader::filmoptik::fo_dofSammeln, &shader::filmoptik::fo_dofAusgabe};
    return t;
}

EffektOptionen NativFOTiltShift::optionen() const {
    return {{"lage", {"Mitte", "Oben", "Unten"}},
            {"stärke", {"Mittel", "Leicht", "Stark"}},
            {"bildrate", {"Live", "8 B/s"}}};
}

void NativFOTiltShift::aktivieren() {
    tick_ = 0;
    halt_.zuruecksetzen();
}

std::vector<Vier> NativFOTiltShift::parameter(double hoehe, int lage, int staerke) {
    // The second value is a blur size proportional to the height, so the look is the same at any
    // resolution: 1080 * 0.016 = 17.28 for "Mittel".
    return {{1.0f, static_cast<float>(hoehe) * kNativFOTiltShiftStaerke[staerke], 0.5f, kLage[lage]},
            {0.06f, 0.36f, 3.0f, 0.0f},
            {1.25f, 0.35f, 0.04f, 0.0f},
            {80.0f, 0.0f, 0.3f, 0.0f}};
}

void NativFOTiltShift::rendern(EffektSchritt& s) {
    // The pattern is kept for the life of the effect, across aktivieren; while it is empty, each
    // frame tries again.
    if (!muster_) muster_ = FOSchaerfentiefe::musterPuffer(true);
    const double fps = wert("bildrate") == "Live" ? 0.0 : 8.0;
    const NativFOBildrate::Ergebnis q = halt_.quelle(s, fps, par_);
    // The picture test must come first, since the call on the right dereferences q.bild.
    if (!q.bild || !FOSchaerfentiefe::rendern(s, tex_, par_, *q.bild, muster_,
                                             parameter(s.ziel.hoehe(), stufe("lage"), stufe("stärke")))) {
        s.durchreichen();
        return;
    }
    ++tick_;
}
