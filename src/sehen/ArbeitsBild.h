#pragma once
// The working image of the face effects: a small CPU copy of a frame as BGRA
// bytes plus its grey levels, made from a camera or video frame or from bytes
// read back from the GPU. Pixel coordinates: origin at the top-left pixel,
// x right, y down, integer coordinates are pixel positions.
//
// Value records without shared state; made on the rendering thread and copied
// into detection jobs, so each thread works on its own copy.

#include <cstdint>
#include <optional>
#include <vector>

// Grey levels 0…255 held as floats, row-major, row 0 at the top.
struct GrauBild {
    int breite = 0;
    int hoehe = 0;
    std::vector<float> werte;

    float at(int x, int y) const { return werte[static_cast<std::size_t>(y) * breite + x]; }
    // The next pyramid level: ((breite + 1) / 2) × ((hoehe + 1) / 2), 5-tap
    // 1 4 6 4 1 filter, reflect-101 borders.
    GrauBild verkleinert() const;
};

// A frame handed over by the camera or video decoder, read in place.
struct PixelPuffer {
    enum class Format { bgra8, rgba8, anderes };
    Format format = Format::anderes;
    int breite = 0;
    int hoehe = 0;
    int zeilenBytes = 0;  // may be larger than 4 × breite
    const std::uint8_t* daten = nullptr;
};

struct ArbeitsBild {
    int breite = 0;
    int hoehe = 0;
    std::vector<std::uint8_t> bgra;  // blue, green, red, alpha; stride 4 × breite
    GrauBild grau;                   // (R·4899 + G·9617 + B·1868 + 8192) >> 14

    ArbeitsBild() = default;
    // Computes `grau` from `bgra` (breite × hoehe × 4 bytes).
    ArbeitsBild(int breite, int hoehe, std::vector<std::uint8_t> bgra);

    // The working image of the given size from a frame: rows copied when the
    // sizes agree, else the whole frame resampled. None unless the frame is
    // 32-bit BGRA with its bytes present.
    static std::optional<ArbeitsBild> aus(const PixelPuffer& puffer, int breite, int hoehe);
    // The working image of packed RGB bytes (alpha 255), for analyses that
    // start from RGB pictures.
    static ArbeitsBild ausRgb(const std::uint8_t* rgb, int breite, int hoehe);

    // PNG bytes of the picture (blue, green, red; alpha skipped); none on failure.
    std::optional<std::vector<std::uint8_t>> png() const;
};
