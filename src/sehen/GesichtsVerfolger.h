#pragma once
// The per-effect face tracker: once per rendered frame it carries the 28 face
// points into the new working image by optical flow, takes over a finished
// detection (dropping one older than 0.7 s, blending a near one 70/30,
// replacing the points after a jump) and submits the next detection at most
// every 0.09 s. Points carried by flow alone for more than 0.5 s since the
// last detection are kept and followed but not returned.
//
// Threads: a tracker belongs to the thread that renders its effect; only the
// detection job is shared with the worker (see GesichtsErkennung.h). Nothing
// here waits for a detection.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Arbeiter.h"
#include "ArbeitsBild.h"
#include "GesichtsErkennung.h"
#include "GesichtsQuelle.h"
#include "OptischerFluss.h"
#include "Punkt.h"

class GesichtsVerfolger {
public:
    // The program's tracker: the standard face source on the process worker.
    GesichtsVerfolger();
    // A tracker on an injected source and worker (the worker must outlive it).
    GesichtsVerfolger(std::shared_ptr<GesichtsQuelle> quelle, Arbeiter& arbeiter);
    ~GesichtsVerfolger();

    GesichtsVerfolger(const GesichtsVerfolger&) = delete;
    GesichtsVerfolger& operator=(const GesichtsVerfolger&) = delete;

    // The clock in seconds; by default a monotonic clock since program start.
    // The face loop replaces it with the effect's own clock.
    std::function<double()> uhr;

    // Once per rendered frame with that frame's working image: the 28 points
    // or none. A detection job gets a copy of the picture.
    std::optional<std::vector<Punkt>> aktualisieren(const ArbeitsBild& bild);
    // The same for a picture that nobody changes any more: a job shares it
    // instead of copying it.
    std::optional<std::vector<Punkt>> aktualisieren(std::shared_ptr<const ArbeitsBild> bild);
    // Forgets everything; a running job is given up and its result ignored.
    void zuruecksetzen();
    // Forgets only since when the face is followed: the points are withheld
    // until the next accepted detection starts the face's time anew.
    void seitVergessen() { seit_.reset(); }

    // Time since which the current face has been followed without a break;
    // the face effects' time runs from here.
    std::optional<double> seit() const { return seit_; }
    // The current points, also while they are withheld (coasting).
    const std::optional<std::vector<Punkt>>& punkte() const { return punkte_; }
    // Whether a detection job is running or waiting to be taken over.
    bool hatAuftrag() const { return auftrag_ != nullptr; }

private:
    std::optional<std::vector<Punkt>> schritt(const ArbeitsBild& bild, std::shared_ptr<const ArbeitsBild> geteilt);
    void zuruecklegen(std::shared_ptr<FlussBild> alt);

    std::shared_ptr<GesichtsQuelle> quelle_;
    Arbeiter* arbeiter_;
    std::shared_ptr<GesichtsErkennung::Auftrag> auftrag_;
    std::optional<std::vector<Punkt>> punkte_;
    std::shared_ptr<FlussBild> grau_;
    std::shared_ptr<FlussBild> eingereichtGrau_;
    // Spent frames whose storage the next frames reuse, so following a face
    // allocates nothing once it runs.
    std::vector<std::shared_ptr<FlussBild>> vorrat_;
    double gesehen_ = 0.0;
    double eingereicht_ = -1e9;
    std::optional<double> seit_;
};
