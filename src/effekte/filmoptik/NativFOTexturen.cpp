/*
 * Creates textures on first request and hands out pointers into its map. Such a pointer survives
 * later insertions but not a change of target size, so callers should ask again each frame.
 */
#include "NativFOTexturen.h"

#include <algorithm>

#include "Gpuprotokoll.h"

namespace {

int geteilt(int n, int teiler) {
    const int t = std::max(teiler, 1);
    // Rounds up: 1921 divided by 4 gives 481.
    return std::max((n + t - 1) / t, 1);
}

}  // namespace

Textur* NativFOTexturen::hol(EffektSchritt& s, const std::string& name, int teiler, std::optional<int> teilerY) {
    if (s.ziel.breite() != breite_ || s.ziel.hoehe() != hoehe_) {
        t_.clear();
        breite_ = s.ziel.breite();
        hoehe_ = s.ziel.hoehe();
    }
    // The name alone is the key; a different divisor for a known name has no effect until the pool
    // is emptied.
    if (const auto it = t_.find(name); it != t_.end()) return &it->second;
    Textur t = Textur::erzeugen({Texturformat::rgba16f, geteilt(s.ziel.breite(), teiler),
                                 geteilt(s.ziel.hoehe(), teilerY.value_or(teiler))});
    if (!t) {
        if (!gemeldet_) Gpuprotokoll::schreibe("Film & Optik: texture \"" + name + "\" cannot be made");
        gemeldet_ = true;
        return nullptr;
    }
    return &t_.emplace(name, std::move(t)).first->second;
}
