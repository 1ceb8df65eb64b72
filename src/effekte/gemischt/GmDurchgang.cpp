#include "GmDurchgang.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>

#include "Gpuprotokoll.h"
#include "NativeBildeffekte.h"

void gmZeichnen(EffektSchritt& s, const std::string& name, Textur* nach, const std::vector<const Textur*>& texturen,
                const std::vector<const Puffer*>& puffer, std::optional<Vier> extra) {
    if (!s.bibliothek.pipeline(name)) return;
    for (size_t i = 0; i < puffer.size(); ++i)
        if (puffer[i] && *puffer[i])
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i + 1), puffer[i]->id());
    s.zeichnen(name, nach, texturen, extra);
}

void gmCanny(EffektSchritt& s, const std::string& praefix, const Textur& grau, Textur& gradient, Textur& zust,
             const Puffer& schwellen, int durchgaenge) {
    const int b = grau.breite();
    const int h = grau.hoehe();
    s.rechnen(praefix + "CannySobel", {&grau, &gradient}, {}, b, h);
    s.rechnen(praefix + "CannyNms", {&gradient, &zust}, {&schwellen}, b, h);
    // Up to 16 steps a dispatch (the kernel's ring): a dispatch costs far more
    // on a CPU driver than the steps, which run in shared memory.
    constexpr int kSchritteJeDurchgang = 16;
    const std::string hysterese = praefix + "CannyHyst";
    for (int n = 1; n <= durchgaenge; n += kSchritteJeDurchgang) {
        const int k = std::min(kSchritteJeDurchgang, durchgaenge - n + 1);
        s.rechnen(hysterese, {&zust}, {}, b, h, Vier{static_cast<float>(n), static_cast<float>(k), 0.0f, 0.0f});
    }
}

Puffer gmSchwellen(float tief, float hoch) {
    Puffer p = Puffer::erzeugen(16);
    const std::array<float, 4> werte{0.0f, tief, hoch, 0.0f};
    if (p && !p.schreiben(werte.data(), sizeof(werte))) return Puffer();
    return p;
}

void gmInSchicht(const Textur& von, Textur& feld, int schicht) {
    if (!von || !feld || !feld.istFeld() || schicht < 0 || schicht >= feld.beschreibung().schichten) return;
    if (von.format() != feld.format()) return;
    const int b = std::min(von.breite(), feld.breite());
    const int h = std::min(von.hoehe(), feld.hoehe());
    glCopyImageSubData(von.id(), von.istFeld() ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, 0, 0, 0, 0, feld.id(),
                       GL_TEXTURE_2D_ARRAY, 0, 0, 0, schicht, b, h, 1);
}

void gmOhneSpeicher(EffektSchritt& s, const std::string& effekt, bool& gemeldet) {
    if (!gemeldet) Gpuprotokoll::schreibe(effekt + ": storage cannot be made; the picture passes unchanged");
    gemeldet = true;
    s.durchreichen();
}
