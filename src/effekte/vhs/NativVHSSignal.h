#pragma once
// The tape-signal model every "Original" VHS stage starts from: the frame
// reduced to the tape band and stored as 8-bit YCrCb, chroma at a seventh of
// the width and half the height, played back with timebase wobble, luma
// noise, per-line chroma offsets, a periodic tracking band and periodic head
// switching with dropout noise at the bottom. All noise is a hash of the
// seed, the tick and the position. Effect worker thread only.

#include <vector>

#include "NativVHS.h"

class NativVHSSignal {
public:
    NativVHSSignal();

    // Pixels of one line per invocation of the playback (NVHS_LAUF in the kernel).
    static constexpr int kLauf = 8;

    // The frame's disturbances, chosen from the tick alone.
    struct Stoerung {
        int trackingOben = -1;  // first line of the tracking band, -1 none
        bool kopf = false;      // head switching
    };
    static Stoerung stoerung(long long tick, int hoehe);
    // Chroma plane size of a w x h band.
    static std::pair<int, int> chromaGroesse(int w, int h);
    // The signal kernel's two records.
    static std::vector<Vier> saetze(long long tick, float wear, float saat, int hoehe);

    // Encodes the passes (two when the frame is already band-sized, else
    // three) and returns the band-sized result ("tief"), owned by the model
    // and overwritten on the next call; null when a texture cannot be made.
    // `klein` and the chroma plane hold the reduced band either way.
    Textur* rechnen(EffektSchritt& s, long long tick, float wear);

    float saat;  // whole number below 2^20, drawn at creation
    NativVHSSpeicher speicher;
};
