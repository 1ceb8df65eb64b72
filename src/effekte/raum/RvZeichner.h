#pragma once
// The family's draw pass: one full-screen draw of a kernel into the step's
// target, with the binding rules of every pass (uniforms at block 0) plus the
// family's own: the mip copy at texture unit 0 with the sampler `rvMipRand`
// (trilinear, anisotropic up to 8 on a GPU, clamped to the edge) and again at unit 1
// with `rvMipSpiegel` (the same, mirrored), and the parameter records (four
// floats each) as the uniform block at binding 1 (kernels take screen-space
// derivatives of values made from them, and llvmpipe gives helper
// invocations zeros from storage buffers). An empty list goes
// to the kernel as one record of zeros. A member's own table, when given,
// is texture unit 2, and `extra` the record's per-pass values. A missing
// program skips the pass.
//
// The GL objects (two samplers, the record buffer) are made on first use on
// the context thread and belong to the engine's context.

#include <cstdint>
#include <string>
#include <vector>

#include "EffektUniforms.h"
#include "Puffer.h"
#include "Textur.h"

class EffektSchritt;

class RvZeichner {
public:
    // Records per pass at most (the ripples: two, eight sound drops and
    // sixteen stream drops); the size of the kernels' block.
    static constexpr size_t kMaxRecords = 26;

    RvZeichner() = default;
    ~RvZeichner();
    RvZeichner(const RvZeichner&) = delete;
    RvZeichner& operator=(const RvZeichner&) = delete;

    void rvZeichnen(EffektSchritt& s, const std::string& kernel, const Textur& quelle, const std::vector<Vier>& p,
                    const Textur* tabelle = nullptr, Vier extra = {});

private:
    bool bereit();

    Puffer parameter_;
    uint32_t rand_ = 0;
    uint32_t spiegel_ = 0;
    bool gemeldet_ = false;
};
