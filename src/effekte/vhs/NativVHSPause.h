#pragma once
// "VHS Pause": the player holds a still tape frame (taken again every 75
// frames), a washed-out noise bar crawls down through it, the grain keeps
// moving, every third line is darker, and the recorder shows "PAUSE  II".

#include "NativVHSEffekt.h"
#include "NativVHSOSD.h"

class NativVHSPause : public NativVHSEffekt {
public:
    NativVHSPause();
    const Shadertext& shader() const override;
    void aktivieren() override;

    // Whether a frame is taken before `tick` (not yet advanced) counts.
    static bool nimmt(long long tick, bool gehalten, bool neuGemacht) {
        return !gehalten || neuGemacht || tick % 75 == 0;
    }
    // The kernel's records for the advanced tick at band w x h.
    static std::vector<Vier> saetze(long long tick, int w, int h, float saat);
    // The display layer's drawing: "PAUSE  II" in the top left corner, nothing below 100 x 50.
    static void anzeige(NativVHSLeinwand& l, int w, int h);

    NativVHSOSD osd;
    bool gehalten = false;

protected:
    void original(EffektSchritt& s) override;
};
