#pragma once
// Who is in the picture: the person analysis of the transformation effects.
// It hands back what they need about the player in a small RGB picture: a
// person mask at the picture's own size, the largest face's box and the
// centres of four face regions.
//
// The mask comes from a learned segmentation of the one picture alone
// (Segmentierung.h), so a player who stands in view from the first frame is
// seen at once; nothing is kept between calls. Two qualities: `portrait`
// (the frozen scene, accurate) averages the square and the landscape model;
// the faster `personMaske` of the live checks (balanced) runs the landscape
// model on pictures wider than high and the square one otherwise. Faces come
// from the face source.
//
// Threads: stateless apart from the loaded models, which serialise their own
// runs, and the face source, which serialises its own calls; reentrant, run
// synchronously on the analysis and live-check queues, never on the render
// thread. Nothing is thrown and nothing is logged.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GesichtsPunkte.h"
#include "GesichtsQuelle.h"
#include "Segmentierung.h"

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

// What the analysis consults: the segmentation of each quality (none or not
// ready: the analysis fails) and the face source (none: no faces).
struct Umgebung {
    std::shared_ptr<const Segmentierung> quadratisch;  // 256 × 256
    std::shared_ptr<const Segmentierung> quer;         // 256 × 144
    std::shared_ptr<GesichtsQuelle> gesichter;

    // The program's models (Segmentierung::ordner(), read once) and its face
    // source.
    static Umgebung standard();
    // The two models of a folder, read now; the face source as given.
    static Umgebung aus(const std::filesystem::path& ordner, std::shared_ptr<GesichtsQuelle> gesichter);

    // The segmentation of the faster quality for a picture of b × h.
    const Segmentierung* ausgewogen(int b, int h) const;
    // The first model that is not ready, with the reason; none when both are.
    std::optional<std::string> fehlendesModell() const;
};

// Share of mask bytes ≥ 128 that makes a person.
inline constexpr float kVisionPersonAnteil = 0.015f;

// Person segmentation and face landmarks of a frozen scene (rgb: b × h × 3
// bytes). Without a person: `niemand` when `mitNiemand`, else `fehler`. A
// picture of the wrong length, a size of zero or a segmentation that cannot
// run gives `fehler`.
Ergebnis portrait(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand);
Ergebnis portrait(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand, const Umgebung& umgebung);

// The accurate mask alone (as `portrait` computes it); none as for `personMaske`.
std::optional<std::vector<std::uint8_t>> genaueMaske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                     const Umgebung& umgebung);

// The faster mask of a live check (b × h bytes; low values everywhere for
// nobody); none for a picture of the wrong length or a size of zero, or when
// the segmentation cannot run.
std::optional<std::vector<std::uint8_t>> personMaske(const std::vector<std::uint8_t>& rgb, int b, int h);
std::optional<std::vector<std::uint8_t>> personMaske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                     const Umgebung& umgebung);

// Whether a mask holds a person: 0.015 × b × h (single precision) is not
// greater than the count of bytes ≥ 128.
bool istPerson(const std::vector<std::uint8_t>& maske, int b, int h);

}  // namespace VwVision
