#pragma once
// "Oszilloskop": an analogue scope screen over the picture (darkened area,
// 8 x 8 grid, centre cross, glowing rim) on which the latest stereo samples
// are traced as an XY figure, a goniometer or a waveform, with a phosphor
// that glows and fades. The beam is splatted as many interpolated points
// per segment into an integer hit buffer (order-independent sums); the
// phosphor gathers the hits and decays. The application passes no samples,
// so there the screen shows no trace. No beat follower.

#include <array>
#include <cstdint>
#include <vector>

#include "DmDurchgang.h"
#include "DmEffekt.h"
#include "Puffer.h"
#include "Textur.h"

class DmOszilloskop : public DmEffekt {
public:
    static constexpr int kPunkte = 1024;
    static constexpr int kSchritte = 24;  // splat points per segment

    DmOszilloskop();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;
    // "lage" also empties the phosphor.
    void option(const std::string& schluessel, const std::string& wert) override;

    struct Flaeche {
        int x = 0, y = 0, b = 0, h = 0;
        bool operator==(const Flaeche&) const = default;
    };
    // The screen area of `lage` in a target of W x H pixels.
    static Flaeche flaeche(int lage, int W, int H);
    static std::array<float, 3> farbWerte(int farbe);
    static float zeitkonstante(int nachleuchten);

    // The traced points (x, y pairs in -1...1) of the last samples of links
    // and rechts; steps the peak follower by dt. `anzahl` gets n, the common
    // sample count before the limit of 1024.
    std::vector<float> punkteBerechnen(const std::vector<float>& links, const std::vector<float>& rechts, float dt,
                                       float seitenverhaeltnis, size_t& anzahl);

    int modus = 0;         // "XY (Lissajous)", "Goniometer", "Wellenform"
    int farbe = 0;         // "Grün", "Bernstein", "Blau"
    int lage = 0;          // "Mitte", "Ecke", "Vollbild"
    int nachleuchten = 0;  // "Mittel", "Kurz", "Lang"
    std::vector<Textur> phosphor;  // two, used in turn
    Puffer treffer;                // b x h hit counters
    std::vector<Puffer> punkte;    // three point buffers, used in turn
    int pufferIndex = 0;
    int seite = 0;
    float spitze = 0.05f;
    double letzteZeit = -1.0;
    Flaeche flaecheGemacht;  // the area the textures were made for

protected:
    int* optionsFeld(const std::string& schluessel) override;

private:
    DmDaten daten_;
    bool gemeldet_ = false;
};
