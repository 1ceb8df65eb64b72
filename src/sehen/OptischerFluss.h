#pragma once
// Sparse optical flow that carries the face points from one working image to
// the next between two landmark detections: the grey pyramid, Scharr
// derivatives, pyramidal Lucas-Kanade with a 21 × 21 window, a robust
// similarity fit and the combined step `verfolgen` the tracker calls.
//
// Plain CPU code without shared state, run on the thread that renders the
// effect frame. A `FlussBild` belongs to one thread; its derivative cache is
// filled on first use without a lock.

#include <optional>
#include <utility>
#include <vector>

#include "ArbeitsBild.h"
#include "Punkt.h"

// One frame for the flow: the pyramid, built once, and the derivatives of every
// level, built on first use and kept.
class FlussBild {
public:
    explicit FlussBild(const GrauBild& grau);
    // Rebuilds for another frame in this object's storage: a tracker recycles
    // the frame it no longer needs, so following a face allocates nothing
    // after the first frames.
    void neu(const GrauBild& grau);

    int breite() const { return breite_; }
    int hoehe() const { return hoehe_; }
    const std::vector<GrauBild>& ebenen() const { return ebenen_; }
    // (horizontal, vertical) derivatives per level, in level order.
    const std::vector<std::pair<std::vector<float>, std::vector<float>>>& ableitungen() const;

private:
    int breite_ = 0;
    int hoehe_ = 0;
    std::vector<GrauBild> ebenen_;
    mutable std::vector<std::pair<std::vector<float>, std::vector<float>>> ableitungen_;
    mutable bool abgeleitet_ = false;
    std::vector<float> zwischen_;  // scratch of the row pass
};

namespace OptischerFluss {

// A tracked point: its position in the later frame, whether it was found, and
// the mean absolute difference of its window (0 when not found).
struct Verfolgt {
    Punkt position;
    bool status = false;
    float fehler = 0.0f;
};

// Rotation and uniform scale: (x, y) ↦ (a x − b y + t.x, b x + a y + t.y).
struct Aehnlichkeit {
    float a = 1.0f;
    float b = 0.0f;
    Punkt t;
    int inlier = 0;

    Punkt abbilden(Punkt p) const { return {a * p.x - b * p.y + t.x, b * p.x + a * p.y + t.y}; }
};

// Level 0 first; further levels while both sides exceed 20, at most 4 levels.
std::vector<GrauBild> pyramide(const GrauBild& grau);
// Scharr derivatives divided by 32, coordinates clamped into the image.
std::pair<std::vector<float>, std::vector<float>> ableitungen(const GrauBild& grau);
// One result per point, in input order.
std::vector<Verfolgt> lucasKanade(const FlussBild& frueher, const FlussBild& spaeter, const std::vector<Punkt>& punkte);
// Least-squares similarity of the pairs (von[i], nach[i]) from the best pair
// model's inliers (distance below `schwelle`); none with fewer than 2 inliers.
std::optional<Aehnlichkeit> aehnlichkeit(const std::vector<Punkt>& von, const std::vector<Punkt>& nach, float schwelle);
// The whole point set moved into the later frame by the fitted similarity, or
// none when too few points could be followed.
std::optional<std::vector<Punkt>> verfolgen(const FlussBild& frueher, const FlussBild& spaeter,
                                            const std::vector<Punkt>& punkte);

}  // namespace OptischerFluss
