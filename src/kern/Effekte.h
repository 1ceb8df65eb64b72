#pragma once
// Track effects: a tempo-synchronised echo ("delay") and a Freeverb-style
// reverb ("hall"), each mixed in by the track's effect share.
//
// Threads: the host builds one effect of each kind per track through the
// factories; `verarbeite` runs per sample on the render thread, while
// construction, `tempoSetzen` and `zuruecksetzen` run in host operations
// under the engine lock, which the render callback also holds. The effects
// lock nothing themselves. Rings are allocated once at construction and
// never resized, so nothing after construction allocates.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Dienstname.h"
#include "EffektArt.h"

inline constexpr std::array<EffektArt, 2> kAlleEffektArten{EffektArt::delay, EffektArt::hall};

// Raw value as stored in set files: "delay", "hall".
std::string_view rohwert(EffektArt art);
// Text of the track's effect picker: "Delay", "Hall".
std::string_view titel(EffektArt art);
// Position in declaration order.
int64_t index(EffektArt art);
// Nothing for any other raw value (case matters).
std::optional<EffektArt> effektArtAus(std::string_view rohwert);

class Effekt {
public:
    virtual ~Effekt() = default;
    virtual std::string_view name() const = 0;
    // One sample in, one out; `anteil` is the wet share 0...1.
    // Render thread; allocates nothing, never throws.
    virtual float verarbeite(float x, float anteil) = 0;
    // `verarbeite` over `anzahl` samples in place, with the same results;
    // one call per block instead of one per sample. Render thread;
    // allocates nothing, never throws.
    virtual void verarbeiteBlock(float* werte, int64_t anzahl, float anteil) {
        for (int64_t k = 0; k < anzahl; ++k) werte[k] = verarbeite(werte[k], anteil);
    }
    // Silences the effect: rings and positions to 0. Allocates nothing.
    virtual void zuruecksetzen() = 0;
    // Tempo in beats per minute (positive), or nothing. Allocates nothing.
    virtual void tempoSetzen(std::optional<double> bpm) = 0;
};

class EffektFabrik {
public:
    virtual ~EffektFabrik() = default;
    virtual EffektArt art() const = 0;
    virtual std::unique_ptr<Effekt> erzeuge(double abtastrate) const = 0;
};

struct VerzoegerungFabrik final : EffektFabrik {
    EffektArt art() const override { return EffektArt::delay; }
    // Verzoegerung(abtastrate, 2 s).
    std::unique_ptr<Effekt> erzeuge(double abtastrate) const override;
};

struct HallFabrik final : EffektFabrik {
    EffektArt art() const override { return EffektArt::hall; }
    // Hall(abtastrate, raum 0.84, daempfung 0.2).
    std::unique_ptr<Effekt> erzeuge(double abtastrate) const override;
};

// Echo with feedback over a preallocated ring.
class Verzoegerung final : public Effekt {
public:
    static constexpr double standardSekunden = 0.375;

    // Ring of trunc(maxSekunden * abtastrate) samples (at least 2); delay
    // trunc(abtastrate * 0.375) held inside the ring.
    Verzoegerung(double abtastrate, double maxSekunden);

    std::string_view name() const override { return "delay"; }
    float verarbeite(float x, float anteil) override;
    void verarbeiteBlock(float* werte, int64_t anzahl, float anteil) override;
    void zuruecksetzen() override;
    // Delay = one beat of `bpm` (0.375 s without a tempo), held in 1 ... ring - 1.
    void tempoSetzen(std::optional<double> bpm) override;

    int64_t ringLaenge() const { return static_cast<int64_t>(puffer_.size()); }
    int64_t verzoegerung() const { return verzoegerung_; }
    double abtastrate() const { return abtastrate_; }
    double verzoegerungSekunden() const { return static_cast<double>(verzoegerung_) / abtastrate_; }
    float rueckkopplung() const { return rueckkopplung_; }
    void rueckkopplungSetzen(float r) { rueckkopplung_ = r; }

private:
    void sekundenSetzen(double sekunden);
    inline float schritt(float x, float anteil);

    std::vector<float> puffer_;
    int64_t schreib_ = 0;
    int64_t verzoegerung_ = 1;
    double abtastrate_;
    float rueckkopplung_ = 0.45f;
};

// Four parallel damped combs into two series all-passes.
class Hall final : public Effekt {
public:
    Hall(double abtastrate, float raum, float daempfung);

    std::string_view name() const override { return "hall"; }
    float verarbeite(float x, float anteil) override;
    void verarbeiteBlock(float* werte, int64_t anzahl, float anteil) override;
    void zuruecksetzen() override;
    void tempoSetzen(std::optional<double>) override {}  // a reverb has no tempo

    std::array<int64_t, 4> kammLaengen() const;
    std::array<int64_t, 2> allpassLaengen() const;

private:
    struct Kamm {
        std::vector<float> puffer;
        int64_t idx = 0;
        float filter = 0.0f;  // low-pass state
        float rueck = 0.0f;
        float daempfung = 0.0f;
    };
    struct Allpass {
        std::vector<float> puffer;
        int64_t idx = 0;
        float g = 0.5f;
    };

    inline float schritt(float x, float anteil);

    std::array<Kamm, 4> kaemme_;
    std::array<Allpass, 2> allpaesse_;
};

VINDORA_DIENST(EffektFabrik);
