#include "NativLaGluehen.h"

#include <algorithm>
#include <numeric>

#include "licht_shader.h"

const Shadertext& NativLaGluehen::shader() const {
    static const Shadertext t{&shader::licht::laBloomVor, &shader::licht::laBloomAb, &shader::licht::laBloomAuf,
                              &shader::licht::laBloomBild};
    return t;
}

EffektOptionen NativLaGluehen::eigeneOptionen() const {
    return {{"stärke", {"Mittel", "Sanft", "Kräftig"}}, {"variante", {"Natürlich", "Weich", "Neon"}}};
}

NativLaGluehen::Variante NativLaGluehen::variante(int stufe) {
    static const Variante werte[3] = {
        {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 0.12f, 1.0f},
        {{0.4f, 0.6f, 1.0f, 1.4f, 1.8f, 2.0f}, 0.25f, 1.0f},
        {{1.4f, 1.4f, 1.2f, 0.8f, 0.5f, 0.3f}, 0.16f, 1.6f},
    };
    return ausTabelle(werte, stufe);
}

std::array<std::array<int, 2>, NativLaGluehen::kEbenen> NativLaGluehen::ebenen(int breite, int hoehe) {
    std::array<std::array<int, 2>, kEbenen> g{};
    g[0] = {teil(breite, 2), teil(hoehe, 2)};
    for (int i = 1; i < kEbenen; ++i) g[i] = {(g[i - 1][0] + 1) / 2, (g[i - 1][1] + 1) / 2};
    return g;
}

void NativLaGluehen::bild(EffektSchritt& s) {
    const auto groessen = ebenen(s.ziel.breite(), s.ziel.hoehe());
    bool da = true;
    for (int i = 0; i < kEbenen; ++i) {
        da = da && laTextur(ab_[i], groessen[i][0], groessen[i][1], Texturformat::rgba16f);
        if (i < kEbenen - 1) da = da && laTextur(auf_[i], groessen[i][0], groessen[i][1], Texturformat::rgba16f);
    }
    if (ausgefallen(s, {da})) return;

    laRechnen(s, "laBloomVor", {&s.eingang, &ab_[0]});
    for (int i = 0; i + 1 < kEbenen; ++i) laRechnen(s, "laBloomAb", {&ab_[i], &ab_[i + 1]});

    const Variante v = variante(stufe("variante"));
    const Textur* kleiner = &ab_[kEbenen - 1];
    for (int i = kEbenen - 2; i >= 0; --i) {
        const float gewichtKleiner = i == kEbenen - 2 ? v.gewichte[kEbenen - 1] : 1.0f;
        laRechnen(s, "laBloomAuf", {&ab_[i], kleiner, &auf_[i]}, {Vier{v.gewichte[i], gewichtKleiner, 0, 0}});
        kleiner = &auf_[i];
    }
    const float summe = std::accumulate(v.gewichte.begin(), v.gewichte.end(), 0.0f);
    laZeichnen(s, "laBloomBild", {&s.eingang, &auf_[0]},
               {Vier{std::min(v.mischung * staerke(), 1.0f), 1.0f / summe, v.saettigung, 0}});
}
