/*
 * Puts a pass's records into a storage buffer, binds it at index 1 and starts the draw or compute
 * pass. Both entry points clear the byte count, look up the pipeline, let binden choose the kept
 * or a fresh buffer, and then hand over to the step.
 */
#include "GrZeichner.h"

#include <epoxy/gl.h>

#include "NativeBildeffekte.h"

const Puffer* GrZeichner::binden(const std::vector<Vier>& daten) {
    static const std::vector<Vier> null{Vier{}};
    const std::vector<Vier>& liste = daten.empty() ? null : daten;
    const size_t bytes = liste.size() * sizeof(Vier);
    if (liste.size() <= kInlineSaetze) {
        if (!inline_) inline_ = Puffer::erzeugen(kInlineSaetze * sizeof(Vier));
        if (!inline_ || !inline_.neuBeschreiben(liste.data(), bytes)) return nullptr;
        // Counts the list, not the buffer's capacity: three records give 48 bytes.
        letzteBytes_ = bytes;
        return &inline_;
    }
    gross_ = Puffer::erzeugen(bytes);
    if (!gross_ || !gross_.schreiben(liste.data(), bytes)) return nullptr;
    letzteBytes_ = bytes;
    return &gross_;
}

void GrZeichner::zeichnen(EffektSchritt& s, const std::string& name, Textur* nach,
                          const std::vector<const Textur*>& texturen, const std::vector<Vier>& daten) {
    letzteBytes_ = 0;
    // Tested before binden, so a skipped pass neither rewrites the buffer nor changes the binding.
    if (!s.bibliothek.pipeline(name)) return;
    const Puffer* p = binden(daten);
    // Without a buffer index 1 stays unbound and the draw still happens.
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, p ? p->id() : 0);
    s.zeichnen(name, nach, texturen);
}

void GrZeichner::rechnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                         const std::vector<Vier>& daten, int breite, int hoehe) {
    letzteBytes_ = 0;
    if (!s.bibliothek.computePipeline(name)) return;
    const Puffer* p = binden(daten);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, p ? p->id() : 0);
    s.rechnen(name, texturen, {}, breite, hoehe);
}
