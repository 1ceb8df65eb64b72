#pragma once
// What the transformations ask of the world outside the GPU: the two serial
// queues of the family ("vw-analyse" for scene analysis and background
// renewal, "vw-live" for the periodic live checks), the person analysis, the
// live person mask and the background plate. The program uses one set for
// every transformation (`standard`); a test hands an effect its own set with
// fake analyses, a private plate and queues that run when the test says.
//
// Threads: a set is immutable once made and shared by pointer; the queues
// and the plate are thread-safe themselves.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Arbeiter.h"
#include "VwPlatte.h"
#include "VwVision.h"

struct VwDienste {
    using Portrait = std::function<VwVision::Ergebnis(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand)>;
    using PersonMaske =
        std::function<std::optional<std::vector<std::uint8_t>>(const std::vector<std::uint8_t>& rgb, int b, int h)>;

    std::shared_ptr<Arbeiter> analyse;  // "vw-analyse"
    std::shared_ptr<Arbeiter> live;     // "vw-live"
    Portrait portrait;
    PersonMaske personMaske;
    VwPlatte* platte = nullptr;  // learned by live checks, read by the scene preparation

    // The process-wide set: the family's two queues, the person layer with
    // the program's segmentation models and face source, and the shared
    // plate. Made on first use; a model that cannot be read is logged then.
    static std::shared_ptr<const VwDienste> standard();

    // Without a segmentation model every analysis falls back to the contour
    // and no live check sees anyone: writes one log line naming the model
    // file that cannot be read, and says whether both are there.
    static bool modelleMelden(const VwVision::Umgebung& umgebung);
};
