#include "RvZeichner.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "NativeBildeffekte.h"
#include "Programm.h"

namespace {

// Mesa's software rasterisers take several times as long for every
// anisotropic fetch, even an isotropic one, which would put each member of
// the family far beyond its frame budget there; they filter trilinearly.
bool anisotropSinnvoll() {
    if (epoxy_gl_version() < 46 && !epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") &&
        !epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        return false;
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    return name.find("llvmpipe") == std::string::npos && name.find("softpipe") == std::string::npos;
}

GLuint mipAbtaster(GLenum rand) {
    GLuint s = 0;
    glCreateSamplers(1, &s);
    if (!s) return 0;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, rand);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, rand);
    if (anisotropSinnvoll()) {
        GLfloat grenze = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &grenze);
        glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, std::clamp(grenze, 1.0f, 8.0f));
    }
    return s;
}

}  // namespace

RvZeichner::~RvZeichner() {
    // The engine's context is current while its effects are destroyed.
    if (rand_) glDeleteSamplers(1, &rand_);
    if (spiegel_) glDeleteSamplers(1, &spiegel_);
}

bool RvZeichner::bereit() {
    if (!parameter_) parameter_ = Puffer::erzeugen(kMaxRecords * sizeof(Vier));
    if (!rand_) rand_ = mipAbtaster(GL_CLAMP_TO_EDGE);
    if (!spiegel_) spiegel_ = mipAbtaster(GL_MIRRORED_REPEAT);
    return parameter_ && rand_ && spiegel_;
}

void RvZeichner::rvZeichnen(EffektSchritt& s, const std::string& kernel, const Textur& quelle,
                            const std::vector<Vier>& p, const Textur* tabelle, Vier extra) {
    if (!bereit()) {
        if (!gemeldet_) Gpuprotokoll::schreibe("Raum & Verzerrung: samplers or parameter buffer cannot be made");
        gemeldet_ = true;
        s.durchreichen();
        return;
    }
    const Programm* programm = s.bibliothek.pipeline(kernel);
    if (!programm || !s.gpu.zielBinden(s.ziel)) return;

    // A fixed block the size of the buffer: no allocation per frame.
    std::array<Vier, kMaxRecords> block{};
    std::copy_n(p.begin(), std::min(p.size(), kMaxRecords), block.begin());
    parameter_.neuBeschreiben(block.data(), sizeof(block));

    glUseProgram(programm->id());
    s.gpu.texturBinden(0, quelle, false);
    s.gpu.texturBinden(1, quelle, false);
    glBindSampler(0, rand_);
    glBindSampler(1, spiegel_);
    if (tabelle) s.gpu.texturBinden(2, *tabelle, false);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, parameter_.id());
    s.uniformsBinden(extra);
    s.gpu.streifenZeichnen();
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    s.gpu.texturenLoesen(tabelle ? 3 : 2);
}
