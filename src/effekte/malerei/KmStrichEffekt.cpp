/*
 * Runs the passes shared by the line styles. plan scales a style's sigmas to the target height,
 * and zeichnen builds the blurred textures from them and hands them to the style's kernel.
 */
#include "KmStrichEffekt.h"

KmStrichEffekt::Plan KmStrichEffekt::plan(int zielHoehe, const Vorbereitung& v) {
    const float s = massstab(zielHoehe);
    // At 360 lines s is 0.33 but s5 stays 0.5, so a sigma of 2 becomes 1.
    const float s5 = massstab5(s);
    return {s, v.tensor * s5, v.a * s5, v.b * s5, v.umgebung};
}

bool KmStrichEffekt::zeichnen(EffektSchritt& s, const Vorbereitung& v, const char* kernel, Vier extra) {
    const Plan p = plan(s.ziel.hoehe(), v);
    KmAnalyse& a = analyse();
    if (!a.vorbereiten(s, true)) return false;
    const Textur* tensor = a.struktur(s, p.tensorSigma);
    const Textur* fein = a.gauss(s, *a.halb(), "a", Texturformat::rgba16f, p.aSigma);
    const Textur* grob = a.gauss(s, *a.halb(), "b", Texturformat::rgba16f, p.bSigma);
    const Textur* kachel = a.rauschen(s);
    if (!tensor || !fein || !grob || !kachel) return false;
    // The surroundings go last, so the first four places are the same with and without them.
    std::vector<const Textur*> texturen{fein, grob, tensor, kachel};
    if (p.umgebung) {
        const Textur* umgebungA = a.gauss(s, *a.halb(), "umgebungA", Texturformat::bgra8, kUmgebungSigma);
        // Blurring twice with sigma 8 acts like one Gaussian of about 11.3.
        const Textur* umgebung =
            umgebungA ? a.gauss(s, *umgebungA, "umgebung", Texturformat::bgra8, kUmgebungSigma) : nullptr;
        if (!umgebung) return false;
        texturen.push_back(umgebung);
    }
    ausgabe(s, kernel, std::move(texturen), extra);
    return true;
}
