/*
 * Keeps the reduced input and the textures derived from it, and runs the passes that fill them. An
 * effect calls vorbereiten first each frame, since it sets the size, refreshes halb_ and drops
 * what no longer fits; blurs, tensor and the effect's own passes follow. The scratch texture hilf_
 * is shared by the Gaussian, bilateral and tensor steps, so its content lasts only until the next
 * of them.
 */
#include "KmAnalyse.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "NativeBildeffekte.h"
#include "Programm.h"

KmAnalyse::~KmAnalyse() {
    // The sampler is a plain GL name that nothing else frees, so the context must be current here.
    // It stays 0 if no pass was bound while a tile existed.
    if (wiederholen_) glDeleteSamplers(1, &wiederholen_);
}

std::pair<int, int> KmAnalyse::groesse(int breite, int hoehe, int teiler) {
    const int t = std::max(teiler, 1);
    // Rounds up, so 1081 with divisor 2 gives 541.
    const auto teil = [t](int seite) { return std::max((seite + t - 1) / t, 1); };
    return {teil(breite), teil(hoehe)};
}

std::vector<bool> KmAnalyse::bilateralZiele(int durchgaenge) {
    std::vector<bool> ziele;
    // True where pass index and pass count differ in parity, which holds for the last index. Three
    // passes give true, false, true; two give false, true.
    for (int i = 0; i < durchgaenge; ++i) ziele.push_back(((i ^ durchgaenge) & 1) == 1);
    return ziele;
}

void KmAnalyse::rechnenAnalyse(EffektSchritt& s, const char* kernel, const std::vector<const Textur*>& texturen,
                               Vier extra) {
    rechnen(s, kernel, texturen, {}, breite_, hoehe_, extra);
}

