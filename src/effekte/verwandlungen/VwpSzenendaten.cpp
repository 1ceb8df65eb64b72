/*
 * Prepares the picture data for an effect on a person and draws random jagged strokes that start
 * on that person. `vorbereiten` thresholds the mask once, and that hard mask then feeds the soft
 * alphas, the relief, the filled background and the list of person pixels. `boegen` picks its
 * start points from this list, walks a few random steps from each and hands the path to
 * `intern::strich`, which adds its coverage to one shared field. Nothing is kept between calls
 * except the state of the caller's random generator. `boegen` needs the same b and h as the data,
 * since the points are pixel positions.
 */
#include "VwpSzenendaten.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "VwCV.h"
#include "VwInpaint.h"

namespace VwpSzenendaten {

namespace {

// The values are kept unscaled, so a 0/1 mask stays 0/1. `bytes` must hold at least b x h entries,
// because the field's size drives the loop.
VwFeld alsFeld(const std::vector<std::uint8_t>& bytes, int b, int h) {
    VwFeld f(b, h, 1);
    for (std::size_t i = 0; i < f.d.size(); ++i) f.d[i] = static_cast<float>(bytes[i]);
    return f;
}

}  // namespace

// The window grows with the picture: width 640 gives 7. Below 270 the division would yield 2 or
// less, so 3 is the floor.
int weitenFenster(int b) { return b < 270 ? 3 : b / 90; }

Daten vorbereiten(const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& maske,
                  const std::optional<VwPlatte::Stand>& platte) {
    Daten d;
    const std::size_t n = static_cast<std::size_t>(std::max(b, 0)) * static_cast<std::size_t>(std::max(h, 0));
    // Inputs of another size give an empty person (the effect then shows the live picture).
    if (n == 0 || rgb.size() != n * 3 || maske.size() != n) {
        // `punkte` stays empty here, so `boegen` returns a zero field for such data.
        d.person.assign(n, 0);
        d.t1 = VwFeld(std::max(b, 0), std::max(h, 0), 4);
        d.hg = VwFeld(std::max(b, 0), std::max(h, 0), 3);
        return d;
    }
    // 1.
    d.person.resize(n);
    for (std::size_t i = 0; i < n; ++i) d.person[i] = maske[i] > kSzenenPersonSchwelle ? 1 : 0;
    // 2-3: the soft outer alpha.
    const std::vector<std::uint8_t> weit = VwCV::morph(d.person, b, h, weitenFenster(b), true);
    const VwFeld aussen = VwCV::gauss(alsFeld(weit, b, h), 1.5f);
    // 4: the area to fill; the window maximum with the edges extended.
    const std::vector<std::uint8_t> fuellen = VwCV::morph(d.person, b, h, 5, true);
    // 5-7: the background, inpainted at a quarter of the size.
    const int qb = std::max(1, b / 4);
    const int qh = std::max(1, h / 4);
    const std::vector<std::uint8_t> qMaske = VwCV::linear(alsFeld(fuellen, b, h), qb, qh, true).bytes();
    const std::vector<std::uint8_t> qBild = VwCV::linear(VwFeld::rgb(rgb, b, h), qb, qh, true).bytes();
    const std::vector<std::uint8_t> gefuellt = VwInpaint::telea(qBild, qb, qh, qMaske, 3);
    d.hg = VwCV::linear(VwFeld::rgb(gefuellt, qb, qh), b, h, true);
    // 8: the trusted plate replaces it.
    if (platte && platte->b == b && platte->h == h && platte->bild.size() == n * 3 && platte->konfidenz.size() == n) {
        for (std::size_t i = 0; i < n; ++i) {
            // Confidence up to 0.5 leaves the inpainted colour alone and 1 replaces it. At 0.75
            // the weight is 0.5, so 100 and a plate value of 200 give 150.
            const float w = std::clamp((platte->konfidenz[i] - 0.5f) * 2.0f, 0.0f, 1.0f);
            for (std::size_t c = 0; c < 3; ++c) {
                float& v = d.hg.d[i * 3 + c];
                v = v * (1.0f - w) + platte->bild[i * 3 + c] * w;
            }
        }
    }
    // 9-11: the relief grows with the square root of the distance to the edge.
    const VwFeld abstand = VwCV::gauss(VwCV::abstand(d.person, b, h, true), 3.0f);
    const VwFeld innen = VwCV::gauss(alsFeld(VwCV::morph(d.person, b, h, 3, false), b, h), 1.2f);
    // From width 160 on the factor follows the width, so a picture twice as large gets a relief
    // twice as high. At width 640 it is 16, and a blurred distance of 9 gives sqrt(144) = 12.
    const float faktor = std::max(static_cast<float>(b) / 40.0f, 4.0f);
    d.t1 = VwFeld(b, h, 4);
    for (std::size_t i = 0; i < n; ++i) {
        float* p = &d.t1.d[i * 4];
        p[0] = aussen.d[i];
        p[1] = std::sqrt(abstand.d[i] * faktor);
        p[2] = innen.d[i];
        p[3] = static_cast<float>(d.person[i]);
    }
    // 12.
    for (std::size_t i = 0; i < n; ++i)
        if (d.person[i]) d.punkte.emplace_back(static_cast<int>(i % static_cast<std::size_t>(b)),
                                               static_cast<int>(i / static_cast<std::size_t>(b)));
    return d;
}

VwFeld boegen(const Daten& d, int b, int h, int anzahl, std::optional<double> nahe, VwZufall& zufall) {
    VwFeld feld(std::max(b, 0), std::max(h, 0), 1);
    if (d.punkte.empty() || feld.d.empty()) return feld;
    // Start points near the row when some are near, else anywhere on the person.
    std::vector<std::pair<int, int>> nah;
    if (nahe) {
        // The comparison is strict: with h = 200 and row 100, rows 91 to 109 count as near.
        const double grenze = 0.05 * static_cast<double>(h);
        for (const auto& p : d.punkte)
            if (std::abs(static_cast<double>(p.second) - *nahe) < grenze) nah.push_back(p);
    }
    const std::vector<std::pair<int, int>>& kandidaten = nah.empty() ? d.punkte : nah;
    const float sx = static_cast<float>(b);
    const float sy = static_cast<float>(h);
    std::vector<std::pair<float, float>> pfad;
    for (int a = 0; a < anzahl; ++a) {
        // x and y are copies, so the walk below leaves the candidate list unchanged. The order of
        // the draws (start, step count, then x and y per step) decides the picture a given
        // generator state produces.
        auto [x, y] = kandidaten[static_cast<std::size_t>(zufall.ganz(static_cast<std::int64_t>(kandidaten.size())))];
        pfad.assign(1, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        // The two low bits give 0 to 3, hence 3 to 6 steps.
        const int schritte = 3 + static_cast<int>(zufall.naechster() & 3u);
        for (int k = 0; k < schritte; ++k) {
            // Truncation towards zero; far points are clipped by the picture.
            x = static_cast<int>(std::clamp(std::trunc(static_cast<float>(x) + zufall.normal() * sx / 60.0f), -1.0e9f, 1.0e9f));
            // The limit keeps the conversion to int defined, here and for the pixel bounds in
            // `strich`.
            y = static_cast<int>(std::clamp(std::trunc(static_cast<float>(y) + zufall.normal() * sy / 60.0f), -1.0e9f, 1.0e9f));
            pfad.emplace_back(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        }
        intern::strich(feld, pfad);
    }
    // The gain is not clamped: a blurred value of 0.5 becomes 0.8, and one above 0.625 ends above
    // 1.
    return VwCV::gauss(feld, 0.8f).map([](float v) { return v * 1.6f; });
}

namespace intern {

// Draws a path one pixel wide by testing 4 x 4 sample points in each pixel of its bounding box.
// Points are in pixel units with centres at .5, and the field must have one channel.
void strich(VwFeld& feld, const std::vector<std::pair<float, float>>& punkte) {
    if (punkte.size() < 2 || feld.k != 1 || feld.b <= 0 || feld.h <= 0) return;
    struct Stueck {
        float ax, ay, dx, dy, laenge2;
    };
    std::vector<Stueck> stuecke;
    float x0 = punkte[0].first, x1 = x0, y0 = punkte[0].second, y1 = y0;
    for (std::size_t i = 1; i < punkte.size(); ++i) {
        const auto [ax, ay] = punkte[i - 1];
        const auto [bx, by] = punkte[i];
        x0 = std::min(x0, bx), x1 = std::max(x1, bx), y0 = std::min(y0, by), y1 = std::max(y1, by);
        const float dx = bx - ax, dy = by - ay;
        const float l2 = dx * dx + dy * dy;
        // Dropping these also keeps `laenge2` above 0 for the division below.
        if (l2 > 0.0f) stuecke.push_back({ax, ay, dx, dy, l2});  // a step of length 0 draws nothing
    }
    if (stuecke.empty()) return;
    // Pixels the stroke can touch, clipped to the picture.
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 - 1.0f)));
    const int px1 = std::min(feld.b - 1, static_cast<int>(std::floor(x1 + 1.0f)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0 - 1.0f)));
    const int py1 = std::min(feld.h - 1, static_cast<int>(std::floor(y1 + 1.0f)));
    constexpr int kRaster = 4;
    constexpr float kHalbe2 = 0.25f;  // half the line width, squared
    for (int py = py0; py <= py1; ++py)
        for (int px = px0; px <= px1; ++px) {
            int bedeckt = 0;
            for (int sy = 0; sy < kRaster; ++sy)
                for (int sx = 0; sx < kRaster; ++sx) {
                    const float qx = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kRaster;
                    const float qy = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kRaster;
                    bool drin = false;
                    for (std::size_t i = 0; i < stuecke.size() && !drin; ++i) {
                        const Stueck& s = stuecke[i];
                        const float rx = qx - s.ax, ry = qy - s.ay;
                        // t is the sample's position along the piece, 0 at its start and 1 at its
                        // end; what remains after removing that part is the distance across. For a
                        // piece from (0.5, 0.5) with dx = 10, dy = 0, the sample (3.125, 0.875)
                        // has t = 0.2625 and lies 0.375 off the line, so it is inside.
                        const float t = (rx * s.dx + ry * s.dy) / s.laenge2;
                        if (t >= 0.0f && t <= 1.0f) {
                            const float ex = rx - t * s.dx, ey = ry - t * s.dy;
                            drin = ex * ex + ey * ey <= kHalbe2;
                        }
                        // The joins between steps: round, closing the gap on the outer side.
                        if (!drin && i > 0) drin = rx * rx + ry * ry <= kHalbe2;
                    }
                    // A sample counts once however many pieces cover it, so joins within one
                    // stroke do not add up.
                    bedeckt += drin ? 1 : 0;
                }
            if (bedeckt == 0) continue;
            const float c = static_cast<float>(bedeckt) / (kRaster * kRaster);
            float& v = feld.at(px, py);
            // Separate strokes build up without passing 1: coverage 0.5 over an existing 0.5 gives
            // 0.75.
            v = c + (1.0f - c) * v;
        }
}

}  // namespace intern

}  // namespace VwpSzenendaten
