#pragma once
// One effect's work for one frame: the frame's command buffer, the GPU, the
// input and target textures (same size, picture format, never the same
// texture), the uniform record and the engine for kernel look-up. Effects
// keep no reference to it after `rendern` returns.
//
// Pass rules, also for a family's own pass operations: uniforms at block 0;
// textures at units 0, 1, ... in list order (sampler unit i, and image unit i
// in compute passes); storage buffers at 1, 2, ...; a kernel that no compiled
// library holds skips its pass without a message. `extra` given to one pass
// does not change `u` for the next.

#include <optional>
#include <string>
#include <vector>

#include "BGRABild.h"
#include "Befehlspuffer.h"
#include "EffektUniforms.h"
#include "GPU.h"
#include "Puffer.h"
#include "Textur.h"

class NativeBildeffekte;
class Programm;

class EffektSchritt {
public:
    EffektSchritt(Befehlspuffer& cb, GPU& gpu, const Textur& eingang, Textur& ziel, const EffektUniforms& u,
                  NativeBildeffekte& bibliothek, const BGRABild* eingangsPuffer)
        : cb(cb), gpu(gpu), eingang(eingang), ziel(ziel), u(u), bibliothek(bibliothek), eingangsPuffer(eingangsPuffer) {}

    Befehlspuffer& cb;
    GPU& gpu;
    const Textur& eingang;
    Textur& ziel;
    EffektUniforms u;
    NativeBildeffekte& bibliothek;
    // The chain's input picture on the CPU: only for the first effect of a chain.
    const BGRABild* eingangsPuffer;

    // One full-screen draw with fragment entry `name` into `nach` (else
    // `ziel`), sampling `texturen` (else `eingang` alone). With `bilder`
    // every texture is also bound as an image, and what the entry writes
    // there is visible to every later read, as after `rechnen`.
    void zeichnen(const std::string& name, Textur* nach = nullptr,
                  std::optional<std::vector<const Textur*>> texturen = std::nullopt,
                  std::optional<Vier> extra = std::nullopt, bool bilder = false);
    // One compute pass over exactly breite x hoehe threads (default: `ziel`'s
    // size), in whole groups of the kernel's local size; every texture of the
    // list is readable by sampler and readable and writable as image.
    void rechnen(const std::string& name, const std::vector<const Textur*>& texturen,
                 const std::vector<const Puffer*>& puffer = {}, std::optional<int> breite = std::nullopt,
                 std::optional<int> hoehe = std::nullopt, std::optional<Vier> extra = std::nullopt);
    // Texture-to-texture copy of level 0 (same format; the common size).
    void kopieren(const Textur& von, Textur& nach);
    // `ziel` = `eingang`: the effect's way of showing the input unchanged
    // when it cannot work this frame.
    void durchreichen() { kopieren(eingang, ziel); }

    // ---- For a family's own pass operations. ----
    // Binds `u` (with `extra` when given) at uniform block 0.
    void uniformsBinden(std::optional<Vier> extra) const;
    // Compute dispatch of a found program over breite x hoehe x tiefe threads,
    // with the barrier that makes its writes visible to every later pass.
    static void verteilen(const Programm& p, int breite, int hoehe, int tiefe = 1);
};
