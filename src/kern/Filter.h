#pragma once
// Small signal tools of the mixer: the per-track DJ filter, the crossfader
// curves, the band splitter on the mix and the light organ's brightness.
//
// Threads: `DJFilter` and `Baender` run on the render thread inside the
// render block, which holds the engine lock; the host writes the filter's
// knob under the same lock. Their per-sample calls use only multiplications
// and additions; transcendental functions stay in `blockAnfang` and the
// constructors. `Crossfader::verstaerkung` is pure. `LichtorgelHelligkeit`
// belongs to the main thread.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

// One knob: left a low-pass, right a high-pass, bypassed around the centre.
class DJFilter {
public:
    static constexpr double totzone = 0.03;

    // Coefficients and history of the biquad.
    struct Zustand {
        double b0, b1, b2, a1, a2;
        double x1, x2, y1, y2;
    };

    explicit DJFilter(double abtastrate) : abtastrate_(abtastrate) {}

    // Cutoff in Hz: 20 kHz falling to 100 Hz over -1...0, 20 Hz rising to 8 kHz over 0...1.
    static double grenzfrequenz(double w);

    // The knob's target, -1...1 (0 neutral). A value outside is held at the
    // nearest end; a non-number counts as 0, so it can never poison the state.
    void wertSetzen(double w);
    double wert() const { return wert_; }
    double aktuell() const { return aktuell_; }
    bool aus() const { return aus_; }

    // Once per block before its samples: moves the knob towards its target
    // (30 ms time constant) and recomputes the coefficients.
    // Render thread; allocates nothing.
    void blockAnfang(int64_t anzahl);

    // Render thread; allocates nothing. Bit-exact pass-through while bypassed.
    float verarbeite(float x) {
        if (aus_) return x;
        Zustand& z = z_;
        double y = z.b0 * x + z.b1 * z.x1 + z.b2 * z.x2 - z.a1 * z.y1 - z.a2 * z.y2;
        z.x2 = z.x1;
        z.x1 = x;
        z.y2 = z.y1;
        if (!std::isfinite(y)) y = 0.0;
        z.y1 = y;
        return static_cast<float>(y);
    }

    // `verarbeite` over `anzahl` samples in place, with the same results;
    // the bypass is tested once. Render thread; allocates nothing.
    void verarbeiteBlock(float* werte, int64_t anzahl) {
        if (aus_) return;
        for (int64_t k = 0; k < anzahl; ++k) werte[k] = verarbeite(werte[k]);
    }

    // Several filters, each over its own `anzahl` samples in place, with the
    // results of `verarbeiteBlock`: two filters share one vector, so their
    // feedback chains run side by side instead of one filter waiting on its
    // own. Render thread; allocates nothing.
    static void gruppeVerarbeiten(DJFilter* filter, float* const* werte, int64_t zahl, int64_t anzahl);

    // Clears the history and jumps the knob to its target; keeps the bypass
    // and the coefficients. Allocates nothing.
    void zuruecksetzen();

private:
    double abtastrate_;
    double wert_ = 0.0;
    double aktuell_ = 0.0;
    Zustand z_{1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    bool aus_ = true;
};

namespace Crossfader {

enum class Kurve { weich, mittel, hart };

inline constexpr std::array<Kurve, 3> kAlleKurven{Kurve::weich, Kurve::mittel, Kurve::hart};

// Raw value as stored in the settings: "weich", "mittel", "hart".
std::string_view rohwert(Kurve k);
// Nothing for any other raw value.
std::optional<Kurve> kurveAus(std::string_view rohwert);

struct Seiten {
    float links;
    float rechts;
};

// Gains of both sides for a fader position -1 (all left) ... +1 (all right).
// Positions outside act like the nearest end; a non-number like -1.
Seiten verstaerkung(double stellung, Kurve kurve);

}  // namespace Crossfader

struct Bandpegel {
    float bass = 0.0f;
    float mitte = 0.0f;
    float hoehe = 0.0f;

    bool operator==(const Bandpegel&) const = default;
};

// Bass, mid and high levels of the mix, measured once per block.
class Baender {
public:
    explicit Baender(double abtastrate);

    // `verarbeite` over `anzahl` samples with the state in locals.
    // Render thread; allocates nothing.
    void verarbeiteBlock(const float* x, int64_t anzahl);

    // Once per sample. Render thread; allocates nothing.
    void verarbeite(float x) {
        t1_ += (x - t1_) * aTief1_;
        t2_ += (t1_ - t2_) * aTief1_;
        m_ += (x - m_) * aTief2_;
        h_ += (x - h_) * aHoch_;
        q_[0] += t2_ * t2_;
        q_[1] += (h_ - m_) * (h_ - m_);
        q_[2] += (x - h_) * (x - h_);
    }

    // Once per block: folds the block's mean squares into the levels and
    // resets a splitter whose state has gone non-finite.
    // Render thread; allocates nothing.
    void blockEnde(int64_t anzahl);

    const Bandpegel& pegel() const { return pegel_; }

private:
    float aTief1_, aTief2_, aHoch_;  // one-pole coefficients, 150 / 300 / 3000 Hz
    float t1_ = 0.0f, t2_ = 0.0f, m_ = 0.0f, h_ = 0.0f;
    std::array<float, 3> q_{};
    Bandpegel pegel_;
};

// Three lamp brightnesses from the three band levels, stepped once per tick.
struct LichtorgelHelligkeit {
    static constexpr float schwelle = 0.45f;
    static constexpr float stille = 0.0008f;

    float nachgluehen = 0.72f;  // afterglow factor per step

    // One step; returns the brightness per band (bass, mitte, hoehe).
    std::array<float, 3> schritt(const Bandpegel& pegel);

    const std::array<float, 3>& hell() const { return hell_; }

private:
    std::array<float, 3> spitze_{0.0001f, 0.0001f, 0.0001f};  // remembered peak per band
    std::array<float, 3> hell_{};
};
