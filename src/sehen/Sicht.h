#pragma once
// The part of the vision layer that needs OpenCV and dlib: a module of its
// own (libvindora_sicht.so), loaded on first use. Those libraries and their
// dependencies cost a program start tens of milliseconds of loading,
// relocation and set-up although the first picture never needs them; the
// rest of the vision layer (ArbeitsBild, Kopflage, TfliteNetz,
// Segmentierung, Gesichtsfinder) reaches them through these interfaces.
//
// The module is looked for beside the program: ../lib/vindora from the
// program's folder (the build and an installation alike). It is never
// unloaded. Where it cannot be loaded, `Sicht::modul()` gives none, says why
// once in the vision log, and the callers act as without a model.
//
// Threads: `modul()` may be called from any thread; the objects follow the
// rules of the classes that hold them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ArbeitsBild.h"
#include "GesichtsQuelle.h"
#include "Kopflage.h"
#include "Punkt.h"
#include "TfliteModell.h"

namespace Sicht {

// A TFLite net built into an OpenCV DNN net (see TfliteNetz.h).
class Netz {
public:
    virtual ~Netz() = default;
    // Runs the net on an input of 1 × c × h × b values (NCHW); gives the
    // output's values as OpenCV lays them out (NCHW). Not reentrant; passes
    // OpenCV's exceptions on.
    virtual std::vector<float> vorwaerts(const std::vector<float>& nchw, int c, int h, int b) = 0;
};

// The face finder's detectors and landmark model (see Gesichtsfinder.h);
// the same calls, the same answers.
class Gesichter {
public:
    virtual ~Gesichter() = default;
    virtual void laden() = 0;
    virtual std::vector<GesichtsFund> finden(const ArbeitsBild& bild) = 0;
    virtual std::vector<GesichtsFund> findenMit(bool kaskade, const ArbeitsBild& bild) = 0;
    virtual GesichtsRegionen regionen(const ArbeitsBild& bild, const GesichtsFund& fund) = 0;
};

class Modul {
public:
    // Raises the interface's number whenever it changes.
    static constexpr int kFassung = 1;
    using Melder = std::function<void(std::string_view)>;

    virtual ~Modul() = default;
    virtual int fassung() const = 0;
    // Where the module's diagnostic lines go.
    virtual void melderSetzen(Melder melder) = 0;

    // Scales a BGRA picture into `ziel` (breite × hoehe × 4 bytes): area
    // averaging when it shrinks on both axes, bilinear otherwise. False on failure.
    virtual bool skalieren(const PixelPuffer& quelle, int breite, int hoehe, std::uint8_t* ziel) = 0;
    // Kopflage::gier for checked input: 68 finite points, a positive size.
    virtual std::optional<float> gier(std::span<const Kopflage::Modellpunkt> modell, std::span<const Punkt> punkte,
                                      int breite, int hoehe) = 0;
    // Builds a net and sets the NHWC input and output shapes; throws
    // Tflite::Lesefehler.
    virtual std::unique_ptr<Netz> netz(const Tflite::Modell& modell, std::vector<int>& eingang,
                                       std::vector<int>& ausgang) = 0;
    // Scales an RGB picture (b × h × 3) to the net's input size, area
    // averaging when it shrinks on both axes, else bilinear; and a map of
    // the net's size back to b × h, bilinear.
    virtual std::vector<std::uint8_t> rgbSkalieren(const std::vector<std::uint8_t>& rgb, int b, int h, int zielB,
                                                   int zielH) = 0;
    virtual std::vector<float> karteSkalieren(const std::vector<float>& karte, int b, int h, int zielB, int zielH) = 0;
    // Detectors for the given files; logs what is missing as the finder's
    // construction does.
    struct GesichterWahl {
        std::string kaskade;
        std::string merkmalModell;
        bool kaskadeDa = false;
        bool modellDa = false;
        bool hogNutzen = true;
        int faeden = 2;
    };
    virtual std::unique_ptr<Gesichter> gesichter(const GesichterWahl& wahl) = 0;
};

// The loaded module; none where it cannot be loaded.
Modul* modul();

}  // namespace Sicht

// The module's one exported entry.
extern "C" Sicht::Modul* vindora_sicht_modul();
