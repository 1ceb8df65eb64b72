/*
 * Holds one captured tape frame and combines it on each step with a moving bar, grain and the
 * display layer. The signal model still makes a new band picture every step, but that picture
 * reaches the held texture only when nimmt() asks for it, and the kernel reads the held one.
 */
#include "NativVHSPause.h"

#include <algorithm>

#include "EffektSchritt.h"
#include "NativVHSEchtPause.h"
#include "vhs_shader.h"

NativVHSPause::NativVHSPause() : NativVHSEffekt("VHS Pause", std::make_unique<NativVHSEchtPause>()) {}

const Shadertext& NativVHSPause::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsPA_haupt});
    return t;
}

void NativVHSPause::aktivieren() {
    NativVHSEffekt::aktivieren();
    tick = 0;
    // Forces a capture on the first step after activation, whatever the tick.
    gehalten = false;
}

std::vector<Vier> NativVHSPause::saetze(long long tick, int w, int h, float saat) {
    const long long P = h < 26 ? 2 : h / 13;
    const long long Q = (3 * tick) % (h + P);
    const long long y0 = std::max(0LL, Q - P), y1 = std::min<long long>(Q, h);
    const int sh = w < 70 ? 2 : w / 35;
    return {Vier{float(y0), float(y1), float(sh), float(tick & 0xFFFFFF)}, Vier{saat, 0, 0, 0}};
}

void NativVHSPause::anzeige(NativVHSLeinwand& l, int w, int h) {
    if (w < 100 || h < 50) return;
    const double x = w < 150 ? 5 : w / 30, y = h < 240 ? 20 : h / 12;
    const double skala = std::max(std::min(w, h) / 800.0, 0.45);
    NativVHSOSD::text(l, "PAUSE  II", x, y, skala, {230 / 255.0, 230 / 255.0, 230 / 255.0}, h, false);
}

void NativVHSPause::original(EffektSchritt& s) {
    // This effect counts after the signal: the model sees the tick before the step.
    const long long vorher = tick - 1;
    Textur* band = signal.rechnen(s, vorher, 1.2f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    Textur* stand = speicher.textur("stand", w, h);
    if (!stand) return s.durchreichen();
    if (nimmt(vorher, gehalten, speicher.neuGemacht())) {
        s.kopieren(*band, *stand);
        gehalten = true;
    }
    // The key is constant, so the layer is redrawn only when the band size changes.
    const Textur* layer = osd.anfordern("pause", w, h, anzeige);
    Textur* aus = speicher.textur("aus", w, h);
    if (!aus || !layer) return s.durchreichen();
    const Puffer p = vhsPuffer(saetze(tick, w, h, signal.saat));
    vhsRechnen(s, "nvhsPA_haupt", {stand, layer, aus}, {&p}, w, h);
    vhsAusgeben(s, *aus);
}
