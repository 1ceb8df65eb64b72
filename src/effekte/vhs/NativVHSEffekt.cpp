/*
 * Sends each frame to one stage; only original frames advance tick.
 */
#include "NativVHSEffekt.h"

#include "EffektSchritt.h"

void NativVHSEffekt::rendern(EffektSchritt& s) {
    if (echt->an) {
        echt->rendern(s);
        return;
    }
    ++tick;
    original(s);
}
