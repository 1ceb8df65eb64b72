#pragma once
// Frames for measuring picture effects: a moving synthetic pattern, a
// 120 BPM envelope as the level, `zeit` stepped by 1/30 s, and the per-frame
// split into upload, GPU work and read-back. Shared by the effect benchmark
// and the smoke probe.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BGRABild.h"
#include "Videoeffekte.h"

namespace effektmessung {

// Diagonal colour bands and a bright disc, both moving with the frame number.
inline BGRABild muster(int w, int h, int bild) {
    BGRABild b(w, h);
    const double cx = w * (0.5 + 0.3 * std::sin(bild * 0.07)), cy = h * (0.5 + 0.3 * std::cos(bild * 0.05));
    const double r2 = (h * 0.2) * (h * 0.2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.pixel(x, y);
            const int band = (x + y + bild * 3) & 255;
            const bool scheibe = (x - cx) * (x - cx) + (y - cy) * (y - cy) < r2;
            p[0] = static_cast<uint8_t>(scheibe ? 240 : band);
            p[1] = static_cast<uint8_t>(scheibe ? 230 : (x * 255) / std::max(1, w - 1));
            p[2] = static_cast<uint8_t>(scheibe ? 200 : (y * 255) / std::max(1, h - 1));
            p[3] = 255;
        }
    return b;
}

// 120 BPM: a beat every 0.5 s decaying over it.
inline float huellkurve(double zeit) {
    const double phase = std::fmod(zeit, 0.5) / 0.5;
    return static_cast<float>(std::exp(-4.0 * phase));
}

struct Zahlen {
    std::vector<double> hochladen, rechnen, auslesen, gesamt;  // seconds per frame
    bool fehlgeschlagen = false;
};

// `warm` frames (they carry the first use of each kernel), then `gemessen`.
inline Zahlen messen(Videoeffekte& v, const std::string& name, int w, int h, int warm, int gemessen) {
    Zahlen z;
    v.genauMessen(true);
    std::vector<BGRABild> bilder;
    for (int i = 0; i < 8; ++i) bilder.push_back(muster(w, h, i * 4));
    for (int i = 0; i < warm + gemessen; ++i) {
        const double zeit = i / 30.0;
        const float pegel = 2.5f * huellkurve(zeit);
        const auto aus = v.anwenden(bilder[static_cast<size_t>(i) % bilder.size()], name, 1.0f, zeit,
                                    Vier{pegel, pegel * 0.8f, 0.4f, 0.2f});
        if (!aus) {
            z.fehlgeschlagen = true;
            return z;
        }
        if (i < warm) continue;
        const auto& m = v.letzteMessung();
        z.hochladen.push_back(m.hochladen);
        z.rechnen.push_back(m.rechnen);
        z.auslesen.push_back(m.auslesen);
        z.gesamt.push_back(m.hochladen + m.rechnen + m.auslesen);
    }
    return z;
}

// The option that chooses an effect's realistic stage: the tape effects
// offer "stufe" with the value "Echt" (their first value stays the default).
inline constexpr const char* kStufe = "stufe";
inline constexpr const char* kEcht = "Echt";
inline bool hatEchtStufe(const EffektOptionen& optionen) {
    const auto it = optionen.find(kStufe);
    return it != optionen.end() && std::find(it->second.begin(), it->second.end(), kEcht) != it->second.end();
}

// Switches the stage of `name`: "Echt", or back to the option's first value.
inline void stufeWaehlen(Videoeffekte& v, const std::string& name, bool echt) {
    const EffektOptionen o = v.nativ().optionen(name);
    if (!hatEchtStufe(o)) return;
    v.nativ().option(name, kStufe, echt ? kEcht : o.at(kStufe).front());
}

// The q-quantile (0.5 median, 0.95 p95) by the nearest rank.
inline double quantil(std::vector<double> w, double q) {
    if (w.empty()) return 0.0;
    std::sort(w.begin(), w.end());
    const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(w.size()))) - 1;
    return w[std::min(i, w.size() - 1)];
}

}  // namespace effektmessung
