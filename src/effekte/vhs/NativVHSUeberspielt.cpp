/*
 * Mixes the current tape band with the oldest one in a ring, steered by a random field that is
 * built once and then scrolled. The CPU keeps the field in `feld` to find the rows where a patch
 * edge crosses the middle column, while the kernel reads the same values from `feldTextur`, so the
 * two must be replaced together. Each frame first stores its band in the ring, then reads the
 * oldest, then builds the line table and runs the kernel.
 */
#include "NativVHSUeberspielt.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "NativVHSEchtUeberspielt.h"
#include "Gpuprotokoll.h"
#include "vhs_shader.h"

NativVHSUeberspielt::NativVHSUeberspielt()
    : NativVHSEffekt("VHS Überspielte Kassette", std::make_unique<NativVHSEchtUeberspielt>(&NativVHSUeberspielt::kubisch)) {}

const Shadertext& NativVHSUeberspielt::shader() const {
    static const Shadertext t = vhsShadertext({&shader::vhs::nvhsUE_haupt});
    return t;
}

// Dropping the field texture makes the next frame draw a new random field, and resetting the ring
// keeps pictures from before the activation out of the mix.
void NativVHSUeberspielt::aktivieren() {
    NativVHSEffekt::aktivieren();
    tick = 0;
    ring.zuruecksetzen();
    feldTextur = Textur();
}

namespace {
// Taps and weights of a cubic resize of n source samples to m.
struct Abgriff {
    int i[4];
    double g[4];
};
std::vector<Abgriff> abgriffe(int n, int m) {
    std::vector<Abgriff> a(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) {
        // Maps pixel centres to pixel centres. For n = 3, m = 6, k = 0 this gives f = -0.25, so g
        // = -1 and t = 0.75, and the taps -2, -1, 0, 1 clamp to 0, 0, 0, 1.
        const double f = (k + 0.5) * n / m - 0.5;
        const double g = std::floor(f), t = f - g;
        Abgriff& r = a[static_cast<size_t>(k)];
        r.g[0] = ((-0.75 * (t + 1) + 3.75) * (t + 1) - 6) * (t + 1) + 3;
        r.g[1] = (1.25 * t - 2.25) * t * t + 1;
        r.g[2] = (1.25 * (1 - t) - 2.25) * (1 - t) * (1 - t) + 1;
        // Taking the last weight as the remainder makes the four sum to 1, so a constant field
        // stays constant. The outer weights can be negative, so results may overshoot the source
        // range.
        r.g[3] = 1 - r.g[0] - r.g[1] - r.g[2];
        for (int j = 0; j < 4; ++j) r.i[j] = std::clamp(static_cast<int>(g) - 1 + j, 0, n - 1);
    }
    return a;
}
}  // namespace

std::vector<float> NativVHSUeberspielt::kubisch(const std::vector<float>& q, int qw, int qh, int zw, int zh) {
    // The resize is separable: one tap table serves all columns and one all rows, so the weights
    // are computed only zw + zh times.
    const auto sx = abgriffe(qw, zw), sy = abgriffe(qh, zh);
    std::vector<float> z(static_cast<size_t>(zw) * zh);
    for (int j = 0; j < zh; ++j)
        for (int i = 0; i < zw; ++i) {
            double s = 0;
            for (int b = 0; b < 4; ++b) {
                double zeile = 0;
                for (int a = 0; a < 4; ++a) zeile += q[static_cast<size_t>(sy[j].i[b]) * qw + sx[i].i[a]] * sx[i].g[a];
                s += zeile * sy[j].g[b];
            }
            z[static_cast<size_t>(j) * zw + i] = static_cast<float>(s);
        }
    return z;
}

// Swings between 0.40 and 0.62 over roughly 299 ticks, starting at 0.51; a lower threshold lets
// more of the field count as patch.
float NativVHSUeberspielt::schwelle(long long tick) {
    return static_cast<float>(0.62 - 0.22 * (0.5 * std::sin(0.021 * static_cast<double>(tick)) + 0.5));
}

std::vector<int> NativVHSUeberspielt::risse(const std::vector<float>& kante, std::mt19937& zufall) {
    std::vector<int> r;
    // Index i stands for the pair i and i + 1, so a tear never starts on the last row, and an
    // empty or single-entry input yields none.
    for (size_t i = 0; i + 1 < kante.size(); ++i)
        if (std::abs(kante[i + 1] - kante[i]) > 0.2f) r.push_back(static_cast<int>(i));
    if (r.size() > 3) {
        std::shuffle(r.begin(), r.end(), zufall);
        r.resize(3);
    }
    return r;
}

