#pragma once
// Ring displays: a loop shown as a ring, its samples divided into angular
// segments and each segment reduced to one or more values in 0 ... 1.
//
// The displays keep no state; `berechne` is a pure computation that the model
// runs on background tasks, several at once. The spectrum goes through the
// FFT layer, whose plans are shared and made under its lock (Fft.h).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Dienstname.h"

// Values of one ring: segment-major, the value of segment s and band b at
// s * baender + b.
struct Ringdaten {
    int64_t segmente = 0;
    int64_t baender = 0;
    std::vector<float> werte;
    std::string art;

    // No segments, no bands, no values; for a track without samples and for
    // unusable input.
    static const Ringdaten leer;

    // The value of a segment and band; an index outside the data is a
    // programming error and stops the process.
    float wert(int64_t segment, int64_t band) const;

    bool operator==(const Ringdaten&) const = default;
};

inline const Ringdaten Ringdaten::leer{};

// A way of reducing a loop to ring data, registered under its name.
class Ringdarstellung {
public:
    virtual ~Ringdarstellung() = default;
    virtual std::string name() const = 0;   // registration name
    virtual std::string titel() const = 0;  // shown to the player
    // Any thread; keeps no state.
    virtual Ringdaten berechne(std::span<const float> werte, double abtastrate, int64_t segmente) const = 0;
};

// One peak per segment, at most 1.
struct Wellenformring final : Ringdarstellung {
    std::string name() const override { return "wellenform"; }
    std::string titel() const override { return "Wellenform"; }
    Ringdaten berechne(std::span<const float> werte, double abtastrate, int64_t segmente) const override;
};

// A band spectrum per segment: `baender` levels between the two frequencies
// (logarithmically spaced), `dynamikDB` below 0 dB mapped to 0.
struct Spektralring final : Ringdarstellung {
    int64_t baender;
    int64_t fftLaenge;  // a power of two, at least 4
    double tiefsteFrequenz;
    double hoechsteFrequenz;
    float dynamikDB;

    Spektralring(int64_t baender, int64_t fftLaenge, double tiefste, double hoechste, float dynamikDB)
        : baender(baender), fftLaenge(fftLaenge), tiefsteFrequenz(tiefste), hoechsteFrequenz(hoechste),
          dynamikDB(dynamikDB) {}

    std::string name() const override { return "spektrum"; }
    std::string titel() const override { return "Spektrum"; }
    Ringdaten berechne(std::span<const float> werte, double abtastrate, int64_t segmente) const override;
};

// Per segment the peak and the shares of low, middle and high energy.
struct Farbwellenring final : Ringdarstellung {
    std::string name() const override { return "farbwelle"; }
    std::string titel() const override { return "Farbwelle"; }
    Ringdaten berechne(std::span<const float> werte, double abtastrate, int64_t segmente) const override;
};

VINDORA_DIENST(Ringdarstellung);
