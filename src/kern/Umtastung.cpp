#include "Umtastung.h"

#include <algorithm>
#include <cmath>

#include "Zahlen.h"

namespace Umtastung {

std::vector<float> linear(std::span<const float> werte, double von, double nach,
                          std::optional<int64_t> hoechstens) {
    // An infinite rate is no rate either.
    if (von == nach || !(von > 0.0) || !(nach > 0.0) || std::isinf(von) || std::isinf(nach) || werte.empty())
        return std::vector<float>(werte.begin(), werte.end());

    const int64_t n = static_cast<int64_t>(werte.size());
    // Without a cap the output is still bounded by what a vector can hold;
    // the comparison in double also catches an infinite ratio.
    const int64_t grenze = std::max<int64_t>(
        0, hoechstens.value_or(static_cast<int64_t>(std::vector<float>().max_size())));
    const double mRoh = std::round(static_cast<double>(n) * nach / von);
    const int64_t m = mRoh >= static_cast<double>(grenze) ? grenze : Zahl::gerundet(mRoh);

    std::vector<float> aus(static_cast<size_t>(m));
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
    return aus;
}

}  // namespace Umtastung
