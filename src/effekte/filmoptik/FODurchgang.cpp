/*
 * Runs a named pass with its records at storage buffer 1, held in a buffer that the caller's
 * `FOParameter` owns. Both pass functions look for the pipeline first, then load the records, then
 * draw or dispatch, so a pass without its pipeline uploads nothing.
 */
#include "FODurchgang.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "Gpuprotokoll.h"
#include "NativeBildeffekte.h"

namespace {

constexpr size_t kRecordBytes = sizeof(Vier);

void pufferBinden(const Puffer* p, GLuint stelle) {
    if (p) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, stelle, p->id());
}

}  // namespace

const Puffer* FOParameter::laden(const std::vector<Vier>& p) {
    static const std::vector<Vier> null(1, Vier{});
    const std::vector<Vier>& r = p.empty() ? null : p;
    const size_t bytes = r.size() * kRecordBytes;
    // The buffer is replaced only when too small. It holds at least 16 records of 16 bytes, 256 in
    // all, which 20 records (320 bytes) outgrow.
    if (!puffer_ || puffer_.groesse() < bytes) puffer_ = Puffer::erzeugen(std::max<size_t>(bytes, 16 * kRecordBytes));
    if (!puffer_ || !puffer_.neuBeschreiben(r.data(), bytes)) {
        if (!gemeldet_) Gpuprotokoll::schreibe("Film & Optik: the parameter buffer cannot be made");
        gemeldet_ = true;
        return nullptr;
    }
    // The same buffer each time, so the next call overwrites these records; issue the pass before
    // loading again.
    return &puffer_;
}

void foZeichnen(EffektSchritt& s, FOParameter& par, const std::string& name, Textur* nach,
                const std::vector<const Textur*>& texturen, const std::vector<Vier>& p, const Puffer* zusatz) {
    if (!s.bibliothek.pipeline(name)) return;
    const Puffer* werte = par.laden(p);
    if (!werte) {
        // Without its records the pass cannot run; the output shows the input
        // rather than stale content.
        if (!nach) s.durchreichen();
        return;
    }
    pufferBinden(werte, 1);
    pufferBinden(zusatz, 2);
    s.zeichnen(name, nach, texturen);
}

void foRechnen(EffektSchritt& s, FOParameter& par, const std::string& name, const std::vector<const Textur*>& texturen,
               const std::vector<Vier>& p, const Puffer* zusatz) {
    // The last texture sets the dispatch size below, so it must not be null.
    if (texturen.empty() || !texturen.back() || !s.bibliothek.computePipeline(name)) return;
    const Puffer* werte = par.laden(p);
    if (!werte) return;
    std::vector<const Puffer*> puffer{werte};
    if (zusatz) puffer.push_back(zusatz);
    s.rechnen(name, texturen, puffer, texturen.back()->breite(), texturen.back()->hoehe());
}
