// The smoke pass of CI: every registered effect at 384 x 288 for a few
// frames on llvmpipe; fails when an effect gives no picture or a frame takes
// more than 500 ms. No GPU device counts as a failure here (CI has Mesa).

#include <cstdio>

#include "Effektfamilien.h"
#include "Effektmessung.h"

int main() {
    constexpr double kGrenze = 0.5;
    try {
        Videoeffekte v(alleEffekte());
        v.vorbereiten();
        if (v.fehler()) {
            std::fprintf(stderr, "%s\n", v.fehler()->c_str());
            return 1;
        }
        int fehler = 0;
        for (const auto& e : v.liste()) {
            const auto z = effektmessung::messen(v, e.name, 384, 288, 2, 4);
            const double schlimmste = z.gesamt.empty() ? 0.0 : *std::max_element(z.gesamt.begin(), z.gesamt.end());
            const bool gut = !z.fehlgeschlagen && schlimmste <= kGrenze;
            std::printf("%-32s %8.1f ms %s\n", e.name.c_str(), schlimmste * 1000.0, gut ? "ok" : "ZU LANGSAM ODER OHNE BILD");
            if (!gut) ++fehler;
        }
        std::printf("%zu effects, compiled in %.0f ms\n", v.liste().size(), v.nativ().uebersetzDauer() * 1000.0);
        return fehler == 0 ? 0 : 1;
    } catch (const GPUFehler& f) {
        std::fprintf(stderr, "no GPU: %s\n", f.what());
        return 1;
    }
}