void KmAnalyse::binden(const std::vector<const Textur*>& texturen, const std::vector<const Puffer*>& puffer) {
    // Binding 0 belongs to the frame's record, so buffer i goes to i + 1. A null entry keeps its
    // number and leaves that binding as it was.
    for (size_t i = 0; i < puffer.size(); ++i)
        if (puffer[i]) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i + 1), puffer[i]->id());
    if (!kachel_) return;
    if (!wiederholen_) {
        glCreateSamplers(1, &wiederholen_);
        glSamplerParameteri(wiederholen_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(wiederholen_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(wiederholen_, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(wiederholen_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // The tile is recognised by its address, so callers must pass the pointer from rauschen() or
    // kachel(). The sampler object overrides the texture's own filter and wrap settings on that
    // unit.
    for (size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i] == &kachel_) glBindSampler(static_cast<GLuint>(i), wiederholen_);
}

void KmAnalyse::zeichnen(EffektSchritt& s, const char* kernel, Textur* nach, const std::vector<const Textur*>& texturen,
                         Vier extra, const std::vector<const Puffer*>& puffer) {
    const Programm* p = s.bibliothek.pipeline(kernel);
    // If the pass is skipped here, the target is not drawn to and a later pass reads whatever it
    // held before.
    if (!p || !s.gpu.zielBinden(nach ? *nach : s.ziel)) return;
    glUseProgram(p->id());
    // Units follow list positions, so a null entry leaves a gap instead of shifting the later
    // textures.
    for (size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i]) s.gpu.texturBinden(static_cast<int>(i), *texturen[i], false);
    binden(texturen, puffer);
    s.uniformsBinden(extra);
    s.gpu.streifenZeichnen();
    s.gpu.texturenLoesen(static_cast<int>(texturen.size()));
}

void KmAnalyse::rechnen(EffektSchritt& s, const char* kernel, const std::vector<const Textur*>& texturen,
                        const std::vector<const Puffer*>& puffer, int breite, int hoehe, Vier extra) {
    const Programm* p = s.bibliothek.computePipeline(kernel);
    if (!p) return;
    for (size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i]) s.gpu.texturBinden(static_cast<int>(i), *texturen[i], true);
    binden(texturen, puffer);
    s.uniformsBinden(extra);
    EffektSchritt::verteilen(*p, breite, hoehe);
    s.gpu.texturenLoesen(static_cast<int>(texturen.size()));
}

bool KmAnalyse::vorbereiten(EffektSchritt& s, bool tensor) {
    const auto [b, h] = groesse(s.ziel.breite(), s.ziel.hoehe(), teiler_);
    // An empty halb_ also leads in here, so a failed creation is tried again next frame. Clearing
    // the map invalidates pointers that textur returned earlier, and the average restarts because
    // the old tensor is gone.
    if (!halb_ || b != breite_ || h != hoehe_) {
        breite_ = b;
        hoehe_ = h;
        halb_ = Textur::erzeugen({Texturformat::bgra8, b, h});
        hilf_ = Textur::erzeugen({Texturformat::rgba16f, b, h});
        texturen_.clear();
        verlaufGueltig_ = false;
    }
    if (!halb_ || !hilf_) return false;
    if (!tensor) {
        zeichnen(s, "kmVerkleinern", &halb_, {&s.eingang},
                 Vier{0.0f, 0.0f, static_cast<float>(breite_), static_cast<float>(hoehe_)});
        return true;
    }
    Textur* roh = textur("tensorRoh", Texturformat::rgba16f);
    if (!roh) return false;
    // One compute pass writes both the reduced copy and the raw tensor, so the separate reducing
    // draw is not needed in this case.
    rechnenAnalyse(s, "kmVerkleinernTensor", {&s.eingang, &halb_, roh}, s.u.extra);
    return true;
}

Textur* KmAnalyse::textur(const std::string& name, Texturformat format) {
    // The format counts only when the name is new; an existing texture is returned whatever format
    // is asked for. Map entries do not move on insertion, so returned pointers hold until
    // vorbereiten clears the map.
    auto it = texturen_.find(name);
    if (it == texturen_.end()) {
        Textur t = Textur::erzeugen({format, std::max(breite_, 1), std::max(hoehe_, 1)});
        // A failure is not stored, so the next call tries again.
        if (!t) return nullptr;
        it = texturen_.emplace(name, std::move(t)).first;
    }
    return &it->second;
}

const Textur* KmAnalyse::gefunden(const std::string& name) const {
    const auto it = texturen_.find(name);
    return it == texturen_.end() ? nullptr : &it->second;
}

void KmAnalyse::gauss(EffektSchritt& s, const Textur& von, Textur& nach, float sigma) {
    // Blurs across into hilf_, then down into the target. The source must therefore not be hilf_
    // itself, while source and target may be the same texture.
    zeichnen(s, "kmGauss", &hilf_, {&von}, Vier{sigma, 1.0f, 0.0f, 0.0f});
    zeichnen(s, "kmGauss", &nach, {&hilf_}, Vier{sigma, 0.0f, 1.0f, 0.0f});
}

Textur* KmAnalyse::gauss(EffektSchritt& s, const Textur& von, const std::string& nach, Texturformat format,
                         float sigma) {
    Textur* t = textur(nach, format);
    if (t) gauss(s, von, *t, sigma);
    return t;
}

Textur* KmAnalyse::bilateral(EffektSchritt& s, const std::string& name, int durchgaenge, float farbSigma) {
    Textur* benannt = textur(name, Texturformat::bgra8);
    if (!benannt) return nullptr;
    const Textur* quelle = &halb_;
    for (const bool insBenannte : bilateralZiele(durchgaenge)) {
        Textur* nach = insBenannte ? benannt : &hilf_;
        zeichnen(s, "kmBilateral", nach, {quelle}, Vier{farbSigma, 0.0f, 0.0f, 0.0f});
        // Each pass reads what the one before wrote. As the targets alternate and the first source
        // is halb_, no pass reads its own target.
        quelle = nach;
    }
    return benannt;
}

Textur* KmAnalyse::rauschen(EffektSchritt& s) {
    if (!kachel_) {
        kachel_ = Textur::erzeugen({Texturformat::rgba16f, kKachelSeite, kKachelSeite});
        if (!kachel_) return nullptr;
        // Filled only in the call that creates it; later calls return the kept tile.
        s.rechnen("kmRauschFuellen", {&kachel_}, {}, kKachelSeite, kKachelSeite, s.u.extra);
    }
    return &kachel_;
}

// Needs vorbereiten with tensor set earlier in the frame, because that pass writes "tensorRoh";
// otherwise textur would merely create it or return old content.
Textur* KmAnalyse::struktur(EffektSchritt& s, float sigma) {
    Textur* roh = textur("tensorRoh", Texturformat::rgba16f);
    Textur* tensor = textur("tensor", Texturformat::rgba16f);
    if (!roh || !tensor) return nullptr;
    zeichnen(s, "kmGauss", &hilf_, {roh}, Vier{sigma, 1.0f, 0.0f, 0.0f});
    // Does the downward half of the blur and the blend in one pass. A flag of 0 marks the kept
    // tensor as unusable, as on the first frame, after a size change or after verlaufNeu.
    rechnenAnalyse(s, "kmTensorVerlauf", {&hilf_, tensor}, Vier{sigma, verlaufGueltig_ ? 1.0f : 0.0f, 0.0f, 0.0f});
    verlaufGueltig_ = true;
    return tensor;
}
