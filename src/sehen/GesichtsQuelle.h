#pragma once
// Where faces come from. The detection asks a source for the faces of a
// working image and, for the one face it keeps, for its landmark regions. The
// program's source is `Gesichtsfinder` (cascade and HOG detectors, 68-point
// landmark model); tests and tools inject their own faces.
//
// Threads: a source is called from the detection worker and from analysis
// queues; an implementation is either reentrant or serialises its calls.

#include <mutex>
#include <optional>
#include <vector>

#include "ArbeitsBild.h"
#include "GesichtsPunkte.h"
#include "Punkt.h"

// One face as a source reports it, in pixels of the image it was given.
struct GesichtsFund {
    Gesichtsrechteck rechteck;      // top-left origin
    std::optional<float> gier;      // yaw in radians, when the source knows it
};

// The landmark regions of one face, in image pixels; an empty region is one
// the source could not place (the face layout then uses its default).
struct GesichtsRegionen {
    std::vector<Punkt> linkesAuge;     // "leftEye": the eye with the smaller x
    std::vector<Punkt> rechtesAuge;    // "rightEye"
    std::vector<Punkt> nase;           // "nose"
    std::vector<Punkt> aeussereLippen; // "outerLips": the outer lip contour
};

class GesichtsQuelle {
public:
    virtual ~GesichtsQuelle() = default;
    // Every face found, in the source's order; empty for none or on failure.
    virtual std::vector<GesichtsFund> finden(const ArbeitsBild& bild) = 0;
    // The regions of one face that `finden` reported for the same image.
    virtual GesichtsRegionen regionen(const ArbeitsBild& bild, const GesichtsFund& fund) = 0;
    // Loads what the first `finden` would otherwise load (models); off the
    // render thread. Nothing for a source without models.
    virtual void laden() {}
};

// A source that reports faces it was given: for tests, tools and self-tests.
// Faces and regions may be changed between detections (`setzen` takes a lock).
class FesteGesichtsQuelle final : public GesichtsQuelle {
public:
    struct Gesicht {
        GesichtsFund fund;
        GesichtsRegionen regionen;
    };

    FesteGesichtsQuelle() = default;
    explicit FesteGesichtsQuelle(std::vector<Gesicht> gesichter) : gesichter_(std::move(gesichter)) {}

    void setzen(std::vector<Gesicht> gesichter);
    // How many times `finden` was called.
    int anfragen() const;

    std::vector<GesichtsFund> finden(const ArbeitsBild& bild) override;
    GesichtsRegionen regionen(const ArbeitsBild& bild, const GesichtsFund& fund) override;

private:
    mutable std::mutex sperre_;
    std::vector<Gesicht> gesichter_;
    int anfragen_ = 0;
};
