#pragma once
// How far a head is turned, from its 68 landmarks: the landmarks are fitted
// with a perspective pose (OpenCV's solvePnP) to a generic 3D face, and the
// yaw is read off the fitted rotation. The camera is the usual guess for an
// unknown webcam: focal length the image width, centre in the middle, no
// lens distortion.
//
// Coordinates of the generic face: x toward the image's right (the person's
// left), y up, z out of the face toward the camera; units about a centimetre.
// The yaw is positive when the face turns toward the image's right, 0 when it
// looks along the camera's axis.
//
// Plain functions without shared state; any thread.

#include <array>
#include <optional>
#include <span>

#include "Punkt.h"

namespace Kopflage {

// One landmark of the 68-point layout on the generic face.
struct Modellpunkt {
    int index;
    float x, y, z;
};

// The landmarks the fit uses: brows, eye corners, nose, mouth and chin.
const std::array<Modellpunkt, 15>& modell();

// The yaw in radians of a head whose 68 landmarks lie at `punkte` in an image
// `breite` x `hoehe`; none for fewer than 68 points, a non-finite point or a
// fit that fails or puts the head behind the camera.
std::optional<float> gier(std::span<const Punkt> punkte, int breite, int hoehe);

}  // namespace Kopflage
