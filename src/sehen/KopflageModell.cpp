// The generic face of the head pose, shared by the program and the vision
// module (which fits it).

#include "Kopflage.h"

namespace Kopflage {

const std::array<Modellpunkt, 15>& modell() {
    // An average adult face, symmetric about x = 0.
    static const std::array<Modellpunkt, 15> punkte{{
        {17, -6.83f, 6.76f, 4.40f},  // brow, outer end on the image's left
        {21, -1.33f, 7.12f, 6.90f},  // brow, inner end
        {22, 1.33f, 7.12f, 6.90f},
        {26, 6.83f, 6.76f, 4.40f},
        {36, -5.31f, 5.49f, 3.99f},  // eye corners
        {39, -1.79f, 5.39f, 4.41f},
        {42, 1.79f, 5.39f, 4.41f},
        {45, 5.31f, 5.49f, 3.99f},
        {30, 0.0f, 1.90f, 8.10f},    // tip of the nose
        {31, -2.01f, 1.41f, 6.17f},  // nostrils' outer ends
        {35, 2.01f, 1.41f, 6.17f},
        {48, -2.77f, -2.08f, 5.05f},  // mouth corners
        {54, 2.77f, -2.08f, 5.05f},
        {57, 0.0f, -3.12f, 6.10f},  // lower lip
        {8, 0.0f, -7.42f, 4.07f},   // chin
    }};
    return punkte;
}

}  // namespace Kopflage
