/*
 * Starts compute kernels and supplies the textures and buffers they work on. The blur and area
 * helpers go through `rechnen`, which, like `rechnenIndirekt`, notes a missing kernel in one
 * process-wide message instead of dispatching. `VwVorrat` spreads the making of textures over
 * several calls: `wuenschen` sets the list, `fuellen` works it off within a byte budget, and
 * `nehmen` hands textures out. `feldTextur` can draw on that stock, while `VwRing` rotates small
 * parameter buffers.
 */
#include "VwGPU.h"

#include <epoxy/gl.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "EffektSchritt.h"
#include "NativeBildeffekte.h"
#include "Programm.h"

namespace VwGPU {

namespace {

// Outputs a thread of the blur kernel makes (vwGaussJe in vw_gauss.glsl).
constexpr int kGaussJe = 8;

// Guards `fehler`; readers get a copy, so no reference outlives the lock.
std::mutex fehlerSperre;
std::optional<std::string> fehler;

}  // namespace

// Accepts a whole decimal number and nothing around it: "+64" gives 64 and "-5" gives -5, while
// "64x", " 64", an empty text and a number too large for long long give none.
std::optional<long long> threadsLesen(const char* text) {
    if (!text) return std::nullopt;
    const char* anfang = text;
    const char* ende = text + std::strlen(text);
    // from_chars takes a "-" but no "+"; a sign alone is no number.
    if (anfang != ende && *anfang == '+') ++anfang;
    if (anfang == ende || *anfang == '+') return std::nullopt;
    long long wert = 0;
    const auto [rest, fall] = std::from_chars(anfang, ende, wert);
    if (fall != std::errc() || rest != ende) return std::nullopt;
    return wert;
}

int threadsBegrenzen(std::optional<long long> wert, int grenze) {
    // At least 32, so that the clamp below never gets an upper bound under its lower one. A limit
    // of 2048 gives 1024, a limit of 16 gives 32.
    const long long oben = std::max(32, std::min(1024, grenze));
    // Without a setting 512 applies, or less if the limit is lower: 256 stays 256.
    if (!wert) return static_cast<int>(std::min<long long>(512, oben));
    return static_cast<int>(std::clamp<long long>(*wert, 32, oben));
}

// Read once, on first use.
static const std::optional<long long>& threadsRoh() {
    static const std::optional<long long> roh = threadsLesen(std::getenv("VW_THREADS"));
    return roh;
}

int gruppenThreads() { return threadsBegrenzen(threadsRoh()); }

int gruppenThreads(int geraeteGrenze) { return threadsBegrenzen(threadsRoh(), geraeteGrenze); }

std::optional<std::string> letzterFehler() {
    std::lock_guard<std::mutex> l(fehlerSperre);
    return fehler;
}

void fehlerMerken(const std::string& kernel) {
    std::lock_guard<std::mutex> l(fehlerSperre);
    // Replaces an earlier message, so the last missing kernel is the one reported.
    fehler = "Kernel fehlt: " + kernel;
}

void fehlerVergessen() {
    std::lock_guard<std::mutex> l(fehlerSperre);
    fehler.reset();
}

int gaussRadius(float sigma) {
    // Half of an odd window width: sigma 1 gives 9 and radius 4, sigma 2 gives 17 and radius 8.
    const double k = std::round(8.0 * static_cast<double>(sigma) + 1.0);
    // Written as a negation so that NaN, which fails every comparison, also ends here.
    if (!(k >= 1.0)) return 0;
    // Capped before the cast, because converting a double beyond the range of int is undefined.
    return static_cast<int>(std::min(k, 1.0e6)) / 2;
}

// True means that the kernel was found and the call passed on. Sizes below 1 are raised to 1, so a
// caller with nothing to do must not call at all.
bool rechnen(EffektSchritt& s, const std::string& kernel, const std::vector<const Textur*>& texturen,
             const std::vector<const Puffer*>& puffer, int breite, int hoehe, std::optional<Vier> extra) {
    if (!s.bibliothek.computePipeline(kernel)) {
        fehlerMerken(kernel);
        return false;
    }
    s.rechnen(kernel, texturen, puffer, std::max(1, breite), std::max(1, hoehe), extra);
    return true;
}

// The group counts come from the buffer `gruppen` at byte offset `versatz`, so an earlier pass can
// decide on the GPU how much work follows.
bool rechnenIndirekt(EffektSchritt& s, const std::string& kernel, const std::vector<const Textur*>& texturen,
                     const std::vector<const Puffer*>& puffer, const Puffer& gruppen, std::size_t versatz,
                     std::optional<Vier> extra) {
    const Programm* p = s.bibliothek.computePipeline(kernel);
    if (!p || !gruppen) {
        if (!p) fehlerMerken(kernel);
        return false;
    }
    s.gpu.nachrangWarten();
    // A null entry is skipped but keeps its number, so the later textures stay at the bindings the
    // kernel expects. The buffers below follow the same rule, starting at binding 1.
    for (std::size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i]) s.gpu.texturBinden(static_cast<int>(i), *texturen[i], true);
    for (std::size_t i = 0; i < puffer.size(); ++i)
        if (puffer[i] && *puffer[i])
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i + 1), puffer[i]->id());
    s.uniformsBinden(extra);
    glUseProgram(p->id());
    // The indirect dispatch reads its counts from whatever is bound to this target, so the binding
    // must precede it.
    glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, gruppen.id());
    glDispatchComputeIndirect(static_cast<GLintptr>(versatz));
    glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    // Shader writes are not ordered by themselves; the barrier makes them visible to the passes
    // and reads that follow.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    s.gpu.texturenLoesen(static_cast<int>(texturen.size()));
    return true;
}

