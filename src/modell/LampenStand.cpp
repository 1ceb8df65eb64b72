/*
 * Limits new lamp brightnesses to their range, compares them with the shown ones, and stores and
 * signals them only when the change is visible.
 */
#include "LampenStand.h"

#include <cmath>

void LampenStand::setzen(std::span<const float> neu) {
    if (neu.size() != hell_.size()) return;
    std::array<float, 3> werte{};
    for (size_t i = 0; i < werte.size(); ++i) {
        const float w = neu[i];
        werte[i] = w > 0.0f ? (w < 1.0f ? w : 1.0f) : 0.0f;  // NaN fails `>` and becomes 0
    }

    bool sichtbar = false;
    for (size_t i = 0; i < werte.size(); ++i)
        if (std::fabs(werte[i] - hell_[i]) > 0.01f) sichtbar = true;
    // From 0.008 to 0 is too small a step for the loop above; without this case the lamps would
    // keep glowing.
    if (!sichtbar) {
        const bool neuDunkel = werte[0] == 0.0f && werte[1] == 0.0f && werte[2] == 0.0f;
        const bool altDunkel = hell_[0] == 0.0f && hell_[1] == 0.0f && hell_[2] == 0.0f;
        sichtbar = neuDunkel && !altDunkel;
    }
    if (!sichtbar) return;
    // Skipped steps leave hell_ alone, so slow changes add up: 0.500 to 0.506 is skipped, 0.512 is
    // then published.
    hell_ = werte;
    emit hellGeaendert();
}
