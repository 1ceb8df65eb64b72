/*
 * Turns one effect's passes into GL calls: full-screen draws, compute dispatches and texture
 * copies. Draws and dispatches look up their program by name, bind textures and uniforms, run, and
 * unbind the textures again. A missing program or an unusable target ends the pass early without
 * an error, so the target keeps what it held.
 */
#include "EffektSchritt.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "NativeBildeffekte.h"
#include "Programm.h"

void EffektSchritt::uniformsBinden(std::optional<Vier> extra) const {
    EffektUniforms w = u;
    if (extra) w.extra = *extra;
    gpu.uniformsSetzen(w);
}

void EffektSchritt::zeichnen(const std::string& name, Textur* nach, std::optional<std::vector<const Textur*>> texturen,
                             std::optional<Vier> extra, bool bilder) {
    const Programm* p = bibliothek.pipeline(name);
    if (!p) return;
    Textur& z = nach ? *nach : ziel;
    if (!gpu.zielBinden(z)) return;
    glUseProgram(p->id());
    const std::vector<const Textur*> liste = texturen ? *texturen : std::vector<const Textur*>{&eingang};
    // A null entry keeps its place in the list: the index is the unit, so later textures do not
    // move up.
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i]) gpu.texturBinden(static_cast<int>(i), *liste[i], bilder);
    uniformsBinden(extra);
    gpu.streifenZeichnen();
    // GL orders render target writes by itself, but not image writes from a shader; those need the
    // barrier.
    if (bilder) glMemoryBarrier(GL_ALL_BARRIER_BITS);
    gpu.texturenLoesen(static_cast<int>(liste.size()));
}

void EffektSchritt::verteilen(const Programm& p, int breite, int hoehe, int tiefe) {
    if (breite <= 0 || hoehe <= 0 || tiefe <= 0) return;
    glUseProgram(p.id());
    if (p.gitterOrt() >= 0)
        glUniform2ui(p.gitterOrt(), static_cast<GLuint>(breite), static_cast<GLuint>(hoehe));
    const auto& g = p.gruppe();
    // Rounds up to whole groups: 1920 threads at local size 16 give 120 groups, 1921 give 121. The
    // last group can reach past the requested size, which is why the exact size goes to the
    // program as a uniform above.
    const auto gruppen = [](int n, int l) { return static_cast<GLuint>((n + l - 1) / l); };
    glDispatchCompute(gruppen(breite, g[0]), gruppen(hoehe, g[1]), gruppen(tiefe, g[2]));
    // GL tracks no hazards: make the writes visible to every later read.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void EffektSchritt::rechnen(const std::string& name, const std::vector<const Textur*>& texturen,
                            const std::vector<const Puffer*>& puffer, std::optional<int> breite,
                            std::optional<int> hoehe, std::optional<Vier> extra) {
    const Programm* p = bibliothek.computePipeline(name);
    if (!p) return;
    // `verteilen` is static and has no GPU to wait on, so the wait happens here; a pass that calls
    // `verteilen` directly gets none.
    gpu.nachrangWarten();
    for (size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i]) gpu.texturBinden(static_cast<int>(i), *texturen[i], true);
    for (size_t i = 0; i < puffer.size(); ++i)
        if (puffer[i]) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i + 1), puffer[i]->id());
    uniformsBinden(extra);
    verteilen(*p, breite.value_or(ziel.breite()), hoehe.value_or(ziel.hoehe()));
    gpu.texturenLoesen(static_cast<int>(texturen.size()));
}

void EffektSchritt::kopieren(const Textur& von, Textur& nach) {
    // Empty textures, a copy onto itself and differing formats are skipped. Otherwise the common
    // size is copied from the origin: 1920x1080 into 1280x1200 moves 1280x1080.
    if (!von || !nach || &von == &nach || von.format() != nach.format()) return;
    const int b = std::min(von.breite(), nach.breite());
    const int h = std::min(von.hoehe(), nach.hoehe());
    // A 1D array's rows are its layers, counted as the height here too.
    const auto art = [](const Textur& t) {
        return t.istZeilenfeld() ? GL_TEXTURE_1D_ARRAY : t.istFeld() ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    };
    glCopyImageSubData(von.id(), art(von), 0, 0, 0, 0, nach.id(), art(nach), 0, 0, 0, 0, b, h, 1);
}