// `rauschen` needs at least h entries and each tear must be a row below h.
std::vector<Vier> NativVHSUeberspielt::zeilen(const std::vector<float>& rauschen, const std::vector<int>& risse,
                                              int w, int h) {
    std::vector<Vier> z(static_cast<size_t>(h), Vier{});
    for (int i = 0; i < h; ++i) z[static_cast<size_t>(i)][0] = rauschen[static_cast<size_t>(i)];
    const int d = h < 80 ? 1 : h / 80, s = w < 40 ? 1 : w / 40;
    for (const int r : risse) {
        // Shifts add up where tears overlap. With w = 320 and h = 240, s is 8 and d is 3: tears at
        // 10 and 12 shift rows 10 to 13 and 12 to 15, so rows 12 and 13 move by 16. Only a tear's
        // first row brightens.
        for (int i = r; i < std::min(r + d + 1, h); ++i) z[static_cast<size_t>(i)][1] += float(s);
        z[static_cast<size_t>(r)][2] += 35.0f;
    }
    return z;
}

void NativVHSUeberspielt::original(EffektSchritt& s) {
    Textur* band = signal.rechnen(s, tick, 1.1f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    // The field is sized to the band, so a new band size invalidates it along with the ring.
    if (ring.groessePruefen(w, h)) feldTextur = Textur();
    if (ring.anhaengen(s, *band) < 0) return s.durchreichen();
    const Textur& alt = ring.bild(ring.anfang);
    if (!feldTextur) {
        // Three columns and about h / 6 rows of random values are stretched to w x 2h, which gives
        // broad, smooth patches.
        const int H = h < 12 ? 2 : h / 6;
        std::vector<float> q(static_cast<size_t>(3 * H));
        for (float& v : q) v = static_cast<float>(std::uniform_real_distribution<double>(0.0, 1.0)(zufall));
        feld = kubisch(q, 3, H, w, 2 * h);
        feldTextur = Textur::erzeugen({Texturformat::r32f, w, 2 * h});
        if (!feldTextur) {
            Gpuprotokoll::schreibe("VHS: Fleckenfeld kann nicht angelegt werden");
            return s.durchreichen();
        }
        feldTextur.rohHochladen(feld.data());
    }
    // scroll stays below h for the ticks counted up from 0, so sc + i stays below 2h; that is why
    // the field is twice as tall as the band.
    const int sc = scroll(tick, h);
    const float schw = schwelle(tick);
    std::vector<float> rauschen(static_cast<size_t>(h)), kante(static_cast<size_t>(h));
    for (int i = 0; i < h; ++i) {
        // Box-Muller transform giving normal noise with deviation 0.03. The lower bound 2^-52
        // keeps the logarithm finite.
        const double u1 = std::uniform_real_distribution<double>(0x1p-52, 1.0)(zufall);
        const double u2 = std::uniform_real_distribution<double>(0.0, 1.0)(zufall);
        const float n = static_cast<float>(std::sqrt(-2.0 * std::log(u1)) * 0.03 * std::cos(2.0 * M_PI * u2));
        rauschen[static_cast<size_t>(i)] = n;
        // The factor 7 turns a field rise of about 0.14 above the threshold into the full step
        // from 0 to 1. The same n goes into the line table.
        kante[static_cast<size_t>(i)] =
            std::clamp((n + feld[static_cast<size_t>(sc + i) * w + w / 2] - schw) * 7.0f, 0.0f, 1.0f);
    }
    const std::vector<Vier> z = zeilen(rauschen, risse(kante, zufall), w, h);
    Textur* aus = speicher.textur("aus", w, h);
    if (!aus) return s.durchreichen();
    const Puffer p = vhsPuffer({Vier{float(sc), schw, float(tick & 0xFFFFFF), signal.saat}});
    const Puffer zp = vhsPuffer(z);
    vhsRechnen(s, "nvhsUE_haupt", {band, &alt, &feldTextur, aus}, {&p, &zp}, (w + kLauf - 1) / kLauf, h);
    vhsAusgeben(s, *aus, true);
}
