/*
 * Gathers the drops that may still be making rings and appends them to the kernel's records.
 * `bildParameter` replaces the base version: it detects bass hits, removes expired sound drops,
 * caps their number and adds the stream drops, which are recomputed from time and need no memory.
 * Hit detection compares with the previous call's bass, so it has to run once per frame. The base
 * class's follower is not used here.
 */
#include "RvWasserwellen.h"

#include <algorithm>
#include <cmath>

#include "raum_shader.h"

const Shadertext& RvWasserwellen::shader() const {
    static const Shadertext t{&shader::raum::rvWasser};
    return t;
}

const EffektOptionen& RvWasserwellen::optionsliste() const {
    static const EffektOptionen o{{"Tropfen", {"Regen", "Einzeln", "Mitte"}},
                                  {"Stärke", {"Mittel", "Stark", "Leicht"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

void RvWasserwellen::aktivieren() {
    RvEffekt::aktivieren();
    tonTropfen_.clear();
    vorherBass_ = 0.0f;
    // Ten seconds before zero, so the 0.25 second gap is already met for a hit at t = 0.
    letzterTonTropfen_ = -10.0f;
}

namespace {

// x - floor(x) in single precision, never 1.0.
float bruchteil(float x) { return std::min(x - std::floor(x), 0x1.fffffep-1f); }

}  // namespace

// The result depends on the arguments alone, so a stream drop gets the same values again in each
// frame of its life.
float RvWasserwellen::hash21(float x, float y) {
    float px = bruchteil(x * 123.34f);
    float py = bruchteil(y * 456.21f);
    const float d = px * (px + 45.32f) + py * (py + 45.32f);
    px += d;
    py += d;
    return bruchteil(px * py);
}

std::vector<Vier> RvWasserwellen::stromTropfen(float t, float periode, size_t art, float asp) {
    std::vector<Vier> d;
    const float j0 = std::floor(t / periode);
    // A start can lie up to 0.6 periods after its beat, so one drop beyond ceil(4.5 / P) may still
    // be alive: P = 1.4 gives 4 + 1 = 5.
    const int anzahl = static_cast<int>(std::ceil(kLebensdauer / periode)) + 1;
    for (int i = 0; i < anzahl; ++i) {
        const float j = j0 - static_cast<float>(i);
        if (art == 2) {  // "Mitte": on the beat, in the centre, all alike
            d.push_back(Vier{0.0f, 0.0f, j * periode, 1.0f});
        } else {
            // The drop number j is hashed with a different second argument for x, y, start and
            // amplitude, so the four vary separately. Positions stay within 0.46 widths and 0.45
            // heights of the centre, amplitudes between 0.6 and 1.0.
            d.push_back(Vier{(hash21(j, 5.3f) - 0.5f) * 0.92f * asp, (hash21(j, 9.1f) - 0.5f) * 0.9f,
                             (j + 0.6f * hash21(j, 1.7f)) * periode, 0.6f + 0.4f * hash21(j, 2.9f)});
        }
    }
    return d;
}

std::vector<Vier> RvWasserwellen::bildParameter(const EffektUniforms& u) {
    const float t = u.zeit;
    const float asp = u.groesse[0] / u.groesse[1];
    if (wert("Ton") == "Bass") {
        const float b = std::isnan(u.bass) ? 0.0f : std::clamp(u.bass, 0.0f, 1.0f);
        // A hit needs a minimum level, a clear rise and a pause since the last hit: after a bass
        // of 0.4 the next has to exceed 0.55.
        if (b > 0.35f && b > 1.25f * vorherBass_ + 0.05f && t - letzterTonTropfen_ > 0.25f) {
            // A hash of the time: sine in double precision, fraction in single.
            const float hx = static_cast<float>(std::sin(12.9898 * static_cast<double>(t)) * 43758.5453);
            const float hy = static_cast<float>(std::sin(78.233 * static_cast<double>(t)) * 12543.123);
            const float x = 0.9f * asp * (bruchteil(hx) - 0.5f);
            const float y = 0.9f * (bruchteil(hy) - 0.5f);
            tonTropfen_.push_back(Vier{x, y, t, 0.6f * b + 0.6f});
            letzterTonTropfen_ = t;
        }
        // Stored after the test, so a steady loud bass does not trigger again: 0.8 after 0.8 would
        // have to exceed 1.05.
        vorherBass_ = b;
    }
    // A time running backwards makes every drop younger than zero.
    std::erase_if(tonTropfen_, [t](const Vier& d) {
        const float alter = t - d[2];
        return alter < 0.0f || alter > kLebensdauer;
    });
    // New hits are appended, so cutting at the front removes the oldest.
    if (tonTropfen_.size() > kMaxTonTropfen)
        tonTropfen_.erase(tonTropfen_.begin(), tonTropfen_.end() - static_cast<std::ptrdiff_t>(kMaxTonTropfen));

    std::vector<Vier> p = parameter(t, 0.0f, u.groesse[0], u.groesse[1]);
    // `parameter` leaves this value at 0. The count is taken after expiry and trimming, because it
    // marks where the sound drops end and the stream drops begin.
    p[0][3] = static_cast<float>(tonTropfen_.size());
    p.insert(p.end(), tonTropfen_.begin(), tonTropfen_.end());
    const std::vector<Vier> strom = stromTropfen(t, p[0][0], stelle("Tropfen"), asp);
    p.insert(p.end(), strom.begin(), strom.end());
    return p;
}

std::vector<Vier> RvWasserwellen::parameter(float t, float, float breite, float hoehe) const {
    constexpr float kPeriode[] = {0.32f, 1.4f, 2.2f};
    constexpr float kVerschiebung[] = {0.0004f, 0.0007f, 0.0002f};
    const size_t tropfen = stelle("Tropfen");
    return {Vier{kPeriode[tropfen], static_cast<float>(tropfen), kVerschiebung[stelle("Stärke")], 0.0f},
            Vier{t, breite / hoehe, 0.0f, 0.0f}};
}
