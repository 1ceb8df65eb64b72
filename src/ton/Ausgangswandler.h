#pragma once
// Rate conversion on the output path: the host renders at its own rate, the
// output device runs at another (a device that cannot run at the host's rate,
// such as a JACK server, while loops keep the rate they were made at). Cubic
// (Hermite) interpolation over a short history of rendered frames.
//
// `einrichten` on the main thread while the stream stands; `fuellen` on the
// render thread.

#include <cstdint>
#include <vector>

#include "Audiotreiber.h"

class Ausgangswandler {
public:
    // Frames the host renders per call.
    static constexpr int64_t block = 256;

    // Converts from `quelle` Hz (the host) to `ziel` Hz (the device); both
    // must be positive and finite. Allocates; starts from silence.
    void einrichten(double quelle, double ziel);

    // `anzahl` frames at the device rate into `links` and, when not null,
    // `rechts`, rendering the host through `verbraucher` as needed. Render
    // thread; allocates nothing: the history is sized by `einrichten`.
    void fuellen(Audioverbraucher& verbraucher, float* links, float* rechts, int64_t anzahl) noexcept;

private:
    double schritt_ = 1.0;  // host frames per device frame
    double stelle_ = 1.0;   // read position in the history, always >= 1
    int64_t vorhanden_ = 1;
    std::vector<float> links_, rechts_;
};
