/*
 * Sizes the tape band, keeps its textures by name and wraps the GPU passes the effects run on it.
 * Pixels travel in textures from a NativVHSSpeicher, parameters in buffers from vhsPuffer, and
 * vhsAusgeben brings the finished band to the step's target. Most helpers only bind resources and
 * hand over to the EffektSchritt. vhsShadertext collects the kernel entries that the passes later
 * look up by name.
 */
#include "NativVHS.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "NativVHSEcht.h"
#include "NativeBildeffekte.h"
#include "Programm.h"
#include "vhs_shader.h"

// Half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
double NativVHS::rint(double x) {
    // std::nearbyint follows the rounding mode; the tape model wants half to even whatever it is.
    const double f = std::floor(x);
    const double d = x - f;
    if (d < 0.5) return f;
    if (d > 0.5) return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

std::pair<int, int> NativVHS::bandGroesse(int breite, int hoehe) {
    // Sides below 1 count as 1, which keeps the divisions finite. A 1920 x 1080 frame has the
    // factors 0.2 and 0.4; the smaller one scales both sides, giving 384 x 216. The 1.0 stops a
    // small frame from being enlarged.
    const double w = std::max(1, breite), h = std::max(1, hoehe);
    const double s = std::min({384.0 / w, 432.0 / h, 1.0});
    return {std::max(1, static_cast<int>(rint(w * s))), std::max(1, static_cast<int>(rint(h * s)))};
}

Textur* NativVHSSpeicher::textur(const std::string& name, int breite, int hoehe, Texturformat format) {
    return textur(name, TexturBeschreibung{format, breite, hoehe});
}

Textur* NativVHSSpeicher::textur(const std::string& name, const TexturBeschreibung& b) {
    neu_ = false;
    // Map entries keep their address, so pointers handed out for other names stay valid. A remade
    // texture replaces the old one behind the same pointer.
    Textur& t = this->t[name];
    const TexturBeschreibung& d = t.beschreibung();
    if (t.passt(b.breite, b.hoehe) && d.format == b.format && d.schichten == b.schichten && d.mipmaps == b.mipmaps &&
        d.zeilen == b.zeilen)
        return &t;
    t = Textur::erzeugen(b);
    if (!t) {
        Gpuprotokoll::schreibe("VHS: Textur \"" + name + "\" (" + std::to_string(b.breite) + " x " +
                               std::to_string(b.hoehe) + ") kann nicht angelegt werden");
        return nullptr;
    }
    // Set only after success, so a failed call reports no new texture.
    neu_ = true;
    return &t;
}

size_t NativVHSSpeicher::bytes() const {
    size_t n = 0;
    for (const auto& [name, tex] : t)
        if (tex) n += tex.rohGroesse();
    return n;
}

Puffer vhsPuffer(const std::vector<Vier>& saetze) {
    // One zero record keeps the buffer's size above zero, so there is a range to bind.
    const std::vector<Vier> null(1, Vier{});
    const std::vector<Vier>& d = saetze.empty() ? null : saetze;
    Puffer p = Puffer::erzeugen(d.size() * sizeof(Vier));
    if (p) p.neuBeschreiben(d.data(), d.size() * sizeof(Vier));
    return p;
}

namespace {
// Entry i goes to binding point i + 1. A null or empty buffer is skipped, which leaves the earlier
// binding of that point in place.
void pufferBinden(const std::vector<const Puffer*>& puffer) {
    for (size_t i = 0; i < puffer.size(); ++i)
        if (puffer[i] && *puffer[i])
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i + 1), puffer[i]->id());
}
}  // namespace

void vhsRechnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                const std::vector<const Puffer*>& puffer, int breite, int hoehe, std::optional<Vier> extra) {
    s.rechnen(name, texturen, puffer, breite, hoehe, extra);
}

void vhsGruppe(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
               const std::vector<const Puffer*>& puffer, std::optional<Vier> extra) {
    const Programm* p = s.bibliothek.computePipeline(name);
    if (!p) return;
    for (size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i]) s.gpu.texturBinden(static_cast<int>(i), *texturen[i], true);
    pufferBinden(puffer);
    s.uniformsBinden(extra);
    EffektSchritt::verteilen(*p, 256, 1);
    s.gpu.texturenLoesen(static_cast<int>(texturen.size()));
}

void vhsZeichnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                 const std::vector<const Puffer*>& puffer, Textur* nach) {
    // The draw call takes no buffers, so they have to be bound before it.
    pufferBinden(puffer);
    s.zeichnen(name, nach, texturen);
}

void vhsFlaechig(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                 Textur& leinwand) {
    s.zeichnen(name, &leinwand, texturen, std::nullopt, true);
}

void vhsAusgeben(EffektSchritt& s, const Textur& band, bool deckend) {
    if (deckend && band.breite() == s.ziel.breite() && band.hoehe() == s.ziel.hoehe() && band.format() == s.ziel.format() &&
        !band.istFeld() && !s.ziel.istFeld())
        return s.kopieren(band, s.ziel);
    s.zeichnen("effektKopie", nullptr, std::vector<const Textur*>{&band});
}

const Shadertext& vhsKopfEintraege() {
    static const Shadertext t{&shader::vhs::nvhs_flaeche, &shader::vhs::nvhs_flaecheRGB, &shader::vhs::nvhs_signal, &shader::vhs::nvhs_signalDirekt,
                              &shader::vhs::nvhs_signalAusfall, &shader::vhs::nvhs_signalDirektAusfall};
    return t;
}

Shadertext vhsShadertext(std::initializer_list<const Shadereinstieg*> eigene) {
    // A copy, so that appending leaves the shared static list unchanged.
    Shadertext t = vhsKopfEintraege();
    t.insert(t.end(), vhsEchtEintraege().begin(), vhsEchtEintraege().end());
    t.insert(t.end(), eigene.begin(), eigene.end());
    return t;
}