void vwGauss(EffektSchritt& s, const std::string& px, const Textur& a, Textur& b, Textur& c, float sigma,
             std::optional<float> sigma2) {
    gaussMit(s, px + "_gauss", a, b, c, sigma, sigma2);
}

// A separable blur: `a` across into `b`, then `b` down into `c`. `b` is overwritten on the way,
// and `sigma2` allows another strength for the second direction.
void gaussMit(EffektSchritt& s, const std::string& name, const Textur& a, Textur& b, Textur& c, float sigma,
              std::optional<float> sigma2) {
    const float zweites = sigma2.value_or(sigma);
    // The kernel makes kGaussJe outputs a thread along the blur's direction.
    const int quer = (a.breite() + kGaussJe - 1) / kGaussJe;
    // Rounded up so that the last partial strip is covered: a height of 1080 gives 135 threads,
    // 1081 gives 136.
    const int runter = (a.hoehe() + kGaussJe - 1) / kGaussJe;
    rechnen(s, name, {&a, &b}, {}, quer, a.hoehe(), Vier{sigma, static_cast<float>(gaussRadius(sigma)), 0.0f, 0.0f});
    // Must follow the first pass, whose output it reads; the 1 in the third place selects the
    // vertical direction.
    rechnen(s, name, {&b, &c}, {}, a.breite(), runter, Vier{zweites, static_cast<float>(gaussRadius(zweites)), 1.0f, 0.0f});
}

void vwFlaeche(EffektSchritt& s, const std::string& px, const Textur& ein, Textur& aus) {
    rechnen(s, px + "_flaeche", {&ein, &aus}, {}, aus.breite(), aus.hoehe());
}

std::vector<std::uint8_t> rgbLesen(const Textur& t) {
    if (!t || t.format() != Texturformat::bgra8) return {};
    const BGRABild bild = t.auslesen();
    const std::size_t n = static_cast<std::size_t>(bild.breite) * static_cast<std::size_t>(bild.hoehe);
    // Checked before the loop, which would otherwise read past the end of a short read-back.
    if (bild.daten.size() < n * 4) return {};
    std::vector<std::uint8_t> rgb(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        // B, G, R, A in memory; the fourth byte is dropped.
        rgb[i * 3 + 0] = bild.daten[i * 4 + 2];
        rgb[i * 3 + 1] = bild.daten[i * 4 + 1];
        rgb[i * 3 + 2] = bild.daten[i * 4 + 0];
    }
    return rgb;
}

Puffer vierListe(const std::vector<std::array<float, 4>>& liste) {
    const std::size_t bytes = liste.size() * sizeof(std::array<float, 4>);
    // At least 16 bytes, so an empty list still gets a buffer to bind. Its content is then
    // unwritten, and users must go by the count.
    Puffer p = Puffer::erzeugen(std::max<std::size_t>(16, bytes));
    if (p && bytes) p.schreiben(liste.data(), bytes);
    return p;
}

Textur platz(Texturformat format, int breite, int hoehe) {
    TexturBeschreibung d;
    d.format = format;
    d.breite = std::max(1, breite);
    d.hoehe = std::max(1, hoehe);
    return Textur::erzeugen(d);
}

