/*
 * Runs a simulation in two GPU textures that swap roles, then colours and blurs its state and lays
 * it over the frame. In each frame rendern makes sure of the textures, seeds a new grid, picks the
 * preset, finds edges, plants them as seeds and iterates. aktuell_ names the texture with the
 * newest state; after the start pass, writes to the state go through weiter, which flips it.
 */
#include "NativBioWucherung.h"

#include "BGRABild.h"
#include "EffektSchritt.h"
#include "Gemischt.h"
#include "GmDurchgang.h"
#include "gemischt_shader.h"

const Shadertext& NativBioWucherung::shader() const {
    static const Shadertext t{&shader::gemischt::gmbStart,      &shader::gemischt::gmbGrau,
                              &shader::gemischt::gmbCannySobel, &shader::gemischt::gmbCannyNms,
                              &shader::gemischt::gmbCannyHyst,  &shader::gemischt::gmbKeime,
                              &shader::gemischt::gmbSchritt,    &shader::gemischt::gmbLeuchten,
                              &shader::gemischt::gmbGauss,      &shader::gemischt::gmbBild};
    return t;
}

// A quarter of each side, but at least 32: 1920 gives 480, 100 gives 32.
std::pair<int, int> NativBioWucherung::gitter(int b, int h) { return {b < 128 ? 32 : b / 4, h < 128 ? 32 : h / 4}; }

int NativBioWucherung::schritt() {
    if (wechsel_.schritt(zufall_, 240, 479)) voreinstellung_ = (voreinstellung_ + 1) % 4;
    return voreinstellung_;
}

bool NativBioWucherung::speicher(int gw, int gh) {
    // The colour table and thresholds do not depend on the grid, so they outlive a size change.
    if (!lut_) {
        lut_ = Textur::erzeugen({Texturformat::bgra8, 256, 1});
        BGRABild tabelle(256, 1);
        const uint8_t* t = NativGemischt::twilightShifted();
        for (int i = 0; i < 256; ++i) {
            uint8_t* p = tabelle.pixel(i, 0);
            // The table holds red, green, blue; the texture wants blue first.
            p[0] = t[3 * i + 2];
            p[1] = t[3 * i + 1];
            p[2] = t[3 * i];
            p[3] = 255;
        }
        // A table that failed to upload is dropped, so the next call builds it again.
        if (lut_ && !lut_.hochladen(tabelle)) lut_ = Textur();
        schwellen_ = gmSchwellen(60.0f, 140.0f);
    }
    if (form_ != std::pair{gw, gh}) {
        form_ = {gw, gh};
        for (Textur& t : uv_) t = Textur::erzeugen({Texturformat::rg32f, gw, gh});
        grau_ = Textur::erzeugen({Texturformat::r32f, gw, gh});
        cgrad_ = Textur::erzeugen({Texturformat::rg32f, gw, gh});
        zust_ = Textur::erzeugen({Texturformat::r32f, gw, gh});
        glowA_ = Textur::erzeugen({Texturformat::rgba32f, gw, gh});
        glowB_ = Textur::erzeugen({Texturformat::rgba32f, gw, gh});
        glowC_ = Textur::erzeugen({Texturformat::rgba32f, gw, gh});
        // The start pass writes uv_[0], so the new state has to begin there.
        aktuell_ = 0;
    }
    const bool da = uv_[0] && uv_[1] && grau_ && cgrad_ && zust_ && glowA_ && glowB_ && glowC_ && lut_ && schwellen_;
    // A grid that could not be made entirely is tried again next frame.
    if (!da) form_ = {0, 0};
    return da;
}

void NativBioWucherung::rendern(EffektSchritt& s) {
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    const auto [gw, gh] = gitter(b, h);
    // Must be read before speicher stores the new size, or a fresh grid would not be seeded. After
    // a failure form_ is {0, 0}, so the retry counts as new too.
    const bool neu = form_ != std::pair{gw, gh};
    if (!speicher(gw, gh)) {
        gmOhneSpeicher(s, name(), gemeldet_);
        return;
    }
    if (neu) s.rechnen("gmbStart", {&uv_[0]}, {}, gw, gh);
    const auto [feed, kill] = voreinstellungen[static_cast<size_t>(schritt())];

    const auto weiter = [&](const std::string& kern, const Textur& mitte, std::optional<Vier> extra) {
        const size_t a = static_cast<size_t>(aktuell_);
        // Reads the newest state and writes the other texture, so no pass reads what it is
        // writing.
        s.rechnen(kern, {&uv_[a], &mitte, &uv_[1 - a]}, {}, gw, gh, extra);
        aktuell_ = 1 - aktuell_;
    };
    // The extra values are frame pixels per grid cell, 4 and 4 for 1920 x 1080.
    s.rechnen("gmbGrau", {&s.eingang, &grau_}, {}, gw, gh,
              Vier{static_cast<float>(b) / static_cast<float>(gw), static_cast<float>(h) / static_cast<float>(gh),
                   0.0f, 0.0f});
    gmCanny(s, "gmb", grau_, cgrad_, zust_, schwellen_, kHysterese);
    weiter("gmbKeime", zust_, std::nullopt);
    // Together with the seeding pass this makes 17 flips, an odd number, so the newest state
    // changes texture from frame to frame and has to be looked up afterwards.
    for (int i = 0; i < kSchritte; ++i) weiter("gmbSchritt", grau_, Vier{feed, kill, 0.0f, 0.0f});

    // The palette moves by one table entry every 3 frames.
    const Vier versatz{static_cast<float>((zaehler() / 3) % 256), 0.0f, 0.0f, 0.0f};
    const Textur& stand = uv_[static_cast<size_t>(aktuell_)];
    s.rechnen("gmbLeuchten", {&stand, &lut_, &glowA_}, {}, gw, gh, versatz);
    s.rechnen("gmbGauss", {&glowA_, &glowB_}, {}, gw, gh, Vier{0.0f, 0.0f, 1.0f, 0.0f});
    s.rechnen("gmbGauss", {&glowB_, &glowC_}, {}, gw, gh, Vier{0.0f, 1.0f, 0.0f, 1.0f});
    s.zeichnen("gmbBild", nullptr, std::vector<const Textur*>{&s.eingang, &stand, &lut_, &glowC_}, versatz);
}
