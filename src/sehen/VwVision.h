#pragma once
// Who is in the picture: the person analysis of the transformation effects.
// It hands back what they need about the player in a small RGB picture: a
// person mask at the picture's own size, the largest face's box and the
// centres of four face regions.
//
// Our own person layer stands where a platform segmentation service would:
// - `personMaske`, the fast mask of the live checks: the difference between
//   the picture and the background plate wherever the plate is trusted (the
//   largest channel difference through a soft threshold, then a small opening).
//   Where the plate is empty or untrusted nobody is seen, so the plate learns
//   there; a person standing in the first frames becomes background.
// - `portrait`, the analysis of a frozen scene: the fast mask refined by
//   GrabCut, seeded from that mask and from a body box reaching down from the
//   face (or from the people detector when no face is found and the plate
//   trusts less than half of the picture). The face-seeded box finds a person
//   even when the plate has learned them as background.
//
// Threads: stateless apart from the plate it reads (a snapshot) and the face
// source it asks (which serialises its own calls); reentrant, run
// synchronously on the analysis and live-check queues, never on the render
// thread. Nothing is thrown and nothing is logged.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "GesichtsPunkte.h"
#include "GesichtsQuelle.h"
#include "VwGrabCut.h"
#include "VwPlatte.h"

namespace VwVision {

// A person found: the mask (b × h bytes, row-major, top row first; 128 or more
// counts as person), the chosen face's box (pixels, y from the top; none
// without a face) and the centres of the regions "nose", "leftEye",
// "rightEye" and "outerLips" that have points (empty without a face).
struct Portrait {
    std::vector<std::uint8_t> maske;
    std::optional<Gesichtsrechteck> gesicht;
    Merkmale merkmale;
};

// `fehler`: the analysis failed or found nothing usable, the caller uses its
// own fallback. `niemand`: the analysis ran and nobody is in the picture.
struct Ergebnis {
    enum class Fall { person, fehler, niemand };
    Fall fall = Fall::fehler;
    Portrait portrait;  // filled only for `person`

    static Ergebnis person(Portrait p) { return {Fall::person, std::move(p)}; }
    static Ergebnis fehler() { return {Fall::fehler, {}}; }
    static Ergebnis niemand() { return {Fall::niemand, {}}; }
    bool istPerson() const { return fall == Fall::person; }
};

// What the analysis consults: the plate (none: no plate), the face source
// (none: no faces) and whether the people detector may be asked.
struct Umgebung {
    VwPlatte* platte = nullptr;
    std::shared_ptr<GesichtsQuelle> gesichter;
    bool menschenSuchen = true;

    // The shared plate, the program's face source and the people detector.
    static Umgebung standard();
};

// Constants of the person layer.
inline constexpr float schwelleUnten = 18.0f;  // largest channel difference still background
inline constexpr float schwelleOben = 42.0f;   // and from where it is surely person (255)
inline constexpr float personAnteil = 0.015f;  // share of mask bytes ≥ 128 that makes a person
// When more than this share of the trusted pixels differs, the plate no
// longer shows this scene (moved camera, new light): the fast mask sees nobody
// so that the plate learns afresh instead of freezing behind a "person".
inline constexpr float fremdAnteil = 0.5f;
inline constexpr int grabCutIterationen = 3;
inline constexpr std::uint64_t grabCutSaat = 1;

// Person segmentation and face landmarks of a frozen scene (rgb: b × h × 3
// bytes). Without a person: `niemand` when `mitNiemand`, else `fehler`. A
// picture of the wrong length, a size of zero or an analysis that throws gives
// `fehler`.
Ergebnis portrait(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand);
Ergebnis portrait(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand, const Umgebung& umgebung);

// The fast mask of a live check (b × h bytes, zeros for nobody); none only
// for a picture of the wrong length or a size of zero.
std::optional<std::vector<std::uint8_t>> personMaske(const std::vector<std::uint8_t>& rgb, int b, int h);
std::optional<std::vector<std::uint8_t>> personMaske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                     const Umgebung& umgebung);

// ---- the parts, for tests and for callers that hold their own snapshot ----

// The fast mask against a plate snapshot; all zero without a snapshot of the
// picture's size or for a picture of the wrong length.
std::vector<std::uint8_t> schnellMaske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                       const std::optional<VwPlatte::Stand>& platte);
// Whether a mask holds a person: 0.015 × b × h (single precision) is not
// greater than the count of bytes ≥ 128.
bool istPerson(const std::vector<std::uint8_t>& maske, int b, int h);
// The body box below a face, clamped to the picture; none when nothing of it
// lies inside or the box is not a finite positive size.
std::optional<VwGrabCut::Rechteck> koerper(const Gesichtsrechteck& gesicht, int b, int h);
// The largest box of the people detector, clamped to the picture; none for
// nobody.
std::optional<VwGrabCut::Rechteck> menschSuchen(const std::vector<std::uint8_t>& rgb, int b, int h);
// The GrabCut labels of a portrait. The region is the body box and the fast
// mask's box, grown by max(4, b / 24); outside it fixed background. Inside:
// probable foreground on the fast mask and in the body box (except where a
// plate that sees the person agrees with the picture), probable background
// elsewhere; the middle of the face (0.3 … 0.7 of its width, 0.25 … 0.75 of
// its height) fixed foreground. Inputs of the wrong length give all fixed
// background.
std::vector<std::uint8_t> saatLabels(const std::vector<std::uint8_t>& rgb, int b, int h,
                                     const std::vector<std::uint8_t>& schnell, const std::optional<VwGrabCut::Rechteck>& koerper,
                                     const std::optional<Gesichtsrechteck>& gesicht,
                                     const std::optional<VwPlatte::Stand>& platte);

}  // namespace VwVision