Textur feldTextur(const VwFeld& feld, VwVorrat* vorrat) {
    const bool einKanal = feld.k == 1;
    const Texturformat format = einKanal ? Texturformat::r32f : Texturformat::rgba32f;
    Textur t = vorrat ? vorrat->nehmen(format, feld.b, feld.h) : platz(format, feld.b, feld.h);
    if (!t) return t;
    // Taken from the texture, not the field: a field of 0 x 0 gets a texture of one pixel, which
    // still needs one pixel of zeros.
    const std::size_t pixel = static_cast<std::size_t>(t.breite()) * static_cast<std::size_t>(t.hoehe());
    // `rohHochladen` receives a bare pointer, so the length is settled here. A field of 4 x 3 x 3
    // must hold 36 values; one that does not fit is replaced by zeros.
    const bool passt = feld.b >= 1 && feld.h >= 1 && feld.k >= 1 && feld.d.size() == feld.pixel() * feld.k;
    if (einKanal) {
        if (passt) t.rohHochladen(feld.d.data());
        else t.rohHochladen(std::vector<float>(pixel, 0.0f).data());
    } else if (!passt) {
        t.rohHochladen(std::vector<float>(pixel * 4, 0.0f).data());
    } else if (feld.k == 4) {
        t.rohHochladen(feld.d.data());  // already the texture's layout: no widened copy
    } else {
        t.rohHochladen(feld.rgba().data());
    }
    return t;
}

}  // namespace VwGPU

namespace {

// The price of a texture in the budget of `fuellen`: 640 x 480 in rgba32f costs 16 x 307200 =
// 4915200 bytes.
std::size_t vwGpuVorratBytes(const VwVorrat::Art& a) {
    std::size_t texel = 16;
    switch (a.format) {
        case Texturformat::bgra8:
        case Texturformat::r16f:
        case Texturformat::r32f:
        case Texturformat::r32ui:
        case Texturformat::rg16f: texel = 4; break;
        case Texturformat::r8: texel = 1; break;
        case Texturformat::rg8: texel = 2; break;
        case Texturformat::rg32f:
        case Texturformat::rgba16f: texel = 8; break;
        case Texturformat::rgba32f: texel = 16; break;
    }
    return texel * static_cast<std::size_t>(a.breite) * static_cast<std::size_t>(a.hoehe);
}

// Raises sizes to 1 as `platz` does, so that a wish and a later request for the same texture
// compare equal.
VwVorrat::Art vwGpuVorratArt(Texturformat format, int breite, int hoehe) {
    return {format, std::max(1, breite), std::max(1, hoehe)};
}

}  // namespace

void VwVorrat::wuenschen(const std::vector<Art>& arten) {
    std::vector<std::pair<Art, Textur>> behalten;
    offen_.clear();
    for (const Art& w : arten) {
        const Art a = vwGpuVorratArt(w.format, w.breite, w.hoehe);
        auto it = std::find_if(da_.begin(), da_.end(), [&](const auto& d) { return d.first == a && d.second; });
        if (it != da_.end()) {
            // A match leaves the old stock at once, so two equal wishes need two textures.
            behalten.push_back(std::move(*it));
            da_.erase(it);
        } else {
            offen_.push_back(a);
        }
    }
    // Textures nobody wished for again are released by this assignment.
    da_ = std::move(behalten);
}

bool VwVorrat::fuellen(std::size_t bytes) {
    std::size_t gemacht = 0;
    // The first texture is made whatever it costs, so each call makes progress even with a budget
    // of 0. With 10000000 bytes and textures of 4915200, two are made and the third waits.
    while (!offen_.empty() && (gemacht == 0 || gemacht + vwGpuVorratBytes(offen_.front()) <= bytes)) {
        const Art a = offen_.front();
        offen_.erase(offen_.begin());
        Textur t = VwGPU::platz(a.format, a.breite, a.hoehe);
        // A failed attempt is charged too and its wish is gone, so it is not retried here;
        // `nehmen` makes another attempt when asked.
        gemacht += vwGpuVorratBytes(a);
        if (t) da_.emplace_back(a, std::move(t));
    }
    return offen_.empty();
}

// The texture leaves the stock and belongs to the caller. What is not in stock is made at once,
// and the result can be empty if that fails.
Textur VwVorrat::nehmen(Texturformat format, int breite, int hoehe) {
    const Art a = vwGpuVorratArt(format, breite, hoehe);
    auto it = std::find_if(da_.begin(), da_.end(), [&](const auto& d) { return d.first == a; });
    if (it == da_.end()) return VwGPU::platz(a.format, a.breite, a.hoehe);
    Textur t = std::move(it->second);
    da_.erase(it);
    return t;
}

void VwVorrat::leeren() {
    da_.clear();
    offen_.clear();
}

Puffer& VwRing::naechster(std::size_t bytes) {
    // Buffers get twice the requested size, so modest growth needs no rebuild: 32 bytes give
    // buffers of 64. A rebuild destroys the old ones, and references returned earlier end with
    // them.
    if (puffer_.size() < 4 || !puffer_[0] || puffer_[0].groesse() < bytes) {
        puffer_.clear();
        for (int k = 0; k < 4; ++k) puffer_.push_back(Puffer::erzeugen(std::max<std::size_t>(16, 2 * bytes)));
    }
    // Without a rebuild, a buffer comes up again on the fourth call after its last use, which
    // keeps the records of successive calls apart.
    i_ = (i_ + 1) % puffer_.size();
    return puffer_[i_];
}
