#pragma once
// "Uralter Film (1910er)": a worn film of the 1910s. The picture is worked on
// as a copy of at most 420 x 330 pixels: sepia with breathing contrast,
// coarse grain, flickering exposure with a wandering vignette, lasting and
// new scratches, dust, jitter, frame jumps that settle, held frames of an
// uneven frame rate, and rare tears and burns; then scaled to the target.
// All decisions come from `rng` on the CPU in a fixed order (`planen`, and
// `filmriss`/`brandloch` for the events); the picture work is on the GPU.
// Effect worker thread only.

#include <optional>
#include <utility>
#include <vector>

#include "GRZufall.h"
#include "GrZeichner.h"
#include "NativerEffekt.h"
#include "Textur.h"

class NativUralterFilm : public EinfacherEffekt {
public:
    NativUralterFilm();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    struct Kratzer {
        double x;
        int breite;
        double staerke;
        double laenge;
    };
    struct Staub {
        double x;
        double y;
        int groesse;
        double staerke;
    };

    // The copy size for a w x h target.
    static std::pair<int, int> kopieGroesse(int w, int h);

    // One frame's decisions, in the fixed order of draws.
    struct Plan {
        int n = 0;                        // frame number since the textures were made
        std::vector<Vier> haupt;          // records of the main pass
        int kratzerZahl = 0;              // scratch pairs sent
        int staubZahl = 0;                // specks sent
        std::optional<std::vector<Vier>> riss;   // a tear this frame
        std::optional<std::vector<Vier>> brand;  // a burn this frame
        bool gehalten = false;            // show the held frame
        bool merken = false;              // copy the shown picture to the held frame
    };
    // Advances `zaehler` and every state field; B x H is the copy size.
    Plan planen(int B, int H, double jetzt);

    // One frame's settling of a jump: 0 below 2, else 80 % cut towards zero.
    static int64_t sprungSetzen(int64_t sprung);

    // The record lists of a tear and of a burn.
    std::vector<Vier> filmriss(int B, int H);
    std::vector<Vier> brandloch(int B, int H);

    // Draws the lasting scratches (5) and specks (30) from `rng`, as the
    // initialiser does; tests call it again after fixing the generator.
    void musterZiehen();

    // State between frames; public so tests can fix it and look in.
    GRZufall rng;
    int64_t zaehler = 0;
    double flackern = 1.0;
    int64_t sprung = 0;
    double letzterSprung = 0.0;
    double letzterBrand = 0.0;
    double fpsFaktor = 1.0;
    std::vector<Kratzer> kratzer;
    std::vector<Staub> staub;

private:
    bool texturenMachen(int w, int h);

    Textur klein_;
    Textur detail_;
    Textur mittel_;
    Textur teile_;   // 1024 partial sums of the mean grey
    Textur korn_;    // the grain's normal values, one texel around the copy
    Textur knoten_;  // the exposure grid
    Textur haupt_;
    Textur ereignis_;
    Textur letztes_;
    std::pair<int, int> groesse_{0, 0};
    GrZeichner zeichner_;
};
