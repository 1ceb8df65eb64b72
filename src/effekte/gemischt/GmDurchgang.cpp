/*
 * Wraps the GPU work that several effects share, chiefly an edge detector running Sobel, thinning
 * and hysteresis in that order. gradient and zust carry the results from pass to pass. With a tile
 * list, the thinning writes a count that the GPU reads as the size of the hysteresis dispatch, so
 * the CPU never waits for it. Buffers come from the helpers here and are empty on failure, which
 * callers must test.
 */
#include "GmDurchgang.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>

#include "Gpuprotokoll.h"
#include "NativeBildeffekte.h"
#include "Programm.h"

void gmZeichnen(EffektSchritt& s, const std::string& name, Textur* nach, const std::vector<const Textur*>& texturen,
                const std::vector<const Puffer*>& puffer, std::optional<Vier> extra, bool bilder) {
    // Leaves before any buffer is bound if the library has no such draw pipeline.
    if (!s.bibliothek.pipeline(name)) return;
    // A skipped entry still uses up its number: {a, null, b} binds slots 1 and 3.
    for (size_t i = 0; i < puffer.size(); ++i)
        if (puffer[i] && *puffer[i])
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i + 1), puffer[i]->id());
    s.zeichnen(name, nach, texturen, extra, bilder);
}

namespace {

// One group of the hysteresis per tile that the thinning listed: the count
// stays on the GPU as the dispatch's size.
void gmHystereseKacheln(EffektSchritt& s, const std::string& name, Textur& zust, const Puffer& kacheln, Vier extra) {
    const Programm* p = s.bibliothek.computePipeline(name);
    if (!p) return;
    s.gpu.nachrangWarten();
    s.gpu.texturBinden(0, zust, true);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, kacheln.id());
    s.uniformsBinden(extra);
    glUseProgram(p->id());
    // glUniform acts on the current program, so this must follow glUseProgram. A negative location
    // means there is no grid uniform to set.
    if (p->gitterOrt() >= 0)
        glUniform2ui(p->gitterOrt(), static_cast<GLuint>(zust.breite()), static_cast<GLuint>(zust.hoehe()));
    // The same buffer serves twice: as storage for the kernel and as the source of the dispatch
    // size. Offset 0 makes its first three words the group counts, and a count of 0 runs nothing.
    glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, kacheln.id());
    glDispatchComputeIndirect(0);
    glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    // The next hysteresis pass reads what this one stored in zust; without the barrier it could
    // see old values.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    s.gpu.texturenLoesen(1);
}

}  // namespace

size_t gmKachelBytes(int breite, int hoehe) {
    // Partial tiles count as whole ones: 1920 x 1080 gives 120 * 68 = 8160 tiles.
    const size_t kacheln = static_cast<size_t>((std::max(breite, 1) + 15) / 16) * ((std::max(hoehe, 1) + 15) / 16);
    // Three words of dispatch size, then one list word and one flag word per tile: 4 * (3 + 16320)
    // = 65292 bytes for that picture.
    return 4 * (3 + 2 * kacheln);
}

Puffer gmKacheln(int breite, int hoehe) {
    Puffer p = Puffer::erzeugen(gmKachelBytes(breite, hoehe));
    // Zero groups wide, one high, one deep. Just the first number changes as tiles are listed; a
    // zero in either of the others would make every dispatch empty.
    const std::array<uint32_t, 3> verteilung{0, 1, 1};
    if (p && !p.schreiben(verteilung.data(), sizeof(verteilung))) return Puffer();
    return p;
}

