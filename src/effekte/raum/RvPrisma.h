#pragma once
// "Prisma-Kristall": the picture seen through crystal facets (Voronoi
// cells, honeycombs or triangles); each facet shifts it a little and splits
// its colours, and the edges shine in rainbow colours. The crystal's cell
// points are made once per frame into a small table (a compute pass) before
// the draw, which reads 34 of them per pixel.

#include "RvEffekt.h"
#include "Textur.h"

class RvPrisma : public RvEffekt {
public:
    RvPrisma() : RvEffekt("Prisma-Kristall") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

    // The cells whose points a frame of this size and cell size can read:
    // first cell and number of cells in x and y.
    struct Zellbereich {
        int x0 = 0, y0 = 0, breite = 0, hoehe = 0;
    };
    static Zellbereich zellbereich(float breite, float hoehe, float zelle);

protected:
    const EffektOptionen& optionsliste() const override;

private:
    Textur punkte_;  // rg32f, one point per cell
    bool gemeldet_ = false;
};
