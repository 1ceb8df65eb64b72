#pragma once
// The analysis every member of the family "Kunst & Malerei" owns: each frame
// a reduced copy of the input (half size, a quarter for the oil painting)
// with its luma in alpha, and on request the raw and the smoothed,
// time-averaged structure tensor, Gaussian and edge-preserving blurs under
// names, and the fixed 512 x 512 noise tile.
//
// Every pass covers exactly the analysis size (the tile's 512 x 512), bound
// as every pass: textures from unit 0 in list order, the frame's record at
// block 0 with `extra` replaced. The passes that write one texture are
// full-screen draws into it (on llvmpipe a compute dispatch costs two to
// three times a draw of the same work); the tensor passes, which write two
// textures or read back what they write, are compute passes in 16 x 16
// groups. A pass whose kernel is missing is skipped. Wherever a pass binds the
// noise tile, the tile is read through a linear, repeating sampler of its
// own (the design's `wdh`), so one filtered read serves each tile lookup.
//
// Lifetimes: the analysis textures follow the analysis size (a new size
// makes `halb` and `hilf` anew, forgets every named texture and restarts the
// tensor's time average); the tile lives as long as the object.
//
// Threads: used only by its effect, on the thread that renders.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EffektSchritt.h"
#include "Puffer.h"
#include "Textur.h"

class KmAnalyse {
public:
    static constexpr int kKachelSeite = 512;

    explicit KmAnalyse(int teiler) : teiler_(teiler < 1 ? 1 : teiler) {}
    ~KmAnalyse();
    KmAnalyse(const KmAnalyse&) = delete;
    KmAnalyse& operator=(const KmAnalyse&) = delete;

    // ceil(side / teiler), at least 1, for width and height.
    static std::pair<int, int> groesse(int breite, int hoehe, int teiler);
    // The targets of `bilateral` in pass order: true for the named texture,
    // false for `hilf`; the last pass always writes the named texture.
    static std::vector<bool> bilateralZiele(int durchgaenge);

    // Computes the analysis size from the target and writes `halb` (with the
    // tensor: also the raw tensor "tensorRoh"). False when a texture cannot
    // be made; the effect then shows its input.
    bool vorbereiten(EffektSchritt& s, bool tensor);
    // The named texture at the analysis size, made with `format` when the
    // name is new; null when it cannot be made.
    Textur* textur(const std::string& name, Texturformat format);
    // Separable Gaussian of `von` into `nach` through `hilf`.
    void gauss(EffektSchritt& s, const Textur& von, Textur& nach, float sigma);
    // The named texture `gauss` writes, made when new (null when it cannot).
    Textur* gauss(EffektSchritt& s, const Textur& von, const std::string& nach, Texturformat format, float sigma);
    // `durchgaenge` passes of the edge-preserving filter from `halb`, ending
    // in the named 8-bit texture (returned unwritten for 0 passes).
    Textur* bilateral(EffektSchritt& s, const std::string& name, int durchgaenge, float farbSigma);
    // The noise tile, made and filled on first use only.
    Textur* rauschen(EffektSchritt& s);
    // The named texture "tensor": "tensorRoh" smoothed across, then down and
    // blended with the kept tensor while the time average is valid.
    Textur* struktur(EffektSchritt& s, float sigma);

    // The family's pass operations: a full-screen draw into `nach` (the
    // step's target when null) and a compute pass over breite x hoehe with
    // the buffers from binding 1; both as EffektSchritt's, the tile sampled
    // repeating.
    void zeichnen(EffektSchritt& s, const char* kernel, Textur* nach, const std::vector<const Textur*>& texturen,
                  Vier extra, const std::vector<const Puffer*>& puffer = {});
    void rechnen(EffektSchritt& s, const char* kernel, const std::vector<const Textur*>& texturen,
                 const std::vector<const Puffer*>& puffer, int breite, int hoehe, Vier extra);

    int teiler() const { return teiler_; }
    int breite() const { return breite_; }
    int hoehe() const { return hoehe_; }
    bool verlaufGueltig() const { return verlaufGueltig_; }
    // Restarts the tensor's time average (the effect's `aktivieren`).
    void verlaufNeu() { verlaufGueltig_ = false; }
    const Textur* halb() const { return halb_ ? &halb_ : nullptr; }
    const Textur* hilf() const { return hilf_ ? &hilf_ : nullptr; }
    const Textur* kachel() const { return kachel_ ? &kachel_ : nullptr; }
    // A named texture if it exists (no texture is made).
    const Textur* gefunden(const std::string& name) const;

private:
    void rechnenAnalyse(EffektSchritt& s, const char* kernel, const std::vector<const Textur*>& texturen, Vier extra);
    // Binds the repeating sampler on the units that hold the tile, and the buffers from 1.
    void binden(const std::vector<const Textur*>& texturen, const std::vector<const Puffer*>& puffer);

    int teiler_;
    int breite_ = 0;
    int hoehe_ = 0;
    Textur halb_;
    Textur hilf_;
    std::map<std::string, Textur> texturen_;
    bool verlaufGueltig_ = false;
    Textur kachel_;
    uint32_t wiederholen_ = 0;  // GL sampler: linear, repeating
};
