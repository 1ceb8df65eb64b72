/*
 * Keeps a running estimate of the background as colours and confidences that are replaced
 * together. lernen takes a snapshot through stand, marks the pixels free of the person, drops all
 * confidence if the scene has changed, blends the free pixels towards the live frame and stores
 * the result. Reading and storing are two separate locked steps, so overlapping calls of lernen
 * would lose one of the results.
 */
#include "VwPlatte.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "VwCV.h"

VwPlatte& VwPlatte::gemeinsam() {
    static VwPlatte platte;
    return platte;
}

std::optional<VwPlatte::Stand> VwPlatte::stand() const {
    std::lock_guard<std::mutex> g(sperre_);
    if (!bild_ || !konfidenz_) return std::nullopt;
    return Stand{*bild_, *konfidenz_, b_, h_};
}

// The two branches meet without a jump: width 180 gives 3 again, width 640 gives 10.
int VwPlatte::kernGroesse(int b) { return b < 180 ? 3 : b / 60; }

float VwPlatte::median(std::vector<float> werte) {
    const std::size_t n = werte.size();
    const std::size_t mitte = n / 2;
    // Afterwards nothing before mitte is larger than werte[mitte], so the lower middle is the
    // maximum of that part: {4, 1, 3, 2} gives 3 and 2, hence 2.5.
    std::nth_element(werte.begin(), werte.begin() + static_cast<std::ptrdiff_t>(mitte), werte.end());
    const float oben = werte[mitte];
    if (n % 2 == 1) return oben;
    const float unten = *std::max_element(werte.begin(), werte.begin() + static_cast<std::ptrdiff_t>(mitte));
    return (unten + oben) * 0.5f;
}

void VwPlatte::lernen(const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& person,
                      const std::optional<Schutz>& schutz) {
    if (b <= 0 || h <= 0) return;
    const std::size_t n = static_cast<std::size_t>(b) * static_cast<std::size_t>(h);
    if (rgb.size() != 3 * n || person.size() != n) return;

    const int k = kernGroesse(b);
    std::vector<std::uint8_t> bereich(n);
    for (std::size_t i = 0; i < n; ++i) bereich[i] = person[i] > kPersonSchwelle ? 1 : 0;
    bereich = VwCV::morph(bereich, b, h, k, true);
    std::vector<std::uint8_t> frei(n);
    for (std::size_t i = 0; i < n; ++i) frei[i] = bereich[i] ? 0 : 1;

    // Where the person stood in the frozen scene and the live picture still
    // looks like it, the person may still be there.
    if (schutz && schutz->szene.size() == rgb.size() && schutz->bereich.size() == n) {
        std::vector<std::uint8_t> gleich(n);
        for (std::size_t i = 0; i < n; ++i) {
            bool g = true;
            for (std::size_t c = 0; c < 3; ++c)
                g = g && std::abs(int(rgb[3 * i + c]) - int(schutz->szene[3 * i + c])) < kUnveraendertSchwelle;
            gleich[i] = g ? 1 : 0;
        }
        gleich = VwCV::morph(gleich, b, h, k, true);
        for (std::size_t i = 0; i < n; ++i)
            if (schutz->bereich[i] && gleich[i]) frei[i] = 0;
    }

    std::vector<float> bild;
    std::vector<float> konfidenz;
    if (auto s = stand(); s && s->b == b && s->h == h) {
        bild = std::move(s->bild);
        konfidenz = std::move(s->konfidenz);
    } else {
        // The person's pixels are copied too; their confidence of 0 tells readers not to rely on
        // them.
        bild.assign(rgb.begin(), rgb.end());
        konfidenz.assign(n, 0.0f);
    }

    // Camera moved or light changed: learn the plate afresh.
    std::vector<float> abweichungen;
    for (std::size_t i = 0; i < n; ++i) {
        // A pixel passes from its second sighting on: confidence 0.34, then 0.68.
        if (!frei[i] || konfidenz[i] <= kSicher) continue;
        float s = 0.0f;
        for (std::size_t c = 0; c < 3; ++c) s += std::abs(bild[3 * i + c] - float(rgb[3 * i + c]));
        abweichungen.push_back(s / 3.0f);
    }
    // The share test comes first and so keeps an empty list from median. A reset leaves the
    // colours in place, but confidence 0 makes free pixels take the live colour in full below.
    if (static_cast<double>(abweichungen.size()) > kWechselAnteil * static_cast<double>(n) &&
        median(std::move(abweichungen)) > kWechselMedian)
        std::fill(konfidenz.begin(), konfidenz.end(), 0.0f);

    for (std::size_t i = 0; i < n; ++i) {
        if (!frei[i]) continue;
        // A first sighting replaces the colour, later ones close a quarter of the gap: plate 100
        // and live 200 give 125.
        const float r = konfidenz[i] <= 0.0f ? 1.0f : rate;
        for (std::size_t c = 0; c < 3; ++c) {
            float& p = bild[3 * i + c];
            p += (float(rgb[3 * i + c]) - p) * r;
        }
        konfidenz[i] = std::min(konfidenz[i] + kZuwachs, 1.0f);
    }

    std::lock_guard<std::mutex> g(sperre_);
    bild_ = std::move(bild);
    konfidenz_ = std::move(konfidenz);
    b_ = b;
    h_ = h;
}
