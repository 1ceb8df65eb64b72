#pragma once
// The contour laboratory: one class registered four times with a fixed mode
// ("Kontur-Magnetfeld", "Silhouetten-Wellen", "Lichtskulptur",
// "Kontur-Partikel"). Every mode analyses the frame on a grid of at most 640
// cells on the long side: grey, contrast-limited adaptive equalisation
// (CLAHE on 8 x 8 tiles), a 5 x 5 Gaussian, Sobel, Canny with thresholds
// from the 95th percentile of the gradient and, except for the particles, a
// distance field to the nearest edge by jump flooding. About thirty passes a
// frame (the per-pixel maps and the jump flooding drawn; the histograms,
// thresholds, Canny's hysteresis, only on tiles with weak pixels, and the
// particles computed); nothing returns to the CPU.
//
// The particle mode keeps up to 220 sparks on the GPU; its candidates are
// appended with atomic additions (their order is not defined). The append
// counter is set to zero before every frame's appends and each append is
// checked against the list's length in the kernel, so a skipped pass never
// makes a later frame write past the list.
//
// Threads: effect worker only; the drag vector is read through the engine,
// under its lock.

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "EffektUniforms.h"
#include "NativerEffekt.h"
#include "Puffer.h"
#include "Textur.h"

class NativKonturLabor : public NativerEffekt {
public:
    enum class Modus { magnetfeld, wellen, skulptur, partikel };

    static constexpr int kTeileMax = 220;
    static constexpr int kTeilBytes = 32;
    static constexpr int kHysterese = 24;
    static constexpr double kKontrastSigma = 3.0;
    static constexpr int kKontrastRadius = 12;

    explicit NativKonturLabor(Modus modus) : modus_(modus) {}

    std::string name() const override;
    std::string kategorie() const override { return "Kontur-Labor"; }
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;
    EffektOptionen optionen() const override { return {}; }
    void option(const std::string&, const std::string&) override {}
    bool nutztZellen() const override { return false; }

    Modus modus() const { return modus_; }
    int tick() const { return tick_; }
    const std::optional<Vier>& zug() const { return zug_; }

    // ---- Sizes of the analysis (plain arithmetic) ----
    // The analysis grid of a W x H frame: at most 640 on the long side, at
    // least 16 each way, rounded half to even.
    static std::pair<int, int> analyseGroesse(int breite, int hoehe);
    // The equalisation's padded size: unchanged when both sides are
    // multiples of 8, else both sides grow to the next multiple of 8 (a side
    // that already is one grows by a full 8), as OpenCV pads.
    static std::pair<int, int> claheGroesse(int aw, int ah);
    // The jump-flooding steps for a grid: k0, k0 / 2, ..., 1, 1 with k0 the
    // smallest power of two whose double reaches the long side.
    static std::vector<int> jfaSchritte(int aw, int ah);
    // The drag vector after one frame: the engine's when it holds one, else
    // the kept one with its movement decayed by 7 %, gone below 0.002.
    static std::optional<Vier> zugFolgen(const std::optional<Vier>& engine, const std::optional<Vier>& bisher);
    // The contrast blur's weights exp(-i^2 / (2 sigma^2)), i = -radius .. radius, normalised.
    static std::vector<float> gaussGewichte(double sigma, int radius);

    // ---- For tests: the analysis storage (null before the first frame) ----
    std::pair<int, int> analyse() const { return {aw_, ah_}; }
    const Textur* grauRoh() const { return zeiger(grauRoh_); }
    const Textur* clahe() const { return zeiger(clahe_); }
    const Textur* glatt() const { return zeiger(glatt_); }
    const Textur* grad() const { return zeiger(grad_); }
    const Textur* zust() const { return zeiger(zust_); }
    const Textur* abstand() const { return zeiger(abstand_); }
    const Textur* kontrast() const { return zeiger(kontrast_); }
    const Textur* feld() const { return zeiger(feld_); }
    Textur* spuren() { return spuren_ ? &spuren_ : nullptr; }
    const Puffer* lut() const { return zeiger(lut_); }
    const Puffer* phisto() const { return zeiger(phisto_); }
    const Puffer* prm() const { return zeiger(prm_); }
    Puffer* zaehler() { return zaehler_ ? &zaehler_ : nullptr; }
    Puffer* teile() { return teile_ ? &teile_ : nullptr; }
    const Puffer* kandidaten() const { return zeiger(kandidaten_); }
    // Jump-flooding passes encoded in the last frame.
    int jfaDurchgaenge() const { return jfaDurchgaenge_; }

protected:
    // Remakes the storage when the frame size changed; false when the GPU refuses it.
    bool vorbereiten(EffektSchritt& s);
    // The analysis passes; with the distance field unless `mitAbstand` is false.
    void analysieren(EffektSchritt& s, bool mitAbstand);
    // The smoothed edge-strength map.
    void kontrastRechnen(EffektSchritt& s);

private:
    template <class T>
    static const T* zeiger(const T& t) { return t ? &t : nullptr; }

    Modus modus_;
    int tick_ = 0;
    std::pair<int, int> groesse_{0, 0};
    int aw_ = 0;
    int ah_ = 0;
    std::optional<Vier> zug_;
    Textur grauRoh_, clahe_, glatt_, grad_, cgrad_, zust_, jfaA_, jfaB_, abstand_, staerke_, tmp_, kontrast_, feld_,
        overlay_, spuren_;
    Puffer histo_, lut_, phisto_, prm_, kandidaten_, zaehler_, teile_, segmente_;
    Puffer gauss_;    // the contrast blur's 25 normalised weights
    Puffer kacheln_;  // Canny's list of tiles with weak pixels
    int jfaDurchgaenge_ = 0;
    bool gemeldet_ = false;
};
