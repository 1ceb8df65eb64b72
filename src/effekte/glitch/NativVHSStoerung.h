#pragma once
// "VHS Störung": a tape picture of its own (8-bit fixed-point YCrCb,
// chroma at a seventh of the width and half the height)
// with a dense set of random disturbances decided on the CPU each frame from
// the family's generator: tracking shift and colour bleeding on every other
// frame, a dark rolling band, single white, black or torn lines, noise
// stripes, jitter bursts at most every 1.5 s, coloured dots, flickering
// lines, saturation and brightness pumping, a varying blur and a ghost of an
// earlier frame. No options, no sound. Effect worker thread only.

#include <array>

#include "GRZufall.h"
#include "GrZeichner.h"
#include "NativerEffekt.h"

class NativVHSStoerung : public NativerEffekt {
public:
    std::string name() const override { return "VHS Störung"; }
    std::string kategorie() const override { return "Retro & VHS"; }
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override {}
    EffektOptionen optionen() const override { return {}; }
    void option(const std::string&, const std::string&) override {}
    bool nutztZellen() const override { return false; }

    // Pixels per invocation of the blur (GRVHS_K in its kernel).
    static constexpr int kLauf = 8;
    // The band of a W x H frame (at most 384 x 432, half to even) and its chroma plane.
    static std::pair<int, int> band(int breite, int hoehe);
    static std::pair<int, int> chroma(int w, int h);
    // OpenCV's 8-bit RGB <-> YCrCb in 14-bit fixed point.
    static std::array<int, 3> ycc(int r, int g, int b);
    static std::array<int, 3> rgb(int y, int cr, int cb);

    // What the disturbances carry between frames.
    struct Zustand {
        long long zaehler = 0;
        int trackingVersatz = 0;
        int trackingRichtung = 1;
        double letzterGrosser = 0;
        double pumpPhase = 0;
    };
    // The signal pass's three records (one draw) for frame `zaehler`.
    static std::vector<Vier> signalSaetze(long long zaehler, int w, int h, GRZufall& rng);
    // The disturbance pass's records (the tape pass takes the signal's three
    // after them: kSignal in grVhsBandKern); `jetzt` is the clock in seconds.
    static constexpr int kStoerSaetze = 34;
    static std::vector<Vier> stoerSaetze(Zustand& z, int w, int h, double jetzt, GRZufall& rng);
    // The blur pass's record.
    static Vier weichSatz(long long zaehler);

    GRZufall rng;
    Zustand zustand;
    Textur ycc_, chroma_, signal_, band_, vor_, nach_, letztes_;
    std::pair<int, int> groesse{0, 0};

private:
    GrZeichner zeichner_;
};
