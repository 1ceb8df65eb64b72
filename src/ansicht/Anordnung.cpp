/*
 * Places the tiles and what surrounds them by comparing two shapes: the column form with meter and
 * crossfader between the tile columns, and the row form with both below. Without video, the shape
 * that allows the larger tile wins. The side is floored to whole points and held at 120 or more,
 * and the other frames follow from it. Optional frames stay empty unless there is room for them.
 */
#include "Anordnung.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAbstand = 16;

// Negative or NaN becomes 0.
double nichtNegativ(double x) { return x >= 0 ? x : 0; }

// Halves away from zero, in the layout's own form (truncate after adding
// just under one half with the sign of x).
double gerundet(double x) { return std::trunc(x + std::copysign(0.49999999999999994, x)); }

double endlich(double x) { return std::isfinite(x) ? x : 0; }

}  // namespace

Anordnung::Anordnung(double W, double H, double R, bool mitPegel, bool mitVideo) noexcept {
    // A non-finite size would end as a non-finite frame in an integer widget geometry.
    W = endlich(W);
    H = endlich(H);
    R = endlich(R);

    const double B = nichtNegativ(W - R - kAbstand);
    const double Hc = H < 0 ? 0 : H;
    const double hHalb = (Hc - kAbstand) / 2;
    const double bHalb = (B - kAbstand) / 2;
    const double m = mitPegel ? 74 : 0;
    const double g = mitPegel ? 12 : 0;

    // A is the tile side in the column form; the 332 keeps 300 for the meter and two gaps of 16. E
    // is the side in the row form. At B = 1000 and Hc = 800 with meter, A is 334 and E is 349, so
    // the row form wins.
    double A = mitPegel ? std::min((B - 332) / 2, hHalb) : std::min(bHalb, hHalb);
    const double E = std::min((Hc - kAbstand - m - g) / 2, bHalb);
    bool spalte = !mitPegel || A >= E;
    if (!spalte) A = E;

    if (mitVideo) {
        // Two tiles, two gaps and a video square of 4/3 · (s − 115) fill the width.
        seite = std::max(std::min(std::floor((B - 32 + 153.33333333333334) / 3.333333333333333), std::floor(hHalb)),
                         120.0);
        spalte = true;
    } else {
        seite = std::max(std::floor(A), 120.0);
    }
    imSpalt = spalte;

    const double K = 2 * seite + kAbstand;
    const double D = spalte ? K : K + 12 + m;
    oben = nichtNegativ(gerundet((Hc - D) / 2));
    leisteRahmen = {W - R, oben, R, D};

    if (spalte) {
        links = 0;
        rechts = B - seite;
        const double sw = B - 2 * seite - 32;
        const double S = nichtNegativ(sw);
        const double pw = std::min(S, 640.0);
        // Stacked upwards from the lower edge of the tiles: meter, gap, crossfader; V is what
        // remains above.
        pegel = {seite + (B - 2 * seite - pw) / 2, oben + 2 * seite + kAbstand - m, pw, m};
        const double fw = std::min(S, 440.0);
        fader = {seite + (B - 2 * seite - fw) / 2, pegel.y - g - 58, fw, 58};
        const double V = fader.y - kAbstand - oben;
        const Rechteck frei{seite + kAbstand, oben, sw, V};

        if (mitVideo) {
            const double M =
                std::floor(std::min(std::fabs(V) - 100, std::min(std::fabs(sw), std::floor((seite - 115) * 4 / 3))));
            if (M >= 150) {
                video = Rechteck{B / 2 - M / 2, oben + 6, M, M};
                const double o = std::min(360.0, std::fabs(sw));
                videoRegler = Rechteck{B / 2 - o / 2, oben + 6 + M + 8, o, 92};
                const double t = oben + 6 + M + 8 + 92 + 10;
                const double lh = nichtNegativ(fader.y - kAbstand - t);
                if (std::fabs(sw) >= 200 && lh >= 80)
                    lampen = Rechteck{std::min(seite + kAbstand, seite + kAbstand + sw), t, std::fabs(sw), lh};
                // Leaving here keeps the lamps below the turntable; going on could give them the
                // whole gap.
                return;
            }
        }
        if (std::fabs(sw) >= 260 && std::fabs(V) >= 130) lampen = frei;
    } else {
        links = gerundet((B - K) / 2);
        rechts = links + seite + kAbstand;
        // K = 714 gives the meter 414 and the crossfader 714 - 414 - 12 = 288.
        const double fw = std::max(K - std::max(gerundet(0.58 * K), 300.0) - 12, 160.0);
        pegel = {links + fw + 12, oben + K + 12, K - fw - 12, 74};
        fader = {links, pegel.y + 8, fw, 58};
    }
}
