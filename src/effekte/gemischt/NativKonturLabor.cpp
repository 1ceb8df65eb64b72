/*
 * Analyses a reduced copy of the frame for contours and renders one of four looks from it, chosen
 * by modus_. vorbereiten builds the textures and buffers for the current size; analysieren then
 * produces grey values, gradients, thresholds, edges and, if asked, the distance to the edges.
 * kontrastRechnen builds on those gradients and thresholds, so it must follow. The particle mode
 * skips the distances and instead keeps particles and trails on the GPU from frame to frame.
 */
#include "NativKonturLabor.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "EffektSchritt.h"
#include "GmDurchgang.h"
#include "NativeBildeffekte.h"
#include "gemischt_shader.h"

std::string NativKonturLabor::name() const {
    switch (modus_) {
        case Modus::magnetfeld: return "Kontur-Magnetfeld";
        case Modus::wellen: return "Silhouetten-Wellen";
        case Modus::skulptur: return "Lichtskulptur";
        case Modus::partikel: return "Kontur-Partikel";
    }
    // Reached only if modus_ holds a value outside the enumeration.
    return "Kontur-Magnetfeld";
}

const Shadertext& NativKonturLabor::shader() const {
    static const Shadertext t{
        &shader::gemischt::gmkGrau,        &shader::gemischt::gmkHisto,      &shader::gemischt::gmkLut,
        &shader::gemischt::gmkClahe,       &shader::gemischt::gmkGauss5,     &shader::gemischt::gmkSobel,
        &shader::gemischt::gmkPerzentil,   &shader::gemischt::gmkCannyNms,   &shader::gemischt::gmkCannyHyst,
        &shader::gemischt::gmkJfaStart,    &shader::gemischt::gmkJfa,        &shader::gemischt::gmkAbstand,
        &shader::gemischt::gmkStaerke,     &shader::gemischt::gmkGaussF,     &shader::gemischt::gmkMagnetFeld,
        &shader::gemischt::gmkMagnet,      &shader::gemischt::gmkWellenFeld, &shader::gemischt::gmkWellen,
        &shader::gemischt::gmkRelief,      &shader::gemischt::gmkSkulptur,   &shader::gemischt::gmkSpurAbklingen,
        &shader::gemischt::gmkKandidaten,  &shader::gemischt::gmkPartikel,   &shader::gemischt::gmkLinien,
        &shader::gemischt::gmkPartikelBild};
    return t;
}

void NativKonturLabor::aktivieren() {
    // A fading pull from before would otherwise go on when the effect is switched on again.
    if (modus_ == Modus::magnetfeld) zug_.reset();
}

std::pair<int, int> NativKonturLabor::analyseGroesse(int breite, int hoehe) {
    // Only shrinks: the longer side becomes at most 640, so 1920 x 1080 gives 640 x 360 and 320 x
    // 240 stays. The inner maximum avoids a division by zero for an empty frame.
    const double c = std::min(1.0, 640.0 / std::max(1, std::max(breite, hoehe)));
    // The product can fall just beside a whole number, so it is rounded, not cut. The floor of 16
    // also guarantees the five flood steps analysieren relies on.
    const int aw = std::max(16, static_cast<int>(std::nearbyint(breite * c)));
    const int ah = std::max(16, static_cast<int>(std::nearbyint(hoehe * c)));
    return {aw, ah};
}

std::pair<int, int> NativKonturLabor::claheGroesse(int aw, int ah) {
    if (aw % 8 == 0 && ah % 8 == 0) return {aw, ah};
    // If one side is not a multiple of 8, both grow, and a side that already fits gains a full 8:
    // 640 x 361 becomes 648 x 368.
    return {aw + 8 - aw % 8, ah + 8 - ah % 8};
}

std::vector<int> NativKonturLabor::jfaSchritte(int aw, int ah) {
    const int lang = std::max(aw, ah);
    // Finds the largest power of two below the longer side. For 640 the steps are 512, 256 and so
    // on down to 1, then 1 again, eleven in all; for 16 they are 8, 4, 2, 1, 1.
    int k0 = 1;
    while (2 * k0 < lang) k0 *= 2;
    std::vector<int> s;
    for (int k = k0; k >= 1; k /= 2) s.push_back(k);
    // The repeated step of 1 corrects some of the wrong nearest seeds that jump flooding leaves.
    s.push_back(1);
    return s;
}

