#pragma once
// "ASCII-Kunst": the frame as a grid of sixteen characters of rising ink,
// each cell's character chosen by its local tone (its brightness against the
// mean and spread of the neighbouring cells, mixed with its own brightness),
// coloured by the cell or a terminal colour. The beat lifts the tone; the
// highs make random cells flicker to a heavier character. Two compute passes
// (cells, tone) and one draw pass from the family's glyph atlas.

#include <memory>
#include <string>
#include <vector>

#include "DmDurchgang.h"
#include "DmEffekt.h"
#include "DmGlyphen.h"
#include "DmTakt.h"
#include "Textur.h"

class DmAsciiKunst : public DmEffekt {
public:
    DmAsciiKunst();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;
    // "zeichen" also drops the cell textures.
    void option(const std::string& schluessel, const std::string& wert) override;

    // The character set, glyph index 0 to 15.
    static const std::string zeichensatz;
    static constexpr int kZellB = 12;
    static constexpr int kZellH = 20;

    struct Raster {
        int spalten = 0;
        int zeilen = 0;
        float zellB = 0.0f;  // cell width in pixels
        float zellH = 0.0f;  // cell height in pixels
    };
    // The cell grid for a target of breite x hoehe pixels with the option "zeichen".
    static Raster raster(int breite, int hoehe, int groesse);
    // The glyph indices sorted by ascending coverage (stable).
    static std::vector<float> ordnen(const std::vector<float>& deckung);

    int farbe = 0;    // "Farbig", "Terminal-Grün", "Weiß", "Bernstein"
    int groesse = 0;  // "zeichen": "Mittel", "Fein", "Grob" (60, 90, 40 rows)
    DmTakt takt;
    Textur zellen;  // per cell: mean colour, its grey
    Textur ton;     // per cell: the colour and the tone
    std::vector<float> reihenfolge;

protected:
    int* optionsFeld(const std::string& schluessel) override;

private:
    DmAtlasTextur atlas_;
    DmDaten daten_;
    bool gemeldet_ = false;
};
