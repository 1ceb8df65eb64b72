#pragma once
// The GPU helpers of the transformation family: the two compute passes that
// every transformation needs (a separable Gaussian blur and an area-average
// resize), the compute-pass rule of the family (a missing kernel is noted and
// its pass skipped), the read-back of a frozen picture as RGB bytes, uploads
// of float fields, the ring of per-frame parameter buffers, and the thread
// count of the fluid simulation's one work group.
//
// Threads: the passes, uploads and the ring run on the thread that renders
// the chain (the GL context's). `rgbLesen` runs there too: the frame's
// completion handlers run on it after the GPU has finished. `letzterFehler`
// may be read from any thread.
//
// Kernel names: the shared block of the family (vw_*.glsl) is included by
// each effect under its own prefix, so an effect with prefix "vwa" owns the
// entries "vwa_gauss", "vwa_flaeche", "vwa_ausgabe", "vwa_live" and
// "vwa_szene"; these helpers look them up as prefix + "_gauss" and so on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EffektUniforms.h"
#include "Puffer.h"
#include "Textur.h"
#include "VwFeld.h"

class EffektSchritt;
class VwVorrat;

namespace VwGPU {

// Threads of the fluid simulation's single work group: `VW_THREADS` read
// once (decimal, optional sign; missing or unparsable gives 512), clamped to
// 32 ... 1024, since a work group's size is fixed when its kernel compiles
// and comes from outside here.
int gruppenThreads();
// The same bounded by what the device allows (GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS).
int gruppenThreads(int geraeteGrenze);
// The raw value of a `VW_THREADS` text: the whole text a decimal integer with
// an optional leading "+" or "-", else none.
std::optional<long long> threadsLesen(const char* text);
// The clamp of `gruppenThreads`: 512 without a value, else 32 ... min(1024, grenze).
int threadsBegrenzen(std::optional<long long> wert, int grenze = 1024);

// The last "Kernel fehlt: <name>" of a skipped family pass; nothing acts on it.
std::optional<std::string> letzterFehler();
void fehlerMerken(const std::string& kernel);
void fehlerVergessen();

// Taps on each side of the blur for sigma: k = round(8 sigma + 1) (half away
// from zero); 0 when k < 1, else k / 2.
int gaussRadius(float sigma);

// One family compute pass over max(1, breite) x max(1, hoehe) threads (the
// kernel's fixed group size, whole groups, writes guarded in the kernel):
// textures at units 0, 1, ..., `puffer` at storage bindings 1, 2, ...; a
// missing kernel records "Kernel fehlt: <name>" and skips the pass. False
// when skipped.
bool rechnen(EffektSchritt& s, const std::string& kernel, const std::vector<const Textur*>& texturen,
             const std::vector<const Puffer*>& puffer, int breite, int hoehe, std::optional<Vier> extra = std::nullopt);

// The same pass with its group counts read by the GPU from `gruppen` at
// byte `versatz` (three unsigned ints, as a compute shader wrote them).
bool rechnenIndirekt(EffektSchritt& s, const std::string& kernel, const std::vector<const Textur*>& texturen,
                     const std::vector<const Puffer*>& puffer, const Puffer& gruppen, std::size_t versatz,
                     std::optional<Vier> extra = std::nullopt);

// Blurs a into c through b: prefix + "_gauss" horizontally with `sigma` from
// a into b, then vertically with `sigma2` (else `sigma`) from b into c, both
// over the size of a. The parameters (sigma, radius, direction) travel in the
// pass's `extra`. A failed first pass does not stop the second.
void vwGauss(EffektSchritt& s, const std::string& px, const Textur& a, Textur& b, Textur& c, float sigma,
             std::optional<float> sigma2 = std::nullopt);
// The same two passes through another kernel of the blur's contract (whole
// name, e.g. a blur of fewer channels).
void gaussMit(EffektSchritt& s, const std::string& kernel, const Textur& a, Textur& b, Textur& c, float sigma,
              std::optional<float> sigma2 = std::nullopt);
// Area-average resize of `ein` into `aus` (exact copy at equal sizes):
// prefix + "_flaeche" over the output's size.
void vwFlaeche(EffektSchritt& s, const std::string& px, const Textur& ein, Textur& aus);

// The pixels of a picture texture (bgra8) as RGB bytes, row-major; empty for
// an empty texture. Waits for the GPU work that writes it.
std::vector<std::uint8_t> rgbLesen(const Textur& t);

// An empty texture of the format with sides of at least 1 (empty when the
// GPU refuses).
Textur platz(Texturformat format, int breite, int hoehe);

// A list of float4 records as a storage buffer; an empty list gives 16 bytes
// of zeros. Empty when the GPU refuses.
Puffer vierListe(const std::vector<std::array<float, 4>>& liste);

// A float field as a texture: one channel as r32f, any other count widened
// to rgba32f (VwFeld::rgba); sides at least 1 (a field of size 0 gives a 1 x 1
// texture of zeros). Empty when the GPU refuses. With `vorrat` the texture
// comes from there when one of that kind was made ahead.
Textur feldTextur(const VwFeld& feld, VwVorrat* vorrat = nullptr);

}  // namespace VwGPU

// Textures made ahead of the frame that needs them. On llvmpipe a new
// texture's memory is cleared page by page on the thread that makes it, tens
// of milliseconds for a scene's set: a transformation wishes for its scene's
// textures when it freezes the picture and makes them a few at a time in the
// frames that show the frozen picture while the analysis runs, so the frame
// that takes the scene over only fills them. A texture from here is as new
// (never drawn into). Render thread only.
class VwVorrat {
public:
    struct Art {
        Texturformat format = Texturformat::rgba32f;
        int breite = 1;
        int hoehe = 1;
        bool operator==(const Art& a) const = default;
    };

    // The textures wanted now: made ones that fit stay, the others go.
    void wuenschen(const std::vector<Art>& arten);
    // Makes wished textures until `bytes` of texture memory are made (at
    // least one). True when every wish is made.
    bool fuellen(std::size_t bytes);
    // A made texture of that kind (sides at least 1), else a new one.
    Textur nehmen(Texturformat format, int breite, int hoehe);
    // Textures made and not yet taken.
    std::size_t vorraetig() const { return da_.size(); }
    bool voll() const { return offen_.empty(); }
    void leeren();

private:
    std::vector<std::pair<Art, Textur>> da_;
    std::vector<Art> offen_;
};

// A ring of four reusable GPU buffers for per-frame parameter records, so a
// record written this frame never disturbs a pass of an earlier frame that
// still reads its buffer. Render thread only.
class VwRing {
public:
    // The next buffer, at least `bytes` long: the ring is remade with four
    // buffers of max(16, 2 x bytes) when it holds fewer than four or its first
    // is too short; then i = (i + 1) mod 4. The first call after creation gives
    // the second buffer. An empty buffer when the GPU refuses.
    Puffer& naechster(std::size_t bytes);

    const std::vector<Puffer>& puffer() const { return puffer_; }
    std::size_t i() const { return i_; }

private:
    std::vector<Puffer> puffer_;
    std::size_t i_ = 0;
};
