/*
 * Makes the streaks in a chain of four passes: highlights are extracted into "hell", smoothed into
 * "glatt", drawn out into "streifen" and laid over the input. Lengths are measured in pixels of
 * the reduced textures, so a streak keeps its share of the picture width at any resolution.
 */
#include "NativFOAnamorph.h"

#include <algorithm>

#include "filmoptik_shader.h"

namespace {

// "Mittel", "Niedrig", "Hoch".
constexpr float kSchwelle[3] = {0.68f, 0.5f, 0.82f};
// "Mittel", "Kurz", "Lang".
constexpr float kLaenge[3] = {0.13f, 0.06f, 0.26f};
// "Blau", "Gold", "Weiss".
constexpr Vier kFarbe[3] = {{0.25f, 0.5f, 1.0f, 0.0f}, {1.0f, 0.62f, 0.25f, 0.0f}, {0.9f, 0.92f, 1.0f, 0.0f}};

}  // namespace

const Shadertext& NativFOAnamorph::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_hellAuszug, &shader::filmoptik::fo_gauss,
                              &shader::filmoptik::fo_streifen, &shader::filmoptik::fo_anamorphAusgabe};
    return t;
}

EffektOptionen NativFOAnamorph::optionen() const {
    return {{"farbe", {"Blau", "Gold", "Weiss"}},
            {"länge", {"Mittel", "Kurz", "Lang"}},
            {"schwelle", {"Mittel", "Niedrig", "Hoch"}}};
}

void NativFOAnamorph::rendern(EffektSchritt& s) {
    Textur* hell = tex_.hol(s, "hell", 2, 4);
    Textur* glatt = tex_.hol(s, "glatt", 2, 4);
    Textur* streifen = tex_.hol(s, "streifen", 2, 4);
    // All three are needed before the first pass; otherwise the input passes through and the
    // counter stays.
    if (!hell || !glatt || !streifen) {
        s.durchreichen();
        return;
    }
    foRechnen(s, par_, "fo_hellAuszug", {&s.eingang, hell}, {Vier{kSchwelle[stufe("schwelle")], 0.12f, 1.0f, 4.0f}});
    const float L = static_cast<float>(hell->breite()) * kLaenge[stufe("länge")];
    // With `hell` 960 wide and "Mittel", L = 960 * 0.13 = 124.8 and the step is 3.2 * 124.8 / 40 =
    // 9.98. The 40 also goes to `fo_streifen` below; change both together.
    const float schritt = 3.2f * L / 40.0f;
    // The blur width follows the step, here 5.99, so that samples this far apart do not show as
    // separate dots; 0.8 is the floor for short streaks.
    foRechnen(s, par_, "fo_gauss", {hell, glatt}, {Vier{1.0f, 0.0f, std::max(0.6f * schritt, 0.8f), 0.0f}});
    foRechnen(s, par_, "fo_streifen", {glatt, streifen}, {Vier{L, schritt, 40.0f, std::max(0.08f * L, 2.0f)}});
    foZeichnen(s, par_, "fo_anamorphAusgabe", nullptr, {&s.eingang, streifen},
               {Vier{1.0f, 0.0f, 0.0f, 0.0f}, kFarbe[stufe("farbe")]});
    ++tick_;
}