std::optional<Vier> NativKonturLabor::zugFolgen(const std::optional<Vier>& engine, const std::optional<Vier>& bisher) {
    // A live pull from the engine replaces the stored one. Without it only the last two components
    // fade, by 7 percent per frame, while the first two stay. A pull of 1 in one component ends
    // after 86 frames, when the sum of both sizes is no more than 0.002.
    if (engine) return engine;
    if (!bisher) return std::nullopt;
    Vier z = *bisher;
    z[2] *= 0.93f;
    z[3] *= 0.93f;
    if (std::abs(z[2]) + std::abs(z[3]) <= 0.002f) return std::nullopt;
    return z;
}

std::vector<float> NativKonturLabor::gaussGewichte(double sigma, int radius) {
    std::vector<double> w;
    double summe = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        w.push_back(std::exp(-static_cast<double>(i * i) / (2.0 * sigma * sigma)));
        summe += w.back();
    }
    std::vector<float> f;
    // Dividing by the sum makes the weights add up to 1, so the blur keeps the mean level. There
    // are 2 * radius + 1 of them, 25 for radius 12.
    for (double x : w) f.push_back(static_cast<float>(x / summe));
    return f;
}

bool NativKonturLabor::vorbereiten(EffektSchritt& s) {
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    // The size is stored before anything is made and reset on failure, so a match here means the
    // resources are complete.
    if (groesse_ == std::pair{b, h}) return true;
    groesse_ = {b, h};
    std::tie(aw_, ah_) = analyseGroesse(b, h);
    const auto flach = [&](Texturformat f) { return Textur::erzeugen({f, aw_, ah_}); };
    bool da = true;
    for (Textur* t : {&grauRoh_, &clahe_, &glatt_, &zust_}) {
        *t = flach(Texturformat::r32f);
        da = da && *t;
    }
    for (Textur* t : {&grad_, &cgrad_}) {
        *t = flach(Texturformat::rg32f);
        da = da && *t;
    }
    // The particles use neither the distance field nor the fields: on a CPU
    // driver every texture made is memory cleared inside this frame.
    const bool feldNoetig = modus_ != Modus::partikel;
    const auto feldTextur = [&](Textur& t, Texturformat f) {
        t = feldNoetig ? flach(f) : Textur();
        // A texture left out on purpose must not count as a failure.
        da = da && (t || !feldNoetig);
    };
    for (Textur* t : {&abstand_, &staerke_, &tmp_, &kontrast_}) feldTextur(*t, Texturformat::r32f);
    for (Textur* t : {&jfaA_, &jfaB_}) feldTextur(*t, Texturformat::rg32f);
    for (Textur* t : {&feld_, &overlay_}) feldTextur(*t, Texturformat::rgba32f);
    kacheln_ = gmKacheln(aw_, ah_);
    // 64 tiles, 8 by 8, with 256 entries of 4 bytes each.
    histo_ = Puffer::erzeugen(64 * 256 * 4);
    lut_ = Puffer::erzeugen(64 * 256 * 4);
    phisto_ = Puffer::erzeugen(6000 * 4);
    prm_ = Puffer::erzeugen(16);
    // The contrast blur's draw unrolls its loop over this radius (kGmkRadius).
    static_assert(kKontrastRadius == 12, "gmkGaussF.frag.glsl fixes this radius");
    const std::vector<float> gewichte = gaussGewichte(kKontrastSigma, kKontrastRadius);
    // The buffer is sized from the weights, so it follows the radius.
    gauss_ = Puffer::erzeugen(gewichte.size() * sizeof(float));
    da = da && kacheln_ && histo_ && lut_ && phisto_ && prm_ && gauss_ &&
         gauss_.schreiben(gewichte.data(), gewichte.size() * 4);
    if (modus_ == Modus::partikel) {
        // Eight bytes per analysis pixel leave room for each pixel to become a candidate: 1843200
        // bytes for 640 x 360.
        kandidaten_ = Puffer::erzeugen(std::max<size_t>(16, 8 * static_cast<size_t>(aw_) * static_cast<size_t>(ah_)));
        zaehler_ = Puffer::erzeugen(16);
        teile_ = Puffer::erzeugen(static_cast<size_t>(kTeileMax) * kTeilBytes);
        segmente_ = Puffer::erzeugen(static_cast<size_t>(kTeileMax) * 16);
        // The trails have the size of the frame, not of the analysis grid.
        spuren_ = Textur::erzeugen({Texturformat::bgra8, b, h});
        da = da && kandidaten_ && zaehler_ && teile_ && segmente_ && spuren_;
    }
    if (!da) {
        // Tried again next frame.
        groesse_ = {0, 0};
        return false;
    }
    if (modus_ == Modus::partikel) {
        // The trails start as opaque black: a clear costs this first frame
        // less than a kernel pass.
        const std::array<float, 4> schwarz{0.0f, 0.0f, 0.0f, 1.0f};
        glClearTexImage(spuren_.id(), 0, GL_RGBA, GL_FLOAT, schwarz.data());
    }
    return true;
}

