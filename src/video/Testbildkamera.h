#pragma once
// A camera without hardware: 30 synthetic pictures a second in real time, a
// colour ramp with a bar that moves one step per picture, for machines
// without a capture device (CI, the self-tests). The program uses it instead
// of the system's camera when VINDORA_TESTKAMERA is "1".
//
// Threads as Kameraquelle says; `lesen` sleeps in short slices until the
// next picture is due, so `unterbrechen` takes effect within a few ms.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "Kameraquelle.h"

class Testbildkamera final : public Kameraquelle {
public:
    Testbildkamera(int breite = 640, int hoehe = 480, double bilderJeSekunde = 30.0);

    std::string einrichten() override;
    bool oeffnen() override;
    QImage lesen() override;
    void unterbrechen() override;
    void schliessen() override;

    // Picture number `n` (the same for the same n).
    QImage bild(int64_t n) const;

private:
    int breite_;
    int hoehe_;
    std::chrono::nanoseconds abstand_;
    std::chrono::steady_clock::time_point naechstes_{};
    int64_t nummer_ = 0;
    bool offen_ = false;
    std::atomic<bool> unterbrochen_{false};
};
