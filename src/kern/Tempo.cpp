#include "Tempo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Zahlen.h"

namespace Tempo {

std::optional<Schaetzung> schaetze(std::span<const int64_t> einsaetze, double abtastrate, int64_t fenster) {
    const size_t n = std::min(einsaetze.size(), static_cast<size_t>(std::max<int64_t>(fenster, 0)));
    if (n <= 2) return std::nullopt;
    // A zero, negative or non-finite rate gives no tempo (and would spin the octave folding).
    if (!std::isfinite(abtastrate) || !(abtastrate > 0.0)) return std::nullopt;
    const auto fensterSpanne = einsaetze.last(n);

    std::vector<double> abstaende;
    abstaende.reserve(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // Exact integer difference where it fits; only absurd positions fall back to double.
        const auto d = Zahl::differenz(fensterSpanne[i + 1], fensterSpanne[i]);
        const double schritt = d ? static_cast<double>(*d)
                                 : static_cast<double>(fensterSpanne[i + 1]) - static_cast<double>(fensterSpanne[i]);
        abstaende.push_back(schritt / abtastrate);
    }
    std::sort(abstaende.begin(), abstaende.end());

    const size_t m = abstaende.size();
    const double median = (m % 2 == 1) ? abstaende[m / 2] : (abstaende[m / 2 - 1] + abstaende[m / 2]) / 2.0;
    if (!(median > 0.0)) return std::nullopt;

    double t = 60.0 / median;
    // Guards the folding loops against a median that over- or underflows.
    if (!std::isfinite(t) || !(t > 0.0)) return std::nullopt;
    while (t < minBPM) t *= 2.0;
    while (t > maxBPM) t /= 2.0;
    t = std::round(t * 10.0) / 10.0;

    return Schaetzung{t, fensterSpanne[n - 1], static_cast<int64_t>(n)};
}

}  // namespace Tempo
