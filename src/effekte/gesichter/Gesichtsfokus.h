#pragma once
// The real face finder behind the film family's face focus ("Optik Bokeh"):
// the vision layer's face source on a working-size copy of the frame, its
// boxes handed back in picture coordinates from 0 to 1. The face family puts
// it in place when it is registered, so the program's effect library always
// focuses on real faces.
//
// Threads: `finden` runs on the film family's queue ("filmoptik.fokus"); the
// program's face source serialises its calls, so the face effects' detection
// worker may use it at the same time.

#include <memory>
#include <vector>

#include "FOGesichtsfinder.h"
#include "GesichtsQuelle.h"

class Gesichtsfokus final : public FOGesichtsfinder {
public:
    // The program's face source.
    Gesichtsfokus();
    explicit Gesichtsfokus(std::shared_ptr<GesichtsQuelle> quelle) : quelle_(std::move(quelle)) {}

    std::vector<FOGesichtsrechteck> finden(const BGRABild& bild) const override;

    // The one instance of the program (made on first use).
    static std::shared_ptr<const Gesichtsfokus> programm();

private:
    std::shared_ptr<GesichtsQuelle> quelle_;
};