void gmCanny(EffektSchritt& s, const std::string& praefix, const Textur& grau, Textur& gradient, Textur& zust,
             const Puffer& schwellen, int durchgaenge, const Puffer* kacheln, Textur* grauAus) {
    const int b = grau.breite();
    const int h = grau.hoehe();
    // A buffer too small for this picture is ignored, and the hysteresis then covers the whole
    // grid.
    const bool gelistet = kacheln && *kacheln && kacheln->groesse() >= gmKachelBytes(b, h);
    if (gelistet) {
        // No tile listed yet: the count and every flag start at 0.
        const uint32_t null = 0;
        // Recovers the tile count from the byte size, 8160 in the example of 1920 x 1080, so the
        // flags start at byte 4 * 8163 = 32652. The clears leave the two ones of the dispatch size
        // and the list words alone.
        const size_t flaggen = (gmKachelBytes(b, h) / 4 - 3) / 2;
        glClearNamedBufferSubData(kacheln->id(), GL_R32UI, 0, 4, GL_RED_INTEGER, GL_UNSIGNED_INT, &null);
        glClearNamedBufferSubData(kacheln->id(), GL_R32UI, static_cast<GLintptr>(4 * (3 + flaggen)),
                                  static_cast<GLsizeiptr>(4 * flaggen), GL_RED_INTEGER, GL_UNSIGNED_INT, &null);
    }
    // A member whose Sobel and thinning are fragment entries draws them.
    const std::string sobel = praefix + "CannySobel";
    const std::string nms = praefix + "CannyNms";
    // The draw pipeline is tried first, the compute kernel otherwise. In the draw, grauAus is
    // passed as a second texture and image access is switched on only if it is given.
    if (s.bibliothek.pipeline(sobel))
        s.zeichnen(sobel, &gradient, std::vector<const Textur*>{&grau, grauAus}, std::nullopt, grauAus != nullptr);
    else
        s.rechnen(sobel, {&grau, &gradient}, {}, b, h);
    if (s.bibliothek.pipeline(nms)) {
        gmZeichnen(s, nms, &zust, {&gradient}, {&schwellen, gelistet ? kacheln : nullptr});
        // The hysteresis reads the state as an image and the tile count as its size.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
    } else {
        s.rechnen(nms, {&gradient, &zust}, {&schwellen, gelistet ? kacheln : nullptr}, b, h);
    }
    // Up to 16 steps a dispatch (the kernel's ring): a dispatch costs far more
    // on a CPU driver than the steps, which run in shared memory.
    constexpr int kSchritteJeDurchgang = 16;
    const std::string hysterese = praefix + "CannyHyst";
    // n is the number of the first step in a pass and k how many it runs: 40 steps become (1, 16),
    // (17, 16) and (33, 8). Zero steps run no pass.
    for (int n = 1; n <= durchgaenge; n += kSchritteJeDurchgang) {
        const int k = std::min(kSchritteJeDurchgang, durchgaenge - n + 1);
        const Vier extra{static_cast<float>(n), static_cast<float>(k), 0.0f, 0.0f};
        if (gelistet)
            gmHystereseKacheln(s, hysterese, zust, *kacheln, extra);
        else
            // One group of 64 threads per 16 x 16 tile.
            s.rechnen(hysterese, {&zust}, {}, 64 * ((b + 15) / 16), (h + 15) / 16, extra);
    }
}

Puffer gmSchwellen(float tief, float hoch) {
    Puffer p = Puffer::erzeugen(16);
    const std::array<float, 4> werte{0.0f, tief, hoch, 0.0f};
    // A buffer whose contents could not be written is given up, so callers have one failure to
    // test for.
    if (p && !p.schreiben(werte.data(), sizeof(werte))) return Puffer();
    return p;
}

void gmLeeren(Textur& t) {
    if (!t) return;
    // GL refuses to clear an integer texture with a non-integer format, so the format is chosen by
    // type; the null data pointer means zeros.
    const bool ganz = Textur::ganzzahlig(t.format());
    glClearTexImage(t.id(), 0, ganz ? GL_RED_INTEGER : GL_RGBA, ganz ? GL_UNSIGNED_INT : GL_FLOAT, nullptr);
}

void gmInSchicht(const Textur& von, Textur& feld, int schicht) {
    // Rejects empty textures, a target that is not an array and a layer outside it; the call then
    // does nothing.
    if (!von || !feld || !feld.istFeld() || schicht < 0 || schicht >= feld.beschreibung().schichten) return;
    // GL copies raw texels without conversion, so both formats must match.
    if (von.format() != feld.format()) return;
    // Copies the common area from the origin: 640 x 480 into 512 x 512 moves 512 x 480, and the
    // rest of the layer keeps its contents.
    const int b = std::min(von.breite(), feld.breite());
    const int h = std::min(von.hoehe(), feld.hoehe());
    glCopyImageSubData(von.id(), von.istFeld() ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, 0, 0, 0, 0, feld.id(),
                       GL_TEXTURE_2D_ARRAY, 0, 0, 0, schicht, b, h, 1);
}

void gmOhneSpeicher(EffektSchritt& s, const std::string& effekt, bool& gemeldet) {
    if (!gemeldet) Gpuprotokoll::schreibe(effekt + ": storage cannot be made; the picture passes unchanged");
    // The flag belongs to the caller and is never cleared here, so the log stays quiet afterwards
    // while the picture is still passed on at each call.
    gemeldet = true;
    s.durchreichen();
}
