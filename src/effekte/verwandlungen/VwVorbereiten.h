#pragma once
// The prepared scene of a transformation and how it is made: from a frozen
// picture and a person mask, a soft and a hard mask with the person's box, a
// depth relief of the person, the background without the person (inpainted
// at half size, and taken from the learned background plate where the plate
// is trusted and agrees with the scene), a blurred, toned copy of that
// background as a room to reflect, a synthetic environment map with light
// windows, and the data that protects the person's area while the plate
// learns. All pictures are at the transformation's working size b x h;
// colours are on a 0..255 scale, masks on 0..1.
//
// Threads: pure functions on value records, run on the analysis queue
// ("vw-analyse"); the only shared state read is a snapshot of the plate.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GesichtsPunkte.h"
#include "VwCV.h"
#include "VwFeld.h"
#include "VwPlatte.h"

// Subclass data computed with a scene (each transformation derives its own).
struct VwZusatz {
    virtual ~VwZusatz() = default;
};

struct VwVorbereitung {
    int b = 0;                          // working width
    int h = 0;                          // working height
    std::vector<std::uint8_t> szene;    // frozen picture, RGB, 3 bytes a pixel
    VwFeld maske;                       // soft person mask, b x h x 1, 0..1
    std::vector<std::uint8_t> fest;     // hard person mask, b x h, 0 or 1
    VwCV::Kasten rahmen;                // box of `fest`; width 0: nobody
    VwFeld tiefe;                       // relief of the person in pixels, b x h x 1
    VwFeld hintergrund;                 // the scene without the person, b x h x 3
    VwFeld umgebung;                    // environment map, 512 x 256 x 3
    VwFeld raum;                        // the background as a room to reflect, 512 x 256 x 3
    int bodenPx = 0;                    // floor row below the person
    // Plate protection: the hard mask dilated 7 x 7 and the frozen bytes
    // (shared, since the live checks hand it on every 0.3 s).
    std::shared_ptr<const VwPlatte::Schutz> schutz;
    std::vector<std::uint8_t> reparaturMaske;  // area filled behind the person: 0 or 255
    VwFeld ausgebessert;                // the scene inpainted there, b x h x 3
    float abdeckung = 0.0f;             // mean plate weight in the repair area
    std::optional<Gesichtsrechteck> gesicht;
    Merkmale merkmale;                  // "nose", "leftEye", "rightEye", "outerLips"
    std::string segmentierung;          // "Apple Vision" or "Kontrastkontur"
    std::shared_ptr<const VwZusatz> zusatz;
};

namespace VwVorbereiten {

// The labels of the mask's source.
inline constexpr const char* kAusVision = "Apple Vision";
inline constexpr const char* kAusKontur = "Kontrastkontur";

struct Masken {
    VwFeld weich;                    // soft mask 0..1
    std::vector<std::uint8_t> fest;  // 1 where the soft mask exceeds 0.45
    VwCV::Kasten rahmen;
};

// Soft mask (bytes / 255 blurred with sigma 0.65), hard mask and its box;
// none when fewer than max(8, 0.015 b h) hard pixels are set.
std::optional<Masken> maske(const std::vector<std::uint8_t>& binaer, int b, int h);

// The whole preparation from the frozen RGB bytes and a binary mask (0 or 255
// a pixel). `platte` is the plate read for the background (none: no plate);
// the transformations pass the shared one.
VwVorbereitung verwandlung(const std::vector<std::uint8_t>& szene, int b, int h, const std::vector<std::uint8_t>& binaer,
                           const std::optional<Gesichtsrechteck>& gesicht, const Merkmale& merkmale,
                           const std::string& segmentierung, const VwPlatte* platte);

// The fallback mask "Kontrastkontur": GrabCut from the rectangle
// (b / 20, 1, b - 2 (b / 20), h - 2) with 3 iterations and seed 1 when the
// short side exceeds 23, else all zero.
std::vector<std::uint8_t> konturMaske(const std::vector<std::uint8_t>& rgb, int b, int h);

// The record of a scene without a person: zero masks, placeholder fields of
// 1 x 1, box (0, 0, 0, 0), the label.
VwVorbereitung ohnePerson(const std::vector<std::uint8_t>& szene, int b, int h, const std::string& segmentierung);

// Fills `tiefe` of a record from its masks, box, scene and face.
void relief(VwVorbereitung& v);
// A relief raised by a head dome over the face box (given, else estimated
// from the top third of the person box) and bumps at nose, eyes and mouth.
VwFeld reliefGeschaetzt(const VwFeld& relief, const std::vector<std::uint8_t>& fest, const VwCV::Kasten& rahmen,
                        const std::optional<Gesichtsrechteck>& gesicht, const Merkmale& merkmale);
// The face box that `reliefGeschaetzt` uses when none is given.
Gesichtsrechteck gesichtGeschaetzt(const std::vector<std::uint8_t>& fest, int b, int h, const VwCV::Kasten& rahmen);

// Grey 0..1: round(0.299 R + 0.587 G + 0.114 B) / 255, half away from zero.
VwFeld grau(const std::vector<std::uint8_t>& rgb, int b, int h);

// A byte mask dilated with a k x k square (edges extended), as 0 or 1.
std::vector<std::uint8_t> dehnen(const std::vector<std::uint8_t>& maske, int b, int h, int k);

// The scene inpainted inside the repair mask at half size (Telea, radius 4)
// and brought back to b x h (bilinear, rounded).
VwFeld ausbessern(const std::vector<std::uint8_t>& szene, int b, int h, const std::vector<std::uint8_t>& reparatur);

// The background and plate coverage of a record with a person, from its
// `ausgebessert`, `szene` and `reparaturMaske` and an optional plate snapshot.
struct Hintergrund {
    VwFeld bild;
    float abdeckung = 0.0f;
};
Hintergrund hintergrundBerechnen(const VwVorbereitung& v, const std::optional<VwPlatte::Stand>& platte);
// The same stored into the record (`hintergrund`, `abdeckung`); a record
// without a person stays as it is.
void hintergrund(VwVorbereitung& v, const std::optional<VwPlatte::Stand>& platte);

// Fills `raum` and `umgebung` of a record from its `hintergrund`.
void umgebung(VwVorbereitung& v);
// The sky, floor and light windows of the environment map over a room
// picture (512 x 256 x 3), before the final blur.
VwFeld umgebungKarte(const VwFeld& raum);

}  // namespace VwVorbereiten
