#pragma once
// The program's face source: dlib's HOG frontal detector and the frontal-face
// Haar cascade ("alt2") find face boxes, the cascade where the HOG detector
// finds none (faces below its 80-pixel window, most often), and dlib's
// 68-point shape predictor places the eyes, nose and outer lips. Its 68
// points also give each face's yaw (`Kopflage`), so a face turned too far
// to the side is not used. The model files are looked for at construction
// and loaded on first use (on the detection worker, never on the render
// thread). Without the landmark model the face layout uses its box-relative
// defaults, and the log says so once.
//
// The detectors run in the vision module (Sicht.h), loaded with the models.
//
// Threads: calls are serialised by one lock, so the detection worker and the
// analysis queues may share one finder. OpenCV's own pool is limited to
// `faeden` threads so detection leaves the cores to audio and effects.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "GesichtsQuelle.h"

namespace Sicht {
class Gesichter;
}

class Gesichtsfinder final : public GesichtsQuelle {
public:
    struct Einstellungen {
        std::filesystem::path kaskade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml";
        std::filesystem::path merkmalModell = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
        bool kaskadeNutzen = true;
        bool hogNutzen = true;
        int faeden = 2;
    };

    // Which detector reported a face.
    enum class Detektor { kaskade, hog };

    Gesichtsfinder();
    explicit Gesichtsfinder(Einstellungen einstellungen);
    ~Gesichtsfinder() override;

    std::vector<GesichtsFund> finden(const ArbeitsBild& bild) override;
    GesichtsRegionen regionen(const ArbeitsBild& bild, const GesichtsFund& fund) override;

    // The boxes of one detector alone, for tests and diagnostics.
    std::vector<GesichtsFund> findenMit(Detektor detektor, const ArbeitsBild& bild);
    // Whether the landmark model file was there at construction.
    bool hatMerkmalModell() const { return modellDa_; }
    // Loads the models now instead of at the first detection.
    void laden() override;

    // The 68-point index ranges of the four regions.
    static constexpr int kLinkesAugeVon = 36, kLinkesAugeBis = 41;
    static constexpr int kRechtesAugeVon = 42, kRechtesAugeBis = 47;
    static constexpr int kNaseVon = 30, kNaseBis = 35;
    static constexpr int kLippenVon = 48, kLippenBis = 59;

private:
    void ladenUnterSperre();

    Einstellungen einstellungen_;
    bool kaskadeDa_ = false;
    bool modellDa_ = false;
    std::mutex sperre_;
    bool geladen_ = false;
    // The detectors, in the vision module (Sicht.h); none without it.
    std::unique_ptr<Sicht::Gesichter> kern_;
};
