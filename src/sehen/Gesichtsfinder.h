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
// Threads: calls are serialised by one lock, so the detection worker and the
// analysis queues may share one finder. OpenCV's own pool is limited to
// `faeden` threads so detection leaves the cores to audio and effects.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "GesichtsQuelle.h"

namespace cv {
class Mat;
}
namespace dlib {
class full_object_detection;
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
    struct Modelle;

    // The landmark model's 68 points of one face on the grey picture; none
    // without the model or for a box that is no box.
    std::optional<dlib::full_object_detection> form(const cv::Mat& grau, const GesichtsFund& fund);
    // Each face's yaw from its landmarks (with the landmark model only).
    void gierSchaetzen(const ArbeitsBild& bild, std::vector<GesichtsFund>& funde);

    void ladenUnterSperre();
    std::vector<GesichtsFund> kaskadeFinden(const ArbeitsBild& bild);
    std::vector<GesichtsFund> hogFinden(const ArbeitsBild& bild);

    Einstellungen einstellungen_;
    bool kaskadeDa_ = false;
    bool modellDa_ = false;
    std::mutex sperre_;
    std::unique_ptr<Modelle> modelle_;
};
