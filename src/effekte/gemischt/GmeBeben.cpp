/*
 * Turns four sound levels into the three float records of a frame. schritt first updates the state
 * carried between frames (previous level, bass follower, onset counters, shard amount), then fills
 * the records through bebenRecord, hsv8Rgb and blitz, which depend on their arguments alone. The
 * generator is shared, so the order of draws decides what a seeded run gives: shard rotations on
 * an onset, then the three normal numbers.
 */
#include "GmeBeben.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

float endlich(float x) { return std::isfinite(x) ? x : 0.0f; }

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
float rundeWeg(float x) { return std::copysign(std::floor(std::fabs(x) + 0.5f), x); }

// A standard normal number by Box-Muller from two uniform draws.
double normal(GmZufall& z) {
    const double u1 = z.einheit();
    const double u2 = z.einheit();
    // The floor of 1e-12 keeps the logarithm finite when u1 is 0 and limits the result to about
    // 7.4 in size.
    return std::sqrt(-2.0 * std::log(std::max(u1, 1e-12))) * std::cos(6.283185307179586 * u2);
}

}  // namespace

float GmeBeben::blitz(float pegel) {
    // Written as a negation so that NaN also gives no flash.
    if (!(pegel > 0.85f)) return 0.0f;
    // A level of 0.91 gives 0.1 and 1.0 gives the cap of 0.25.
    return std::min((pegel - 0.85f) * 0.25f / 0.15f, kBlitzHoechstens);
}

std::array<int, 3> GmeBeben::hsv8Rgb(int hue, int sat, int val) {
    // The hue counts half degrees, so h is the position among six 60-degree sectors. Hue 30 gives
    // h = 1 and f = 0; at full saturation and value, sector 1 then picks blue 0, green 255 and red
    // 255, which is yellow.
    float h = 2.0f * static_cast<float>(hue) / 60.0f;
    const float s = static_cast<float>(sat) / 255.0f;
    const float v = static_cast<float>(val) / 255.0f;
    if (s == 0.0f) {
        const int g = static_cast<int>(rundeWeg(255.0f * v));
        return {g, g, g};
    }
    h = h - 6.0f * std::floor(h / 6.0f);
    // A tiny negative h can round up to exactly 6 in the line above.
    if (h >= 6.0f) h -= 6.0f;
    const float k = std::floor(h);
    const float f = h - k;
    const std::array<float, 4> tab{v, v * (1.0f - s), v * (1.0f - s * f), v * (1.0f - s * (1.0f - f))};
    // Per sector: the entries of tab for blue, green and red.
    static constexpr std::array<std::array<int, 3>, 6> sektor{
        {{1, 3, 0}, {1, 0, 2}, {3, 0, 1}, {0, 2, 1}, {0, 1, 3}, {2, 1, 0}}};
    const auto& w = sektor[static_cast<size_t>(std::clamp(static_cast<int>(k), 0, 5))];
    return {static_cast<int>(rundeWeg(255.0f * tab[static_cast<size_t>(w[2])])),
            static_cast<int>(rundeWeg(255.0f * tab[static_cast<size_t>(w[1])])),
            static_cast<int>(rundeWeg(255.0f * tab[static_cast<size_t>(w[0])]))};
}

std::array<float, 7> GmeBeben::bebenRecord(float bassGlatt, double g1, double g2, double g3, float hoehen, int b,
                                           int h) {
    const double cx = b / 2.0;
    const double cy = h / 2.0;
    const double bg = bassGlatt;
    const double skala = 1.0 + 0.12 * bg;
    const double winkel = 1.5 * bg * g3 * std::numbers::pi / 180.0;
    // Forward map as getRotationMatrix2D about the centre, plus the shake.
    const double al = std::cos(winkel) * skala;
    const double be = std::sin(winkel) * skala;
    const double t1 = (1.0 - al) * cx - be * cy + 8.0 * bg * g1;
    const double t2 = be * cx + (1.0 - al) * cy + 8.0 * bg * g2;
    // Its inverse, as invertAffineTransform.
    const double det = al * al + be * be;
    const double ia = al / det;
    const double ib = -be / det;
    const double ic = be / det;
    const double id = al / det;
    return {static_cast<float>(ia), static_cast<float>(ib), static_cast<float>(ic), static_cast<float>(id),
            static_cast<float>(-(ia * t1 + ib * t2)), static_cast<float>(-(ic * t1 + id * t2)),
            std::trunc(14.0f * hoehen)};
}

