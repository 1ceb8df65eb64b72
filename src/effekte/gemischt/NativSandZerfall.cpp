/*
 * Runs the sand simulation as a fixed chain of GPU passes over state that lives on between frames.
 * Canny yields the edges and this frame's grey, loosened grains go into the ring, the physics
 * moves them and notes landings, the dune takes these up, and the last pass draws picture, holes,
 * sand and dune together. Two texture pairs, the grey and the holes, swap roles through one shared
 * index, so the passes must keep their order.
 */
#include "NativSandZerfall.h"

#include <algorithm>

#include "EffektSchritt.h"
#include "GmDurchgang.h"
#include "gemischt_shader.h"

const Shadertext& NativSandZerfall::shader() const {
    static const Shadertext t{
        &shader::gemischt::gmsCannySobel, &shader::gemischt::gmsCannyNms, &shader::gemischt::gmsCannyHyst,
        &shader::gemischt::gmsLoesen,     &shader::gemischt::gmsKopf,     &shader::gemischt::gmsLeeren,
        &shader::gemischt::gmsPhysik,     &shader::gemischt::gmsDuene1,   &shader::gemischt::gmsDuene2,
        &shader::gemischt::gmsFressen,    &shader::gemischt::gmsBild};
    return t;
}

bool NativSandZerfall::vorbereiten(EffektSchritt& s) {
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    if (groesse_ == std::pair{b, h}) return true;
    groesse_ = {b, h};
    for (Textur& t : grau_) t = Textur::erzeugen({Texturformat::r32f, b, h});
    cgrad_ = Textur::erzeugen({Texturformat::rg32f, b, h});
    zust_ = Textur::erzeugen({Texturformat::r32f, b, h});
    for (Textur& t : gefressen_) t = Textur::erzeugen({Texturformat::r32f, b, h});
    nachbarn_ = Textur::erzeugen({Texturformat::rgba32f, b, h});
    sand_ = Textur::erzeugen({Texturformat::bgra8, b, h});
    const size_t spalte = static_cast<size_t>(b);
    teile_ = Puffer::erzeugen(static_cast<size_t>(kRing) * kTeilBytes);
    zaehler_ = Puffer::erzeugen(16);
    duene_ = Puffer::erzeugen(std::max<size_t>(16, 4 * spalte));
    dueneTmp_ = Puffer::erzeugen(std::max<size_t>(16, 4 * spalte));
    dueneFarbe_ = Puffer::erzeugen(std::max<size_t>(16, 16 * spalte));
    spalten_ = Puffer::erzeugen(std::max<size_t>(16, 16 * spalte));
    schwellen_ = gmSchwellen(80.0f, 160.0f);
    kacheln_ = gmKacheln(b, h);
    // New textures hold no earlier grey, so this flag reaches gmsLoesen as 1 in the first frame
    // after a size change.
    erstes_ = true;
    aktuell_ = 0;
    const bool da = grau_[0] && grau_[1] && cgrad_ && zust_ && gefressen_[0] && gefressen_[1] && nachbarn_ && sand_ &&
                    teile_ && zaehler_ && duene_ && dueneTmp_ && dueneFarbe_ && spalten_ && schwellen_ && kacheln_;
    if (!da) {
        // Tried again next frame.
        groesse_ = {0, 0};
        return false;
    }
    // The holes carry over from frame to frame, so both textures need a defined start.
    for (Textur& t : gefressen_) s.rechnen("gmsLeeren", {&t}, {}, b, h);
    return true;
}

void NativSandZerfall::rendern(EffektSchritt& s) {
    if (!vorbereiten(s)) {
        gmOhneSpeicher(s, name(), gemeldet_);
        return;
    }
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    Textur& neu = grau_[static_cast<size_t>(aktuell_)];
    const Textur& alt = grau_[static_cast<size_t>(1 - aktuell_)];

    // The Sobel pass makes this frame's grey.
    gmCanny(s, "gms", s.eingang, cgrad_, zust_, schwellen_, kHysterese, &kacheln_, &neu);
    // One sample per pixel up to the cap, multiplied in 64 bits so that a large frame cannot
    // overflow int: 160 x 120 gives 19200, 1920 x 1080 gives 30000.
    const int proben = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(b) * h, kProben));
    // The holes alternate between two textures: the fading reads one whole
    // row neighbourhood while it writes the other.
    Textur& loecher = gefressen_[static_cast<size_t>(aktuell_)];
    Textur& verblasst = gefressen_[static_cast<size_t>(1 - aktuell_)];
    s.rechnen("gmsLoesen", {&s.eingang, &neu, &alt, &zust_, &loecher}, {&teile_, &zaehler_}, proben, 1,
              Vier{static_cast<float>(proben), erstes_ ? 1.0f : 0.0f, 0.0f, 0.0f});
    s.rechnen("gmsKopf", {}, {&zaehler_}, 1, 1);
    gmLeeren(sand_);
    s.rechnen("gmsPhysik", {&sand_}, {&teile_, &duene_, &spalten_}, kRing, 1);
    // The dune goes through dueneTmp_ and back, so gmsBild finds the new heights in duene_.
    s.rechnen("gmsDuene1", {}, {&duene_, &dueneTmp_, &dueneFarbe_, &spalten_}, b, 1);
    s.rechnen("gmsDuene2", {}, {&dueneTmp_, &duene_}, b, 1);
    s.zeichnen("gmsFressen", &nachbarn_, std::vector<const Textur*>{&loecher, &verblasst}, std::nullopt, true);
    gmZeichnen(s, "gmsBild", nullptr, {&s.eingang, &verblasst, &sand_, &nachbarn_}, {&duene_, &dueneFarbe_});
    // With aktuell_ at 0 this frame wrote grau_[0] and faded into gefressen_[1]; at 1 the next
    // frame takes them as its older grey and its holes, and gefressen() returns the faded texture.
    aktuell_ = 1 - aktuell_;
    erstes_ = false;
}
