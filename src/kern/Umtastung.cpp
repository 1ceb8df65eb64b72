#include "Umtastung.h"

#include <algorithm>
#include <cmath>

#include "Zahlen.h"

namespace Umtastung {

namespace {

// An infinite rate is no rate either.
bool unveraendert(size_t n, double von, double nach) {
    return von == nach || !(von > 0.0) || !(nach > 0.0) || std::isinf(von) || std::isinf(nach) || n == 0;
}

// round(n * nach / von), held to `grenze`; the comparison in double also
// catches an infinite ratio.
int64_t ausLaenge(int64_t n, double von, double nach, int64_t grenze) {
    const double mRoh = std::round(static_cast<double>(n) * nach / von);
    return mRoh >= static_cast<double>(grenze) ? grenze : Zahl::gerundet(mRoh);
}

void fuellen(std::span<const float> werte, double von, double nach, std::span<float> aus) {
    const int64_t n = static_cast<int64_t>(werte.size());
    const int64_t m = static_cast<int64_t>(aus.size());
    const double letzte = static_cast<double>(n - 1);
    for (int64_t i = 0; i < m; ++i) {
        const double p = static_cast<double>(i) * von / nach;
        // At or past the last sample (also an overflowed p) the output holds it.
        if (!(p < letzte)) {
            aus[static_cast<size_t>(i)] = werte[static_cast<size_t>(n - 1)];
            continue;
        }
        const int64_t i0 = Zahl::abgerundet(p);
        const float f = static_cast<float>(p - static_cast<double>(i0));
        aus[static_cast<size_t>(i)] = f * werte[static_cast<size_t>(i0 + 1)] + (1.0f - f) * werte[static_cast<size_t>(i0)];
    }
}

}  // namespace

std::vector<float> linear(std::span<const float> werte, double von, double nach,
                          std::optional<int64_t> hoechstens) {
    if (unveraendert(werte.size(), von, nach)) return std::vector<float>(werte.begin(), werte.end());
    // Without a cap the output is still bounded by what a vector can hold.
    const int64_t grenze = std::max<int64_t>(
        0, hoechstens.value_or(static_cast<int64_t>(std::vector<float>().max_size())));
    std::vector<float> aus(static_cast<size_t>(ausLaenge(static_cast<int64_t>(werte.size()), von, nach, grenze)));
    fuellen(werte, von, nach, aus);
    return aus;
}

int64_t linearIn(std::span<const float> werte, double von, double nach, std::span<float> ziel) {
    if (unveraendert(werte.size(), von, nach)) {
        const size_t n = std::min(werte.size(), ziel.size());
        std::copy_n(werte.begin(), n, ziel.begin());
        return static_cast<int64_t>(n);
    }
    const int64_t m = ausLaenge(static_cast<int64_t>(werte.size()), von, nach, static_cast<int64_t>(ziel.size()));
    fuellen(werte, von, nach, ziel.first(static_cast<size_t>(m)));
    return m;
}

int64_t laenge(int64_t n, double von, double nach) {
    if (n <= 0) return 0;
    if (unveraendert(static_cast<size_t>(n), von, nach)) return n;
    return ausLaenge(n, von, nach, std::numeric_limits<int64_t>::max());
}

}  // namespace Umtastung
