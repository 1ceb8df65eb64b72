#pragma once
// The face morph's target: the target record, the process-wide store (the
// chosen target, a version counter and the drama switch under one lock) and
// the standard target built once from the template files "matrix_agent.png"
// and "matrix_agent.json" in the effect template folder.
//
// The template files come from outside the program, so they are checked
// before use: a PNG of at most kGrenzeBild pixels a side, a JSON file of at
// most kGrenzeJson bytes whose "size" holds two positive finite numbers and
// whose "points" hold at least 28 pairs of finite numbers. Anything else
// leaves the standard target empty: no message for the player, one log line;
// the face morph then leaves frames unchanged.
//
// Threads: `zustand` and `dramatikSetzen` may be called from any thread (the
// lock is held only while three fields are copied or stored); `standard` is
// made exactly once, also when first touched from several threads.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GesichtsPunkte.h"
#include "Punkt.h"

struct GesichtsZiel {
    int breite = 0;  // 512 for the standard target
    int hoehe = 0;
    std::vector<uint8_t> rgba;     // breite x hoehe pixels: red, green, blue, alpha; row 0 at the top
    std::vector<Punkt> punkte;     // the 28-point layout, in target pixels
    std::vector<Dreieck> dreiecke; // Delaunay triangles of punkte
};

namespace Gesichtsmorph {

inline constexpr int kGrenzeBild = 4096;              // largest template picture side
inline constexpr std::uintmax_t kGrenzeJson = 1 << 20;  // largest points file
inline constexpr int kZielSeite = 512;                 // the standard target's size

struct Zustand {
    std::shared_ptr<const GesichtsZiel> ziel;  // none: the standard target
    int version = 0;
    bool dramatik = false;
};

// One consistent snapshot of the store.
Zustand zustand();
// The drama switch (the face morph's option "dramatik").
void dramatikSetzen(bool an);
// The standard target from the template folder, made on first use; none when
// the folder or the files are missing or unusable.
std::shared_ptr<const GesichtsZiel> standard();
// The target from the template files in `ordner`, or none (with one log line).
std::optional<GesichtsZiel> laden(const std::filesystem::path& ordner);

struct RGBABild {
    int breite = 0;
    int hoehe = 0;
    std::vector<uint8_t> rgba;  // premultiplied alpha
};
// A PNG file as upright RGBA (an orientation tag is applied); none on failure
// or when a side exceeds kGrenzeBild.
std::optional<RGBABild> bildLaden(const std::filesystem::path& datei);
// Bilinear resize; alpha 255 everywhere.
std::vector<uint8_t> linearSkalieren(const std::vector<uint8_t>& rgba, int breite, int hoehe, int neuBreite,
                                     int neuHoehe);

}  // namespace Gesichtsmorph
