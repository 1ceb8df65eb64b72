#pragma once
// The VHS family's frame. Every VHS effect plays the frame back from a tape:
// the "Original" stage reduces it to the tape band (at most 384 x 432), runs
// the shared tape-signal model (NativVHSSignal) and its own passes there in
// 8-bit integer arithmetic, and scales up once at the end; the "Echt" stage is
// a realistic playback object the effect owns (NativVHSEcht.h).
//
// Threads: everything here runs on the effect worker that calls `rendern`,
// one frame at a time, so nothing is locked. Textures that live between
// frames sit by name in a NativVHSSpeicher and are remade only when their
// size or format changes.
//
// Adding a VHS effect: a class with the seven common fields (name,
// kategorie, optionen = NativVHSEcht::optionen(), echt, signal, speicher,
// tick), a `rendern` that hands over to `echt` when it is on, advances
// `tick`, calls `signal.rechnen(s, tick, wear)` and runs its own kernels
// (files `nvhsXX_*.comp.glsl` that include "nvhsKopf.glsl") through
// `vhsRechnen`, then `vhsAusgeben`; its Shadertext is
// `vhsShadertext({its own entries})`. Register it in Vhs.cpp.

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EffektUniforms.h"
#include "NativerEffekt.h"
#include "Puffer.h"
#include "Textur.h"

class EffektSchritt;

namespace NativVHS {
inline constexpr const char* kKategorie = "Retro & VHS";
// The tape band of a W x H frame: never larger than the frame, at most
// 384 wide and 432 high, sides rounded half to even.
std::pair<int, int> bandGroesse(int breite, int hoehe);
// round half to even, as the design's rint (the FPU's default mode).
double rint(double x);
}  // namespace NativVHS

// Named textures of one owner that live between frames.
class NativVHSSpeicher {
public:
    // The texture `name` at this size and format, made anew when either
    // differs; null when the GPU refuses it (one log line per name).
    Textur* textur(const std::string& name, int breite, int hoehe, Texturformat format = Texturformat::bgra8);
    // The same for any description (a row texture, say).
    Textur* textur(const std::string& name, const TexturBeschreibung& b);
    // True when the last `textur` call made a new texture.
    bool neuGemacht() const { return neu_; }
    // Bytes held by all textures.
    size_t bytes() const;
    std::map<std::string, Textur> t;

private:
    bool neu_ = false;
};

// Parameter records (four floats each) as a new storage buffer; an empty
// list gives one zero record.
Puffer vhsPuffer(const std::vector<Vier>& saetze);
// One compute pass over breite x hoehe threads (16 x 16 groups): textures
// 0..n-1, `u` (with `extra`), the buffers at 1..m. Missing kernel: skipped.
void vhsRechnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                const std::vector<const Puffer*>& puffer, int breite, int hoehe,
                std::optional<Vier> extra = std::nullopt);
// One compute pass of exactly one group of 256 x 1 x 1 threads; the kernel loops over its work.
void vhsGruppe(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
               const std::vector<const Puffer*>& puffer, std::optional<Vier> extra = std::nullopt);
// One full-screen fragment pass into `nach` (else the step's target) with
// textures 0..n-1 and the buffers at 1..m.
void vhsZeichnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                 const std::vector<const Puffer*>& puffer, Textur* nach = nullptr);
// Runs the fragment entry `name` like a compute pass over the size of
// `leinwand`: textures 0..n-1 bound as samplers and as images; the kernel
// writes with imageStore (the same bytes as from a compute pass), the canvas
// receives nothing of use. llvmpipe shares a draw's tiles among its threads
// more evenly than a dispatch's groups.
void vhsFlaechig(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                 Textur& leinwand);
// The band picture scaled up into the step's target (bilinear, clamped, opaque).
// `deckend`: every band pixel already has alpha 1 (written by nvhs_schreib), so
// at the target's own size and format a plain copy gives the same bytes.
void vhsAusgeben(EffektSchritt& s, const Textur& band, bool deckend = false);
// The head's kernel entries every VHS type carries (the signal model).
const Shadertext& vhsKopfEintraege();
// A VHS type's whole kernel text: the head's entries, the realistic stage's, then its own.
Shadertext vhsShadertext(std::initializer_list<const Shadereinstieg*> eigene);
