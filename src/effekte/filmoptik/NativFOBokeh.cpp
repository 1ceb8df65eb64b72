/*
 * Each frame picks a focus target, eases the stored focus towards it, and passes it with the
 * aperture pattern to the shared depth-of-field passes. In face mode the search runs in the
 * background, so the target comes from an earlier frame's picture.
 */
#include "NativFOBokeh.h"

#include <algorithm>

#include "FOSchaerfentiefe.h"
#include "filmoptik_shader.h"

namespace {

// "Mittel", "Leicht", "Stark".
constexpr float kNativFOBokehStaerke[3] = {0.022f, 0.012f, 0.036f};

}  // namespace

const Shadertext& NativFOBokeh::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_dofKlein, &shader::filmoptik::fo_dofSammeln,
                              &shader::filmoptik::fo_dofAusgabe};
    return t;
}

EffektOptionen NativFOBokeh::optionen() const {
    return {{"form", {"Kreis", "Sechseck", "Katzenauge"}},
            {"stärke", {"Mittel", "Leicht", "Stark"}},
            {"fokus", {"Mitte", "Gesicht"}}};
}

// Replaces the base version, so the counter must be reset here as well; tick 0 is what makes the
// next focus jump instead of glide.
void NativFOBokeh::aktivieren() {
    tick_ = 0;
    fokus_ = mitte;
}

NativFOBokeh::Fokus NativFOBokeh::zielFokus(const std::optional<FOGesicht>& gesicht) {
    if (!gesicht) return mitte;
    // A face of height 0.4 gives a sharp radius of 0.3; one of 0.05 would give 0.0375 and is
    // raised to 0.08.
    return {gesicht->x, gesicht->y, std::max(0.75f * gesicht->hoehe, 0.08f)};
}

NativFOBokeh::Fokus NativFOBokeh::nachfuehren(const Fokus& fokus, const Fokus& ziel, int64_t tick) {
    const float a = tick == 0 ? 1.0f : 0.15f;
    Fokus f = fokus;
    // After ten frames 0.85^10, about 20 %, of the distance is left. The easing counts frames, not
    // seconds.
    for (size_t i = 0; i < f.size(); ++i) f[i] += a * (ziel[i] - f[i]);
    return f;
}

// `staerke` indexes a table unchecked and must be 0 to 2. The second value is a size in pixels:
// 1080 * 0.022 = 23.76 for "Mittel".
std::vector<Vier> NativFOBokeh::parameter(double hoehe, const Fokus& fokus, int form, int staerke) {
    return {{0.0f, static_cast<float>(hoehe) * kNativFOBokehStaerke[staerke], fokus[0], fokus[1]},
            {fokus[2], 0.38f, 5.0f, 0.0f},
            {1.04f, 0.0f, 0.0f, 0.0f},
            {80.0f, form == 2 ? 0.55f : 0.0f, 0.6f, 0.0f}};
}

void NativFOBokeh::rendern(EffektSchritt& s) {
    if (!musterKreis_) {
        musterKreis_ = FOSchaerfentiefe::musterPuffer(false);
        musterSechs_ = FOSchaerfentiefe::musterPuffer(true);
    }
    std::optional<FOGesicht> gesicht;
    if (wert("fokus") == "Gesicht") {
        suche_.anstossen(s.eingangsPuffer);
        gesicht = suche_.gesicht();
    }
    // Without a known face the target is the centre, so losing the face or leaving face mode
    // glides back.
    fokus_ = nachfuehren(fokus_, zielFokus(gesicht), tick_);
    const int form = stufe("form");
    // "Katzenauge" (form 2) shares the circular pattern; its shape comes from the 0.55 in the last
    // record.
    const Puffer& muster = form == 1 ? musterSechs_ : musterKreis_;
    if (!FOSchaerfentiefe::rendern(s, tex_, par_, s.eingang, muster,
                                   parameter(s.ziel.hoehe(), fokus_, form, stufe("stärke")))) {
        s.durchreichen();
        return;
    }
    ++tick_;
}
