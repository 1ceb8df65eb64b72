#pragma once
// The system's camera through FFmpeg's V4L2 input (libavdevice): the first
// capture device among /dev/video0, /dev/video1, ... asked for 640 x 480,
// decoded to 32-bit pictures and mirrored like a mirror. Without any
// /dev/video* device it reports "Keine Kamera gefunden." and the program
// runs on without a camera.
//
// Threads as Kameraquelle says; reads do not block (the device is opened
// non-blocking and polled every few milliseconds), so `unterbrechen` takes
// effect at once.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Kameraquelle.h"

class V4L2Kamera final : public Kameraquelle {
public:
    // `ordner`: where the device files live (tests pass a folder of their own).
    explicit V4L2Kamera(std::filesystem::path ordner = "/dev");
    ~V4L2Kamera() override;

    std::string einrichten() override;
    bool oeffnen() override;
    QImage lesen() override;
    void unterbrechen() override;
    void schliessen() override;

    // The device files named video<number> in `ordner`, by number.
    static std::vector<std::filesystem::path> geraetedateien(const std::filesystem::path& ordner);

private:
    struct Strom;
    // Opens the chosen device; 0 or FFmpeg's error code.
    int oeffnenIntern();

    std::filesystem::path ordner_;
    std::filesystem::path geraet_;
    std::unique_ptr<Strom> strom_;
    std::atomic<bool> unterbrochen_{false};
};