// The passes form a chain in which each reads what earlier ones wrote, so their order is fixed.
// mitAbstand must be false in the particle mode, where vorbereiten makes no distance textures.
void NativKonturLabor::analysieren(EffektSchritt& s, bool mitAbstand) {
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    const float fw = static_cast<float>(aw_);
    const float fh = static_cast<float>(ah_);
    // Per-pixel maps are draws (cheaper than dispatches on a CPU driver);
    // a compute pass that reads a draw's target waits for it.
    gmZeichnen(s, "gmkGrau", &grauRoh_, {&s.eingang}, {},
               Vier{static_cast<float>(b) / fw, static_cast<float>(h) / fh, aw_ < b ? 1.0f : 0.0f, 0.0f});
    glMemoryBarrier(GL_ALL_BARRIER_BITS);

    const auto [pw, ph] = claheGroesse(aw_, ah_);
    // Tile size on the padded grid: 640 x 360 needs no padding and gives tiles of 80 x 45.
    const float tw = static_cast<float>(pw / 8);
    const float th = static_cast<float>(ph / 8);
    // Cleared so that the previous frame's counts do not remain in the histograms.
    histo_.fuellen(0);
    s.rechnen("gmkHisto", {&grauRoh_}, {&histo_}, pw, ph, Vier{tw, th, fw, fh});
    // tw * th is the number of pixels in a tile, 3600 for 80 x 45.
    s.rechnen("gmkLut", {}, {&histo_, &lut_}, 64, 1, Vier{tw * th, 0.0f, 0.0f, 0.0f});
    gmZeichnen(s, "gmkClahe", &clahe_, {&grauRoh_}, {&lut_}, Vier{tw, th, 0.0f, 0.0f});
    gmZeichnen(s, "gmkGauss5", &glatt_, {&clahe_});

    // Both gradients in one draw: the reflected one into `grad`, Canny's own
    // (edges repeated) into `cgrad`, which the Canny then uses as it stands.
    phisto_.fuellen(0);
    gmZeichnen(s, "gmkSobel", &cgrad_, {&glatt_, &grad_}, {&phisto_}, std::nullopt, true);
    // One sample for each started block of 4 x 4 pixels: 640 x 360 gives 160 * 90 = 14400. It has
    // to agree with what the gradient pass counts into phisto_, or the percentiles shift.
    const float gezaehlt = static_cast<float>(((aw_ + 3) / 4) * ((ah_ + 3) / 4));
    s.rechnen("gmkPerzentil", {}, {&phisto_, &prm_}, 1, 1, Vier{gezaehlt, 0.0f, 0.0f, 0.0f});
    // Takes its thresholds from prm_, so the percentile pass has to run first.
    gmCanny(s, "gmk", glatt_, cgrad_, zust_, prm_, kHysterese, &kacheln_);

    // Reset before the early return, so a frame without distances reports 0 passes.
    jfaDurchgaenge_ = 0;
    if (!mitAbstand) return;
    // Jump flooding as draws: the first step takes its seeds straight from
    // the Canny state, the last writes the distances, so neither the start
    // nor the final seeds are stored (a grid has at least five steps).
    const std::vector<int> schritte = jfaSchritte(aw_, ah_);
    const Textur* von = &zust_;
    Textur* nach = &jfaA_;
    for (size_t i = 0; i < schritte.size(); ++i) {
        const bool letzter = i + 1 == schritte.size();
        // Step 0 reads the edge state, the last step writes abstand_, and those between alternate
        // between jfaA_ and jfaB_. With five steps the targets are A, B, A, B and abstand_.
        const char* kern = i == 0 ? "gmkJfaStart" : letzter ? "gmkAbstand" : "gmkJfa";
        gmZeichnen(s, kern, letzter ? &abstand_ : nach, {von}, {},
                   Vier{static_cast<float>(schritte[i]), 0.0f, 0.0f, 0.0f});
        ++jfaDurchgaenge_;
        von = nach;
        nach = nach == &jfaA_ ? &jfaB_ : &jfaA_;
    }
}

