/*
 * Carries parameter lists to the GPU and starts the passes for the family's effects. `dmZeichnen`
 * has `DmDaten` upload the list and binds it before drawing, while `dmRechnen` passes its buffers
 * straight on.
 */
#include "DmDurchgang.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "Gpuprotokoll.h"
#include "NativeBildeffekte.h"

namespace {
// The largest list of the family is 168 values (the hex stream's densest rows).
constexpr size_t kMindestBytes = 256 * sizeof(float);
}

const Puffer* DmDaten::laden(std::span<const float> werte) {
    // Static because the span only points at it; an empty list is uploaded as this single zero.
    static const float null = 0.0f;
    const std::span<const float> w = werte.empty() ? std::span<const float>(&null, 1) : werte;
    const size_t bytes = w.size_bytes();
    // The buffer grows but never shrinks: 36 floats need 144 bytes and get 1024, so later lists up
    // to that size reuse it.
    if (!puffer_ || puffer_.groesse() < bytes) puffer_ = Puffer::erzeugen(std::max(bytes, kMindestBytes));
    if (!puffer_ || !puffer_.neuBeschreiben(w.data(), bytes)) {
        if (!gemeldet_) Gpuprotokoll::schreibe("Digital & Musik: the parameter buffer cannot be made");
        gemeldet_ = true;
        return nullptr;
    }
    return &puffer_;
}

void dmZeichnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                DmDaten* daten, std::span<const float> werte, std::optional<Vier> extra) {
    // Checked first, so a missing kernel costs no upload and leaves the target untouched.
    if (!s.bibliothek.pipeline(name)) return;
    if (daten && !werte.empty()) {
        const Puffer* p = daten->laden(werte);
        if (!p) {
            // Without its list the kernel would read nothing sensible: show
            // the input rather than stale content.
            s.durchreichen();
            return;
        }
        // Bound before the draw, which reads its list from this slot; a call without a list leaves
        // the slot as it was.
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, p->id());
    }
    s.zeichnen(name, nullptr, texturen, extra);
}

void dmRechnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
               const std::vector<const Puffer*>& puffer, int breite, int hoehe, std::optional<Vier> extra) {
    // An empty size still runs one thread in each direction.
    s.rechnen(name, texturen, puffer, std::max(1, breite), std::max(1, hoehe), extra);
}

Puffer dmPuffer(size_t laenge) { return Puffer::erzeugen(std::max<size_t>(laenge, 16)); }
