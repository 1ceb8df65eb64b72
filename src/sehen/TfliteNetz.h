#pragma once
// A TFLite model (TfliteModell.h) built into an OpenCV DNN net: the first
// subgraph, one input picture, one output. The operators it knows are those
// of the person segmentation: convolution, depthwise convolution, average
// and max pooling, mean over the picture, add, multiply (also by a per-channel factor), ReLU,
// ReLU6, hard-swish, sigmoid, bilinear resize, the float16 weights'
// dequantisation and the custom transposed convolution with bias
// ("Convolution2DTransposeBias"). Paddings follow TFLite (the odd pixel of
// SAME padding at the end); every output shape is computed here and checked
// against the shape the file declares. Anything else throws Tflite::Lesefehler
// while the net is built, never while it runs.
//
// Threads: a net is not reentrant; `rechnen` serialises its callers.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "TfliteModell.h"

class TfliteNetz {
public:
    // Builds the net; throws Tflite::Lesefehler.
    explicit TfliteNetz(const Tflite::Modell& modell);
    ~TfliteNetz();
    TfliteNetz(const TfliteNetz&) = delete;
    TfliteNetz& operator=(const TfliteNetz&) = delete;

    // The input's and the output's NHWC shape.
    const std::vector<int>& eingangsForm() const { return eingang_; }
    const std::vector<int>& ausgangsForm() const { return ausgang_; }

    // Runs the net on an NHWC input of the input's shape; gives the NHWC
    // output. Throws std::invalid_argument for an input of the wrong size
    // and passes OpenCV's exceptions on.
    std::vector<float> rechnen(const std::vector<float>& nhwc);

private:
    struct Innen;
    std::unique_ptr<Innen> innen_;
    std::vector<int> eingang_, ausgang_;
    std::mutex sperre_;
};
