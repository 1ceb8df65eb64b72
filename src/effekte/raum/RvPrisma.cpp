/*
 * Extends the base frame with a compute pass. `rendern` takes the records, sizes the point table
 * to the cells in reach, builds the mip copy, fills the table for the crystal and then draws. Both
 * kernels receive the same first cell, so they agree on which texel belongs to which cell.
 */
#include "RvPrisma.h"

#include <cmath>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "raum_shader.h"

const Shadertext& RvPrisma::shader() const {
    // The order matters: the base class draws with the last entry, so the table's kernel has to
    // stand first.
    static const Shadertext t{&shader::raum::rvPrismaPunkte, &shader::raum::rvPrisma};
    return t;
}

const EffektOptionen& RvPrisma::optionsliste() const {
    static const EffektOptionen o{{"Facetten", {"Kristall", "Waben", "Dreiecke"}},
                                  {"Größe", {"Mittel", "Fein", "Grob"}},
                                  {"Dispersion", {"Mittel", "Stark", "Aus"}},
                                  {"Ton", {"Bass", "Aus"}}};
    return o;
}

std::vector<Vier> RvPrisma::parameter(float t, float g, float, float) const {
    constexpr float kZelle[] = {0.12f, 0.065f, 0.22f};
    constexpr float kDispersion[] = {0.25f, 0.6f, 0.0f};
    return {Vier{static_cast<float>(stelle("Facetten")), kZelle[stelle("Größe")], 0.45f,
                 kDispersion[stelle("Dispersion")]},
            Vier{t, g, 0.0f, 0.0f}};
}

RvPrisma::Zellbereich RvPrisma::zellbereich(float breite, float hoehe, float zelle) {
    // A pixel reads the cells up to three away from its own; one more on
    // each side covers the rounding of the kernel's own division.
    const float hb = 0.5f * breite / hoehe;
    Zellbereich z;
    // For a 16:9 picture and a cell of 0.12, hb is about 0.889: the left edge gives floor(-7.41) -
    // 4 = -12, the right edge 7 + 4 = 11, so 24 columns. In y the cells run from -9 to 8, so 18
    // rows.
    z.x0 = static_cast<int>(std::floor(-hb / zelle)) - 4;
    z.y0 = static_cast<int>(std::floor(-0.5f / zelle)) - 4;
    z.breite = static_cast<int>(std::floor(hb / zelle)) + 4 - z.x0 + 1;
    z.hoehe = static_cast<int>(std::floor(0.5f / zelle)) + 4 - z.y0 + 1;
    return z;
}

void RvPrisma::rendern(EffektSchritt& s) {
    const std::vector<Vier> p = bildParameter(s.u);
    const Zellbereich z = zellbereich(s.u.groesse[0], s.u.groesse[1], p[0][1]);
    // The table's size follows from aspect ratio and cell size, so a new resolution of the same
    // shape keeps the texture.
    if (!punkte_.passt(z.breite, z.hoehe)) {
        punkte_ = Textur::erzeugen({Texturformat::rg32f, z.breite, z.hoehe});
        if (!punkte_) {
            if (!gemeldet_) Gpuprotokoll::schreibe("Prisma-Kristall: point table cannot be made; the picture passes");
            gemeldet_ = true;
            // This exit comes after `bildParameter`, so the bass follower has still advanced for
            // the frame.
            s.durchreichen();
            return;
        }
    }
    const Textur& quelle = mipAufbauen(s);
    const float x0 = static_cast<float>(z.x0), y0 = static_cast<float>(z.y0);
    // Only the crystal reads cell points.
    if (p[0][0] == 0.0f) s.rechnen("rvPrismaPunkte", {&punkte_}, {}, z.breite, z.hoehe, Vier{x0, y0, p[1][0], 0.0f});
    rvZeichnen(s, quelle, p, &punkte_, Vier{x0, y0, 0.0f, 0.0f});
}
