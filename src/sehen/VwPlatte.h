#pragma once
// The background plate of the transformation effects: an estimate of the
// empty scene behind the player, learned from live frames at the working size.
// Wherever the person segmentation says nobody stands, each live check blends
// the live picture into the plate and raises that pixel's confidence; a pixel
// seen free three times is fully trusted. A player who never leaves is never
// learned: the scene preparation fills the area behind the person from the
// plate where it is trusted and inpaints the rest, and the camouflage effect
// reads and teaches the same plate. There is one plate for the whole process
// (`gemeinsam`).
//
// Threads: `lernen` runs on the live-check queue; every learner uses that one
// serial queue, so two learning passes never overlap. `stand` may be called
// from any queue. The lock is held only while a snapshot is copied out and
// while new arrays are stored, never during the learning itself.

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class VwPlatte {
public:
    // A snapshot: plate colours (b × h × 3 floats, R G B, 0…255), one
    // confidence a pixel (0…1), width and height. Copies, so readers compute
    // without the lock.
    struct Stand {
        std::vector<float> bild;
        std::vector<float> konfidenz;
        int b = 0;
        int h = 0;
    };

    // Protection while a scene is frozen: where the person stood (one byte a
    // pixel, non-zero = protected) and the frozen scene's RGB bytes. Where the
    // live picture still looks like the frozen scene there, the person may
    // still be standing there, and the plate does not learn it.
    struct Schutz {
        std::vector<std::uint8_t> bereich;
        std::vector<std::uint8_t> szene;
    };

    // Mask bytes above this count as person.
    static constexpr std::uint8_t kPersonSchwelle = 40;
    // A channel closer than this to the frozen scene counts as unchanged.
    static constexpr int kUnveraendertSchwelle = 35;
    // Above this confidence a pixel takes part in the change test.
    static constexpr float kSicher = 0.5f;
    // The change test: more than this share of the picture confident and free,
    // with a median difference above `kWechselMedian`, resets all confidences.
    static constexpr float kWechselAnteil = 0.05f;
    static constexpr float kWechselMedian = 22.0f;
    // Blend rate of a trusted pixel and confidence gained per sighting.
    static constexpr float rate = 0.25f;
    static constexpr float kZuwachs = 0.34f;

    VwPlatte() = default;
    VwPlatte(const VwPlatte&) = delete;
    VwPlatte& operator=(const VwPlatte&) = delete;

    // The process-wide plate, empty until the first `lernen`.
    static VwPlatte& gemeinsam();

    // A copy of the plate; none while it is empty.
    std::optional<Stand> stand() const;

    // Learns the live frame (rgb: b × h × 3 bytes) into the plate outside the
    // person (one byte a pixel). A plate of another size is discarded; the
    // first call copies the live frame. Inputs of the wrong length are ignored
    // (no learning); a protection of the wrong length is left out.
    void lernen(const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& person,
                const std::optional<Schutz>& schutz = std::nullopt);

    // The dilation window of the person area at width b: 3 below 180, else b / 60.
    static int kernGroesse(int b);
    // Median of a non-empty array: the middle element, or the mean of the two.
    static float median(std::vector<float> werte);

private:
    mutable std::mutex sperre_;
    std::optional<std::vector<float>> bild_;
    std::optional<std::vector<float>> konfidenz_;
    int b_ = 0;
    int h_ = 0;
};
