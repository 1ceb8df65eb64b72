#pragma once
// Face landmark detection for the face effects: one detection turns a working
// image into the 28 face points of its largest face. Detections run as jobs on
// one serial worker for the whole process ("gesichter.erkennung") and are never
// waited for; the tracker takes a finished job's result over on a later frame.
//
// Threads: `erkennen` runs only on the worker (or an injected `Arbeiter`).
// The render thread and the worker share only the job, whose three fields are
// read and written under the job's lock; the lock is never held while
// detecting. The job keeps its own working image, a copy or one that nobody
// changes any more.

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Arbeiter.h"
#include "ArbeitsBild.h"
#include "GesichtsQuelle.h"
#include "Punkt.h"

namespace GesichtsErkennung {

// A face turned further than this (radians of yaw) counts as no face.
inline constexpr float kHoechsteGier = 0.65f;

// The process-wide serial worker, made on first use.
Arbeiter& arbeiter();
// The program's face source (`Gesichtsfinder` with the installed models), made
// on first use; calling it at start-up checks the model files and logs what is
// missing.
std::shared_ptr<GesichtsQuelle> standardQuelle();
// Queues the loading of the source's models on `arbeiter`, so the first
// detection a face effect asks for finds them loaded. Returns at once.
void vorladen(std::shared_ptr<GesichtsQuelle> quelle, Arbeiter& arbeiter);
// The same for the program's source on the detection worker, once per
// process (the source is made there too).
void vorladen();

// The face with the largest box; of equal areas the first one. None for an empty list.
const GesichtsFund* groesstes(const std::vector<GesichtsFund>& funde);
// The centre of every region that has points, under "leftEye", "rightEye",
// "nose" and "outerLips" (what the person analysis reports as landmarks).
Merkmale mittelpunkte(const GesichtsRegionen& regionen);

// Synchronous detection: the largest face's 28 points, or none (no face, a
// face turned too far, or a failing source).
std::optional<std::vector<Punkt>> erkennen(const ArbeitsBild& bild, GesichtsQuelle& quelle);

// One detection job, submitted at construction.
class Auftrag {
public:
    // The job keeps the picture; nobody may change it afterwards.
    static std::shared_ptr<Auftrag> starten(std::shared_ptr<const ArbeitsBild> bild, std::shared_ptr<GesichtsQuelle> quelle,
                                            Arbeiter& arbeiter);

    // Render thread, any time: whether the job has ended, and its points.
    bool fertig() const;
    std::optional<std::vector<Punkt>> ergebnis() const;
    // The owner gives the job up: a job not yet started ends without detecting.
    void abbrechen();

private:
    Auftrag() = default;
    void ausfuehren(const ArbeitsBild& bild, GesichtsQuelle& quelle);

    mutable std::mutex sperre_;
    bool fertig_ = false;
    std::optional<std::vector<Punkt>> ergebnis_;
    bool abgebrochen_ = false;
};

}  // namespace GesichtsErkennung
