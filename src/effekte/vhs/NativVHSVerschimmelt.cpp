/*
 * Rasterises a loop of mould masks on the CPU once per band size, then picks, softens and applies
 * one per frame on the GPU. The passes form a chain: horizontal blur into `a`, vertical blur into
 * `maske`, a hit flag per row into `treffer`, the chosen rows into `zeilen`, and finally the
 * picture from band, mask and rows. `maskenSpalten` describes the unblurred masks, so it must be
 * rebuilt whenever `masken` is. The blur passes rely on the records bound just before them.
 */
#include "NativVHSVerschimmelt.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "NativVHSEchtVerschimmelt.h"
#include "Gpuprotokoll.h"
#include "NativVHSCamcorder.h"
#include "NativVHSSaat.h"
#include "vhs_shader.h"

NativVHSVerschimmelt::NativVHSVerschimmelt()
    : NativVHSEffekt("VHS Verschimmeltes Band", std::make_unique<NativVHSEchtVerschimmelt>(&NativVHSVerschimmelt::rohMasken)) {}

const Shadertext& NativVHSVerschimmelt::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsVM_weichH, &shader::vhs::nvhsVM_weichV,
                                               &shader::vhs::nvhsVM_treffer, &shader::vhs::nvhsVM_zeilen, &shader::vhs::nvhsVM_ende});
    return t;
}

// The masks need no reset here, since they depend only on the band size and the fixed seed.
void NativVHSVerschimmelt::aktivieren() {
    NativVHSEffekt::aktivieren();
    tick = 0;
}