// Needs grad_ and prm_ from analysieren of the same frame. The blur is split into one pass per
// axis with tmp_ between them, so that it costs 2 x 25 samples per pixel instead of 25 x 25.
void NativKonturLabor::kontrastRechnen(EffektSchritt& s) {
    gmZeichnen(s, "gmkStaerke", &staerke_, {&grad_}, {&prm_});
    const float sigma = static_cast<float>(kKontrastSigma);
    const float radius = static_cast<float>(kKontrastRadius);
    gmZeichnen(s, "gmkGaussF", &tmp_, {&staerke_}, {&gauss_}, Vier{sigma, radius, 1.0f, 0.0f});
    gmZeichnen(s, "gmkGaussF", &kontrast_, {&tmp_}, {&gauss_}, Vier{sigma, radius, 0.0f, 1.0f});
}

void NativKonturLabor::rendern(EffektSchritt& s) {
    if (!vorbereiten(s)) {
        gmOhneSpeicher(s, name(), gemeldet_);
        return;
    }
    // Counts only frames whose resources are ready, so the motion pauses while they are not.
    ++tick_;
    const float t = static_cast<float>(tick_);
    const Vier mitTick{t, 0.0f, 0.0f, 0.0f};
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    switch (modus_) {
        case Modus::wellen:
            analysieren(s, true);
            kontrastRechnen(s);
            // Computed: as a draw its second picture would be an image store, which costs more.
            s.rechnen("gmkWellenFeld", {&abstand_, &kontrast_, &feld_, &overlay_}, {}, aw_, ah_, mitTick);
            gmZeichnen(s, "gmkWellen", nullptr, {&s.eingang, &feld_, &overlay_});
            return;
        case Modus::skulptur:
            analysieren(s, true);
            // Reads the gradients directly; this mode does without the blurred contrast.
            gmZeichnen(s, "gmkRelief", &feld_, {&abstand_, &grad_, &grauRoh_}, {&prm_}, mitTick);
            gmZeichnen(s, "gmkSkulptur", nullptr, {&s.eingang, &feld_});
            return;
        case Modus::magnetfeld:
            analysieren(s, true);
            kontrastRechnen(s);
            gmZeichnen(s, "gmkMagnetFeld", &feld_, {&abstand_, &kontrast_}, {}, mitTick);
            // Updated once per frame before the draw, which then gets the live or fading pull, or
            // zeros when there is none.
            zug_ = zugFolgen(s.bibliothek.ziehvektor(), zug_);
            gmZeichnen(s, "gmkMagnet", nullptr, {&s.eingang, &feld_, &kontrast_}, {},
                       zug_.value_or(Vier{0.0f, 0.0f, 0.0f, 0.0f}));
            return;
        case Modus::partikel: {
            // Old trails fade before gmkLinien adds this frame's segments, so the new lines appear
            // at full strength.
            s.rechnen("gmkSpurAbklingen", {&spuren_}, {}, b, h);
            analysieren(s, false);
            // This frame's appends start at zero whatever happened to the last frame.
            const uint32_t null = 0;
            // Overwrites only the first 4 of the buffer's 16 bytes.
            zaehler_.schreiben(&null, sizeof(null), 0);
            // From here the data passes from buffer to buffer: candidates from the edges,
            // particles and their segments from the candidates, then lines into spuren_, which the
            // last draw lays over the frame. None of these passes can move ahead of the one that
            // feeds it.
            s.rechnen("gmkKandidaten", {&zust_, &grad_}, {&prm_, &kandidaten_, &zaehler_}, aw_, ah_);
            s.rechnen("gmkPartikel", {&grad_}, {&kandidaten_, &zaehler_, &teile_, &segmente_}, 1, 1,
                      Vier{static_cast<float>(b), static_cast<float>(h), static_cast<float>(aw_),
                           static_cast<float>(ah_)});
            s.rechnen("gmkLinien", {&spuren_}, {&segmente_, &zaehler_}, kTeileMax, 1);
            gmZeichnen(s, "gmkPartikelBild", nullptr, {&s.eingang, &spuren_});
            return;
        }
    }
}
