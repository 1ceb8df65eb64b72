// The old film's tears and burns: the record lists that grFilmEreignis draws.

#include <algorithm>
#include <cmath>

#include "NativUralterFilm.h"

namespace {
float ereignisF(int64_t v) { return static_cast<float>(v); }
}  // namespace

std::vector<Vier> NativUralterFilm::filmriss(int B, int H) {
    const double r = rng.gleich();
    if (r < 0.4) {
        const int64_t y = rng.integers(0, H);
        const int64_t hoehe = 5 + rng.modulo(15);
        const int64_t saat = rng.modulo(1u << 24);
        return {Vier{1.0f, ereignisF(y), ereignisF(hoehe), 0.0f}, Vier{0.0f, 0.0f, ereignisF(saat), 0.0f}};
    }
    if (r < 0.7) {
        const int64_t x = rng.integers(0, B);
        const int64_t breite = 5 + rng.modulo(25);
        const int64_t saat = rng.modulo(1u << 24);
        return {Vier{2.0f, ereignisF(x), ereignisF(breite), 0.0f}, Vier{0.0f, 0.0f, ereignisF(saat), 0.0f}};
    }
    const int64_t x0 = rng.integers(0, std::max(1, B / 2));
    const int64_t y0 = rng.integers(0, std::max(1, H / 2));
    const int64_t x1 = rng.integers(B / 2, B);
    const int64_t y1 = rng.integers(H / 2, H);
    const int64_t dicke = 2 + rng.modulo(6);
    std::vector<Vier> d{Vier{3.0f, ereignisF(x0), ereignisF(y0), ereignisF(x1)}, Vier{ereignisF(dicke), ereignisF(y1), 0.0f, 20.0f}};
    for (int k = 0; k < 20; ++k) {
        const double t = k / 19.0;
        const int64_t cx = static_cast<int64_t>(std::trunc(x0 + t * static_cast<double>(x1 - x0)));
        const int64_t cy = static_cast<int64_t>(std::trunc(y0 + t * static_cast<double>(y1 - y0)));
        const int64_t s = 10 + rng.modulo(20);
        Vier q{ereignisF(std::max<int64_t>(0, cx - s)), ereignisF(std::max<int64_t>(0, cy - s)), ereignisF(std::min<int64_t>(B, cx + s)),
               ereignisF(std::min<int64_t>(H, cy + s))};
        if (q[2] <= q[0] || q[3] <= q[1]) q = Vier{};
        const int64_t dx = rng.modulo(11) - 5;
        const int64_t dy = rng.modulo(11) - 5;
        d.push_back(q);
        d.push_back(Vier{ereignisF(dx), ereignisF(dy), 0.0f, 0.0f});
    }
    return d;
}

std::vector<Vier> NativUralterFilm::brandloch(int B, int H) {
    const double r = rng.gleich();
    std::vector<Vier> d;
    if (r < 0.7) {
        const int64_t cx = rng.integers(B / 4, 3 * B / 4);
        const int64_t cy = rng.integers(H / 4, 3 * H / 4);
        const int m = std::min(B, H);
        const int64_t radius = m < 150 ? rng.integers(30, 50) : rng.integers(30, m / 3);
        const int64_t rand = 2 + rng.modulo(4);
        const int64_t saat = rng.modulo(1u << 24);
        d = {Vier{4.0f, ereignisF(cx), ereignisF(cy), ereignisF(radius)}, Vier{ereignisF(rand), 0.0f, ereignisF(saat), 0.0f}};
    } else {
        const int64_t ecke = rng.modulo(4);
        const int64_t ex[4] = {0, B - 1, B - 1, 0};
        const int64_t ey[4] = {0, 0, H - 1, H - 1};
        const int64_t groesse = 30 + rng.modulo(70);
        const int64_t saat = rng.modulo(1u << 24);
        d = {Vier{5.0f, ereignisF(ex[ecke]), ereignisF(ey[ecke]), ereignisF(groesse)}, Vier{0.0f, 0.0f, ereignisF(saat), 0.0f}};
        for (int i = 0; i < 5; ++i) {
            const int64_t abstand = groesse / 2 + 5 + rng.modulo(15);
            const int64_t dicke = 1 + rng.modulo(3);
            d.push_back(Vier{ereignisF(abstand), ereignisF(dicke), 0.0f, 0.0f});
        }
    }
    const int64_t zahl = 3 + rng.modulo(7);
    d[1][3] = ereignisF(zahl);
    for (int64_t i = 0; i < zahl; ++i) {
        const int64_t grau = rng.gleich() < 0.7 ? 0 : 255;
        const int64_t x = rng.modulo(static_cast<uint64_t>(B));
        const int64_t y = rng.modulo(static_cast<uint64_t>(H));
        const int64_t radius = 2 + rng.modulo(8);
        d.push_back(Vier{ereignisF(x), ereignisF(y), ereignisF(radius), ereignisF(grau)});
    }
    return d;
}
