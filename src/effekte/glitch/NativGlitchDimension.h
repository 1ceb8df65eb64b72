#pragma once
// "Glitch-Dimension": the picture falls through unstable realities. Every
// frame runs a fixed chain of full-screen passes on two ping-pong textures:
// channel offsets and glitch blocks, high-frequency disturbances, sometimes
// a jump (swirl, portals into earlier frames) and a time anomaly, then the
// passes of the one active dimension of five, now and then a reality break,
// and last a pass that may mix the untouched picture back in and fades over
// after a change of dimension. One number, the stability (0.2 ... 1.0),
// drifts slowly and scales most chances and strengths.
//
// All decisions are drawn on the CPU from `rng` in a fixed order; the
// builders return the four-float records the kernels read. Time comes from
// the effects clock only (no sound, no chain time). Effect worker thread
// only; the state is public so tests can fix it and look in.

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "GRZufall.h"
#include "GdGeometrie.h"
#include "GrZeichner.h"
#include "NativerEffekt.h"
#include "Textur.h"

class NativGlitchDimension : public EinfacherEffekt {
public:
    NativGlitchDimension();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    struct Block {
        double x = 0, y = 0, breite = 0, hoehe = 0;
        double korruption = 0;
        int64_t lebensdauer = 0;
        int64_t alter = 0;
        int64_t versatz[3] = {0, 0, 0};
        int64_t richtung = 0;
        int64_t art = 0;
    };

    // The frame's ping-pong chain: passes read `quelle`, write `ziel`, then `weiter`.
    struct Kette {
        const Textur* quelle;
        Textur* ziel;
        Textur* a;
        Textur* b;
        void weiter() {
            quelle = ziel;
            ziel = ziel == a ? b : a;
        }
    };

    // Timeline (eleven draws per new block).
    Block neuerBlock();
    void stabilitaetAktualisieren();
    void parameterAktualisieren(double jetzt);

    // Stage builders.
    std::vector<Vier> basisDaten(int W, int H);
    std::vector<Vier> rauschDaten(int W, int H);
    // Records and the indices into `verlauf` of the portals' earlier frames.
    std::optional<std::pair<std::vector<Vier>, std::vector<int>>> sprungDaten(int W, int H);
    // Records and the index into `verlauf` of the earlier frame.
    std::optional<std::pair<std::vector<Vier>, int>> zeitDaten(int W, int H);

    // Dimensions 0 and 1 (one pass each).
    std::vector<Vier> dim0(int W, int H);
    std::vector<Vier> dim1(int W, int H);

    // A pass of the frame: entry name, target, textures, records.
    enum class Ziel { kette, maske, maske2, weich, ueber, ausgabe };
    enum class Quelle : int { kette, maske, maske2, weich, ueber, eingang, letzte, verlauf = 16 };
    static Quelle verlaufBild(int i) { return static_cast<Quelle>(static_cast<int>(Quelle::verlauf) + i); }
    struct Durchgang {
        const char* name;
        Ziel ziel;
        std::vector<Quelle> texturen;
        std::vector<Vier> daten;
    };

    // One frame's decisions after the history step (steps from the stability
    // on): every pass in order, the end pass last. Advances the timeline.
    struct Plan {
        std::vector<Durchgang> passes;
        bool bruch = false;  // a reality break is among the passes
        Vier ende{};         // the end pass's record
    };
    Plan planen(int W, int H, double jetzt);
    // The end pass's record (safety mix, cross-fade); steps the cross-fade down.
    Vier endDaten();

    std::vector<Durchgang> dim2(int W, int H);
    std::vector<Durchgang> dim3(int W, int H);
    std::vector<Durchgang> dim4(int W, int H);
    std::vector<Durchgang> bruch(int W, int H);
    // A random tree of black lines; `budget` counts the segments left.
    void adern(gd::Formen& formen, int64_t x, int64_t y, int tiefe, int64_t tiefste, int64_t& budget, int W, int H);

    // The colour of table 0 (jet), 1 (viridis) or 2 (plasma) at 0 ... 255.
    static std::array<int, 3> farbtabelle(int art, int v);

    // State between frames.
    GRZufall rng;
    int64_t zaehler = 0;
    double wechselZeit = 0.0;
    double stabilitaet = 1.0;
    double stabilitaetVersatz = 0.4;
    int dimension = 0;
    double uebergang = 0.0;
    bool hatLetzte = false;
    double letzterBruch = 0.0;
    int64_t kanalVersatz[3] = {0, 0, 0};
    std::vector<Block> bloecke;
    // The number of history frames (the builders read only the count).
    int verlaufZahl() const { return static_cast<int>(verlauf_.size()); }
    // Tests set a history count without textures; `rendern` keeps the real one.
    int verlaufErsatz = -1;

private:
    int verlaufAnzahl() const { return verlaufErsatz >= 0 ? verlaufErsatz : verlaufZahl(); }
    bool texturenMachen(int w, int h);
    const Textur* quelleVon(Quelle q, const Kette& k, const EffektSchritt& s) const;

    std::vector<Textur> verlauf_;
    std::vector<Textur> verlaufFrei_;
    Textur a_, b_, ueber_, letzteAusgabe_, maske_, maske2_, weich_;
    std::pair<int, int> groesse_{0, 0};
    GrZeichner zeichner_;
};
