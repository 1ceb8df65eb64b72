#pragma once
// The person segmentation: a learned model that tells, from one picture
// alone, how surely each pixel shows a person (MediaPipe's selfie
// segmentation, a TFLite file read by TfliteModell and run as an OpenCV DNN
// net). It keeps nothing between pictures.
//
// A model that cannot be read leaves the segmentation not ready: it then
// gives no masks and says why (`fehler`), and nothing else happens.
//
// Threads: `maske` may be called from any thread; the net runs one picture
// at a time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TfliteNetz;

class Segmentierung {
public:
    // The two model files, as the set-up fetches them.
    static constexpr const char* kQuadratisch = "selfie_segmentation.tflite";     // 256 × 256
    static constexpr const char* kQuer = "selfie_segmentation_landscape.tflite";  // 256 × 144
    // Larger files are refused unread.
    static constexpr std::uintmax_t kHoechstensModellBytes = 64u << 20;

    // Reads and builds the model; never throws.
    explicit Segmentierung(std::filesystem::path datei);
    ~Segmentierung();

    bool bereit() const { return netz_ != nullptr; }
    const std::filesystem::path& datei() const { return datei_; }
    const std::string& fehler() const { return fehler_; }  // empty when ready
    // The model's input size (0 × 0 when not ready).
    int breite() const { return breite_; }
    int hoehe() const { return hoehe_; }

    // The person confidence of each pixel of an RGB picture (b × h × 3 bytes,
    // row-major), 0...255, at the picture's size. None when the segmentation
    // is not ready, for a picture of the wrong length or size, or when the
    // net fails.
    std::optional<std::vector<std::uint8_t>> maske(const std::vector<std::uint8_t>& rgb, int b, int h) const;

    // The folder the program's models are in: "Modelle" beside the program
    // or in ../share/vindora beside it (the build and an installation alike);
    // the first candidate when neither exists.
    static std::filesystem::path ordner();

private:
    std::filesystem::path datei_;
    std::string fehler_;
    std::unique_ptr<TfliteNetz> netz_;
    int breite_ = 0, hoehe_ = 0;
};