// Clipping is a test per pixel, so end points may lie outside the mask and the visible part keeps
// its slope. Pixels are overwritten, not blended.
void NativVHSVerschimmelt::strecke(std::vector<uint8_t>& m, int w, int h, int x0, int y0, int x1, int y1,
                                   uint8_t wert) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // dy is negative, so err balances both axes. From (0, 0) to (3, 1) it starts at 2 and the line
    // sets (0, 0), (1, 0), (2, 1), (3, 1).
    int err = dx + dy, x = x0, y = y0;
    for (;;) {
        if (x >= 0 && x < w && y >= 0 && y < h) m[static_cast<size_t>(y) * w + x] = wert;
        if (x == x1 && y == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

namespace {
// Takes exactly two draws per value, in a fixed order, which keeps the seeded sequence
// reproducible.
double normal(NativVHSSaat& z) {
    const double u1 = z.gleich(0x1p-52, 1.0), u2 = z.gleich(0.0, 1.0);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}
uint8_t stufe(double v) {
    const double r = std::floor(std::abs(v) + 0.5) * (v < 0 ? -1 : 1);  // half away from zero
    return static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
}
// A growth's centre column, its birth time in masks, its radius in pixels, and a value in the unit
// range that selects the kind of growth and shifts the wave of the threads.
struct Fleck {
    double x, t0, rad, form;
};
}  // namespace

// One generator feeds all masks in sequence, so adding, removing or reordering a single draw
// changes everything rasterised after it.
std::vector<std::vector<uint8_t>> NativVHSVerschimmelt::rohMasken(int w, int h, uint64_t saat) {
    NativVHSSaat z(saat);
    std::vector<Fleck> flecken;
    for (int i = 0; i < 12; ++i) {
        Fleck f{};
        f.x = z.gleich(0, w);
        f.t0 = z.gleich(0, kMasken);
        f.rad = z.gleich(0.04, 0.09) * w;
        f.form = z.gleich(0, 1);
        flecken.push_back(f);
    }
    std::vector<std::vector<uint8_t>> masken;
    for (int i = 0; i < kMasken; ++i) {
        std::vector<uint8_t> m(static_cast<size_t>(w) * h, 0);
        for (const Fleck& f : flecken) {
            // fmod keeps the sign, so negative ages are moved up by one loop. A growth born at 110
            // has age 15 in mask 5 and thus lives on across the seam of the loop.
            double alter = std::fmod(i - f.t0, 120.0);
            if (alter < 0) alter += 120.0;
            if (alter > 22) continue;
            // Brightness rises from 0 at birth to full at age 11 and back to 0 at 22, so growths
            // do not pop in or out.
            const double u = std::sin(alter * M_PI / 22.0);
            // The centre drifts down from 0.1 h at birth to about 0.95 h at age 22.
            const double yc = (alter / 26.0 + 0.1) * h;
            if (f.form < 0.65) {
                // Six filled discs scattered around the centre form the spot. They are drawn anew
                // for each mask, so the outline flickers, and later discs overwrite earlier ones.
                for (int b = 0; b < 6; ++b) {
                    const double cx = normal(z) * 0.5 * f.rad + f.x;
                    const double cy = normal(z) * 0.35 * f.rad + yc;
                    const int R = std::max(1, static_cast<int>(z.gleich(0.2, 0.5) * f.rad));
                    const uint8_t wert = stufe(z.gleich(0.5, 0.9) * u * 255.0);
                    const int ix = static_cast<int>(cx), iy = static_cast<int>(cy);
                    for (int l = -R; l <= R; ++l) {
                        const int y = iy + l;
                        if (y < 0 || y >= h) continue;
                        // Half the chord of the disc in this row: R = 5 and l = 3 give d = 4.
                        const int d = static_cast<int>(std::sqrt(double(R * R - l * l)));
                        for (int x = std::max(ix - d, 0); x <= std::min(ix + d, w - 1); ++x)
                            m[static_cast<size_t>(y) * w + x] = wert;
                    }
                }
                const uint8_t hv = stufe(u * 0.35 * 255.0);
                for (int fa = 0; fa < 3; ++fa) {
                    const double a0 = z.gleich(0, 2 * M_PI);
                    const double bogen = 0.4 * normal(z);
                    int px = 0, py = 0;
                    for (int k = 0; k < 8; ++k) {
                        // The thread starts at the centre and turns by `bogen` radians while it
                        // grows outwards, to 1.8 radii across and 1.2 down. Eight points make
                        // seven segments, as the first has no predecessor.
                        const double s = k / 7.0, a = bogen * s + a0;
                        const int nx = static_cast<int>(std::cos(a) * f.rad * 1.8 * s + f.x);
                        const int ny = static_cast<int>(s * std::sin(a) * f.rad * 1.2 + yc);
                        if (k > 0) strecke(m, w, h, px, py, nx, ny, hv);
                        px = nx, py = ny;
                    }
                }
            } else {
                const uint8_t wert = stufe(u * 0.7 * 255.0);
                int px = 0, py = 0;
                for (int k = 0; k < 12; ++k) {
                    const double s = k / 11.0;
                    // The wave spans eight radii centred on f.x, from four to the left to four to
                    // the right.
                    const int nx = static_cast<int>(f.rad * s * 8 + (f.x - 4 * f.rad));
                    const int ny = static_cast<int>(std::sin(3 * s + 6 * f.form) * f.rad + yc);
                    if (k > 0) strecke(m, w, h, px, py, nx, ny, wert);
                    px = nx, py = ny;
                }
            }
        }
        const int E = static_cast<int>(z.unter(4));
        for (int e = 0; e < E; ++e) {
            const int y = static_cast<int>(z.unter(static_cast<uint64_t>(h)));
            const int x0 = static_cast<int>(z.unter(static_cast<uint64_t>(w)));
            // The length grows with the width: for w = 320 it is 17 plus a draw from a range of
            // 49. A streak is cut at the right edge, not wrapped.
            const int L = (w / 20 + 1) + static_cast<int>(z.unter(static_cast<uint64_t>(w / 5 + 1 - w / 20)));
            for (int x = x0; x < std::min(x0 + L, w); ++x) m[static_cast<size_t>(y) * w + x] = 255;
        }
        masken.push_back(std::move(m));
    }
    return masken;
}

// Each mask must hold at least w * h bytes.
std::vector<std::pair<int, int>> NativVHSVerschimmelt::spalten(const std::vector<std::vector<uint8_t>>& roh, int w,
                                                                int h) {
    std::vector<std::pair<int, int>> s;
    s.reserve(roh.size() * static_cast<size_t>(h));
    for (const std::vector<uint8_t>& m : roh)
        for (int y = 0; y < h; ++y) {
            const auto a = m.begin() + static_cast<ptrdiff_t>(y) * w, e = a + w;
            const auto erste = std::find_if(a, e, [](uint8_t v) { return v != 0; });
            if (erste == e) {
                s.emplace_back(w, -1);
                continue;
            }
            // The backward search ends at `erste` at the latest, which is not 0, so it always
            // finds a column. base() points one past the hit, hence the - 1: the row 0 0 5 0 7 0
            // gives (2, 4).
            const auto letzte = std::find_if(std::make_reverse_iterator(e), std::make_reverse_iterator(erste),
                                             [](uint8_t v) { return v != 0; });
            s.emplace_back(static_cast<int>(erste - a), static_cast<int>(letzte.base() - 1 - a));
        }
    return s;
}

std::vector<Vier> NativVHSVerschimmelt::bereiche(const std::vector<std::pair<int, int>>& s, int lage, int w, int h,
                                                 int r) {
    const auto W = static_cast<float>(w);
    // -1 and w lie just outside the columns and stand for no restriction; the early return below
    // leaves them in every row.
    std::vector<Vier> t(kZeilenMax, Vier{-1.0f, W, -1.0f, W});
    // With r < w and r < h a tap is reflected at most once: a pixel then reads only
    // columns (rows) within r of its own.
    if (h > kZeilenMax || r >= w || r >= h || lage < 0 || lage >= kMasken ||
        s.size() != static_cast<size_t>(kMasken) * static_cast<size_t>(h))
        return t;
    std::vector<std::pair<int, int>> a(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto [erste, letzte] = s[static_cast<size_t>(lage) * h + y];
        // A blur carries a value up to r columns outwards: the span (10, 20) with r = 4 becomes
        // (6, 24). Empty rows stay (w, -1), which the min and max below ignore.
        a[y] = erste <= letzte ? std::pair{std::max(erste - r, 0), std::min(letzte + r, w - 1)} : std::pair{w, -1};
        t[y][0] = static_cast<float>(a[y].first);
        t[y][1] = static_cast<float>(a[y].second);
    }
    // The vertical blur handles kLauf rows at once, so a block takes the union of all rows its
    // taps reach: y = 8 and r = 4 cover rows 4 to 19. Only the block's first row carries the
    // result.
    for (int y = 0; y < h; y += kLauf) {
        int erste = w, letzte = -1;
        for (int z = std::max(y - r, 0); z <= std::min(y + kLauf - 1 + r, h - 1); ++z) {
            erste = std::min(erste, a[z].first);
            letzte = std::max(letzte, a[z].second);
        }
        t[y][2] = static_cast<float>(erste);
        t[y][3] = static_cast<float>(letzte);
    }
    return t;
}

std::vector<int> NativVHSVerschimmelt::zeilenWahl(const std::vector<bool>& treffer) {
    const int n = static_cast<int>(std::count(treffer.begin(), treffer.end(), true));
    // With 12 hits the step is 2 and hits 0, 2, 4, 6 and 8 are taken; with fewer than 10 it is 1,
    // and the limit of five ends the loop.
    const int schritt = std::max(1, n / 5);
    std::vector<int> r;
    int i = 0;
    for (size_t y = 0; y < treffer.size() && r.size() < 5; ++y) {
        if (!treffer[y]) continue;
        if (i % schritt == 0) r.push_back(static_cast<int>(y));
        ++i;
    }
    return r;
}

// original reads the mask index and blur radius back from the first record, so their places 0 and
// 2 are fixed. Sigma follows the width, 2 for w = 320, and never falls below 1.
std::vector<Vier> NativVHSVerschimmelt::saetze(long long tick, int w, float saat) {
    const double sigma = std::max(w / 160.0, 1.0);
    return {Vier{float(tick % kMasken), float(sigma), float(NativVHSCamcorder::radius(sigma)), float(tick & 0xFFFFFF)},
            Vier{saat, 0, 0, 0}};
}

void NativVHSVerschimmelt::original(EffektSchritt& s) {
    Textur* band = signal.rechnen(s, tick, 1.4f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    if (!masken || !masken.passt(w, h)) {
        masken = Textur::erzeugen({Texturformat::r8, w, h, kMasken});
        zeilen = Puffer::erzeugen(32);
        if (!masken || !zeilen) {
            Gpuprotokoll::schreibe("VHS: Schimmelmasken können nicht angelegt werden");
            // Clearing `masken` makes the next frame try again even if only the buffer failed;
            // otherwise the size test would pass with no buffer.
            masken = Textur();
            return s.durchreichen();
        }
        const auto roh = rohMasken(w, h, kSaat);
        for (int i = 0; i < kMasken; ++i) masken.rohHochladen(roh[static_cast<size_t>(i)].data(), i);
        // The raw masks are dropped after the upload, so their column spans are kept for bereiche.
        maskenSpalten = spalten(roh, w, h);
    }
    Textur* a = speicher.textur("a", w, h, Texturformat::r32f);
    Textur* maske = speicher.textur("maske", w, h, Texturformat::r32f);
    Textur* aus = speicher.textur("aus", w, h);
    if (!a || !maske || !aus) return s.durchreichen();
    const std::vector<Vier> sz = saetze(tick, w, signal.saat);
    const Puffer p = vhsPuffer(sz);
    // Mask index and radius come from the record the kernels receive, so the row table always
    // matches the mask and blur they use.
    const Puffer b = vhsPuffer(bereiche(maskenSpalten, static_cast<int>(sz[0][0]), w, h, static_cast<int>(sz[0][2])));
    // The blurs give each invocation a run of kLauf pixels along the blur.
    vhsSatzBinden({&p, &b});
    vhsRechnen(s, "nvhsVM_weichH", {&masken, a}, {}, (w + kLauf - 1) / kLauf, h);
    vhsRechnen(s, "nvhsVM_weichV", {a, &masken, maske}, {}, w, (h + kLauf - 1) / kLauf);
    // Four bytes per band row; the buffer only grows and is reused when the band gets smaller.
    if (treffer.groesse() < static_cast<size_t>(h) * 4) treffer = Puffer::erzeugen(static_cast<size_t>(h) * 4);
    vhsRechnen(s, "nvhsVM_treffer", {maske}, {nullptr, &treffer}, h, 1);
    vhsGruppe(s, "nvhsVM_zeilen", {maske}, {&zeilen, &treffer});
    // A band of the frame's size is written straight into the frame.
    const bool direkt = s.ziel.breite() == w && s.ziel.hoehe() == h;
    vhsRechnen(s, "nvhsVM_ende", {band, maske, direkt ? &s.ziel : aus}, {nullptr, &zeilen}, w, h);
    // p and b are local to this call, so their bindings are released before it ends.
    vhsSatzBinden({nullptr, nullptr});
    if (!direkt) vhsAusgeben(s, *aus);
}
