/*
 * Wraps a net built by the vision module and converts between the NHWC layout of the callers and
 * the channel-first planes the net takes and gives. The constructor hands both shape vectors to
 * the builder; `rechnen` takes its sizes from them, checks and reorders the input, runs the net
 * under the lock and reorders the result.
 */
#include "TfliteNetz.h"

#include <stdexcept>
#include <string>

#include "Sicht.h"

struct TfliteNetz::Innen {
    std::unique_ptr<Sicht::Netz> netz;
};

TfliteNetz::TfliteNetz(const Tflite::Modell& modell) : innen_(std::make_unique<Innen>()) {
    // The net is OpenCV's, in the vision module.
    Sicht::Modul* m = Sicht::modul();
    if (!m) throw Tflite::Lesefehler("net not built: vision module missing");
    innen_->netz = m->netz(modell, eingang_, ausgang_);
}

// Defined here, where Innen is complete: unique_ptr needs the full type to delete it.
TfliteNetz::~TfliteNetz() = default;

std::vector<float> TfliteNetz::rechnen(const std::vector<float>& nhwc) {
    const int h = eingang_[1], b = eingang_[2], c = eingang_[3];
    if (nhwc.size() != static_cast<std::size_t>(h) * b * c) throw std::invalid_argument("input of the wrong size");
    std::vector<float> eingabe(nhwc.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            for (int k = 0; k < c; ++k)
                eingabe[(static_cast<std::size_t>(k) * h + y) * b + x] =
                    nhwc[(static_cast<std::size_t>(y) * b + x) * c + k];
    std::vector<float> aus;
    {
        // Only the forward run is locked; both reorderings work on vectors local to the call.
        std::lock_guard<std::mutex> g(sperre_);
        aus = innen_->netz->vorwaerts(eingabe, c, h, b);
    }
    const int ah = ausgang_[1], ab = ausgang_[2], ac = ausgang_[3];
    if (aus.size() != static_cast<std::size_t>(ah) * ab * ac) throw std::runtime_error("net output of the wrong size");
    std::vector<float> ergebnis(aus.size());
    const float* a = aus.data();
    for (int k = 0; k < ac; ++k)
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < ab; ++x)
                ergebnis[(static_cast<std::size_t>(y) * ab + x) * ac + k] = a[(static_cast<std::size_t>(k) * ah + y) * ab + x];
    return ergebnis;
}
