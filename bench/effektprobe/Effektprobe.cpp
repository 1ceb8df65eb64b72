// The smoke pass of CI: every registered effect at 384 x 288 for a few
// frames on llvmpipe; fails when an effect gives no picture or a frame is
// too slow. Too slow is judged against the machine's pace in this run: a
// plain per-pixel peer (the vignette) is measured right before and after
// each effect, and a frame may take at most 75 of its frames, never less
// than 500 ms. On a quiet machine the vignette takes about 6.5 ms, so there
// the limit is the same 500 ms; a machine busy with other work slows both
// alike. An effect with a realistic stage (option "stufe" = "Echt") runs a
// second time with it. No GPU device counts as a failure here (CI has Mesa).

#include <algorithm>
#include <cstdio>
#include <string>

#include "Effektfamilien.h"
#include "Effektmessung.h"

namespace {

constexpr double kGrenze = 0.5;         // seconds per frame, the floor
constexpr double kVerhaeltnis = 75.0;   // peer frames per frame
const std::string kVergleich = "Optik Vignette";

// The peer's median frame, now; 0 when it gives no picture.
double gangart(Videoeffekte& v) {
    const auto z = effektmessung::messen(v, kVergleich, 384, 288, 1, 3);
    return z.fehlgeschlagen ? 0.0 : effektmessung::quantil(z.gesamt, 0.5);
}

}  // namespace

int main() {
    try {
        Videoeffekte v(alleEffekte());
        v.vorbereiten();
        if (v.fehler()) {
            std::fprintf(stderr, "%s\n", v.fehler()->c_str());
            return 1;
        }
        int fehler = 0;
        double vorher = gangart(v);
        if (vorher <= 0.0) {
            std::fprintf(stderr, "the peer \"%s\" gives no picture\n", kVergleich.c_str());
            return 1;
        }
        int laeufe = 0;
        for (const auto& e : v.liste()) {
            const bool stufe = effektmessung::hatEchtStufe(v.nativ().optionen(e.name));
            for (const bool echt : {false, true}) {
                if (echt && !stufe) continue;
                effektmessung::stufeWaehlen(v, e.name, echt);
                const auto z = effektmessung::messen(v, e.name, 384, 288, 2, 4);
                effektmessung::stufeWaehlen(v, e.name, false);
                const double nachher = gangart(v);
                // The slower of the two peers: the load may have grown meanwhile.
                const double grenze = std::max(kGrenze, kVerhaeltnis * std::max(vorher, nachher));
                const double schlimmste =
                    z.gesamt.empty() ? 0.0 : *std::max_element(z.gesamt.begin(), z.gesamt.end());
                const bool gut = !z.fehlgeschlagen && nachher > 0.0 && schlimmste <= grenze;
                const std::string titel = echt ? e.name + " [Echt]" : e.name;
                std::printf("%-32s %8.1f ms (limit %6.1f ms) %s\n", titel.c_str(), schlimmste * 1000.0,
                            grenze * 1000.0, gut ? "ok" : "ZU LANGSAM ODER OHNE BILD");
                if (!gut) ++fehler;
                if (nachher > 0.0) vorher = nachher;
                ++laeufe;
            }
        }
        std::printf("%zu effects in %d runs, compiled in %.0f ms\n", v.liste().size(), laeufe,
                    v.nativ().uebersetzDauer() * 1000.0);
        return fehler == 0 ? 0 : 1;
    } catch (const GPUFehler& f) {
        std::fprintf(stderr, "no GPU: %s\n", f.what());
        return 1;
    }
}
