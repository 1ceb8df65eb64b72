/*
 * Builds float images from packed bytes and converts them back to bytes or to RGBA values, all on
 * one interleaved array in which the channel index runs fastest. The byte factories size the
 * result first and then fill it, so the dimensions, not the source length, decide how much is
 * read. The conversions leave the field unchanged and return new storage.
 */
#include "VwFeld.h"

#include <cmath>
#include <stdexcept>

VwFeld::VwFeld(int breite, int hoehe, int kanaele)
    : b(breite), h(hoehe), k(kanaele),
      d(static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe) * static_cast<std::size_t>(kanaele), 0.0f) {}

// Takes over the values without comparing their count with the dimensions; it must be breite ×
// hoehe × kanaele, since at() and rgba() index by that formula.
VwFeld::VwFeld(int breite, int hoehe, int kanaele, std::vector<float> werte)
    : b(breite), h(hoehe), k(kanaele), d(std::move(werte)) {}

VwFeld VwFeld::rgb(const std::uint8_t* bytes, int breite, int hoehe) {
    VwFeld f(breite, hoehe, 3);
    for (std::size_t i = 0; i < f.d.size(); ++i) f.d[i] = static_cast<float>(bytes[i]);
    return f;
}

VwFeld VwFeld::rgb(const std::vector<std::uint8_t>& bytes, int breite, int hoehe) {
    return rgb(bytes.data(), breite, hoehe);
}

VwFeld VwFeld::maske(const std::uint8_t* bytes, int breite, int hoehe) {
    VwFeld f(breite, hoehe, 1);
    for (std::size_t i = 0; i < f.d.size(); ++i) f.d[i] = static_cast<float>(bytes[i]);
    return f;
}

VwFeld VwFeld::maske(const std::vector<std::uint8_t>& bytes, int breite, int hoehe) {
    return maske(bytes.data(), breite, hoehe);
}

std::vector<std::uint8_t> VwFeld::bytes() const {
    std::vector<std::uint8_t> r(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        // 2.5 gives 3, −0.4 gives 0 and 254.5 gives 255. The range tests come before the cast
        // because converting an out-of-range float to a byte is undefined.
        const float v = std::floor(d[i] + 0.5f);
        // NaN fails both tests and becomes 0, like a value below the range.
        r[i] = v >= 255.0f ? 255 : (v > 0.0f ? static_cast<std::uint8_t>(v) : 0);
    }
    return r;
}

std::vector<float> VwFeld::rgba() const {
    const std::size_t n = pixel();
    const int kopieren = k < 4 ? k : 4;
    // Prefilled with 1: one channel gives (v, 1, 1, 1), three get an opaque fourth value.
    std::vector<float> r(n * 4, 1.0f);
    for (std::size_t p = 0; p < n; ++p)
        for (int c = 0; c < kopieren; ++c) r[p * 4 + c] = d[p * k + c];
    return r;
}

float VwFeld::streuung() const {
    if (d.empty()) return 0.0f;
    // Sums in double: a 512 × 512 × 3 field loses digits in a float sum.
    double summe = 0.0;
    for (float v : d) summe += v;
    const double mittel = summe / static_cast<double>(d.size());
    double quadrate = 0.0;
    for (float v : d) quadrate += (v - mittel) * (v - mittel);
    return static_cast<float>(std::sqrt(quadrate / static_cast<double>(d.size())));
}

VwFeld VwFeld::zusammen(const std::vector<VwFeld>& felder) {
    if (felder.empty()) throw std::invalid_argument("VwFeld::zusammen braucht mindestens ein Feld");
    const int n = static_cast<int>(felder.size());
    VwFeld r(felder[0].b, felder[0].h, n);
    const std::size_t pixel = r.pixel();
    for (int i = 0; i < n; ++i) {
        const VwFeld& f = felder[static_cast<std::size_t>(i)];
        if (f.k != 1 || f.b != r.b || f.h != r.h)
            throw std::invalid_argument("VwFeld::zusammen: Felder mit einem Kanal und gleicher Größe erwartet");
        // With n = 3, field 1 fills positions 1, 4, 7 and so on.
        for (std::size_t p = 0; p < pixel; ++p) r.d[p * n + i] = f.d[p];
    }
    return r;
}