void GmeBeben::schritt(float pegel, float bass, float mitte, float hoehen, int b, int h, GmZufall& z,
                       GmeRecords& aus) {
    // Infinity has to go before it reaches the follower: 0.8 times infinity is still infinity, so
    // the bass would not decay again.
    pegel = endlich(pegel);
    bass = endlich(bass);
    mitte = endlich(mitte);
    hoehen = endlich(hoehen);
    const double cx = b / 2.0;
    const double cy = h / 2.0;

    ++zaehler;
    // An onset needs a jump as well as loudness: 0.3 to 0.6 counts (above 0.48), 0.4 to 0.6 does
    // not (below 0.64). The previous level may be overwritten only after this test.
    if (pegel > 0.5f && pegel > 1.6f * vorherPegel) ++einsaetze;
    vorherPegel = pegel;
    // Rises at once and falls by a fifth per frame: 1, 0.8, 0.64.
    bassGlatt = std::max(bass, 0.8f * bassGlatt);
    if (einsaetze == letzteEinsaetze) {
        splitter = 0.86f * splitter;
    } else {
        letzteEinsaetze = einsaetze;
        splitter = 1.0f;
        // Drawn only on an onset, so the shards keep their angles while the amount fades.
        for (float& d : drehung) d = z.zwischen(-25.0f, 25.0f);
    }

    // The quake: zoom and turn about the centre with the bass, plus a shake.
    const double g1 = normal(z);
    const double g2 = normal(z);
    const double g3 = normal(z);
    aus.beben = bebenRecord(bassGlatt, g1, g2, g3, hoehen, b, h);

    // The ring: 8 bass, 12 mid and 12 high values, mirrored to 64 corners.
    std::array<float, 64> werte{};
    for (int k = 0; k < 32; ++k) {
        const float w = k < 8 ? bass : (k < 20 ? mitte : hoehen);
        werte[static_cast<size_t>(k)] = w;
        werte[static_cast<size_t>(63 - k)] = w;
    }
    const auto rgb = hsv8Rgb(static_cast<int>((2 * zaehler) % 180), 255, 255);
    aus.ring[0] = static_cast<float>(rgb[0]);
    aus.ring[1] = static_cast<float>(rgb[1]);
    aus.ring[2] = static_cast<float>(rgb[2]);
    const double basis = 0.22 * std::min(b, h);
    double naechster = 0.0;
    double weitester = 0.0;
    for (int k = 0; k < 64; ++k) {
        // The radius runs from 0.22 to 0.418 of the shorter side, so the ring stays inside the
        // picture.
        const double radius = basis + 0.6 * basis * std::clamp(static_cast<double>(werte[static_cast<size_t>(k)]), 0.0, 1.5);
        const double a = 0.02 * static_cast<double>(zaehler) + 2.0 * std::numbers::pi * k / 64.0;
        const auto x = static_cast<int32_t>(std::trunc(cx + radius * std::cos(a)));
        const auto y = static_cast<int32_t>(std::trunc(cy + radius * std::sin(a)));
        aus.ring[static_cast<size_t>(5 + 2 * k)] = static_cast<float>(x);
        aus.ring[static_cast<size_t>(6 + 2 * k)] = static_cast<float>(y);
        // Measured from the truncated corner, so both radii fit the polygon as stored.
        const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        naechster = k == 0 ? d : std::min(naechster, d);
        weitester = std::max(weitester, d);
    }
    // The factor is cos(pi/64): the middle of an edge lies that much nearer the centre than its
    // two corners, which are 2 pi/64 apart. Two more pixels are left as a margin.
    aus.ring[3] = static_cast<float>(naechster * 0.9987954562051724) - 2.0f;
    aus.ring[4] = static_cast<float>(weitester);

    aus.fertig[0] = splitter;
    aus.fertig[1] = blitz(pegel);
    std::copy(drehung.begin(), drehung.end(), aus.fertig.begin() + 2);
}
