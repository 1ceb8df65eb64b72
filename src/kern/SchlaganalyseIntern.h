#pragma once
// Helpers shared by the beat-analysis sources; not part of the core's
// interface (tests reach them to check the building blocks).

#include <span>
#include <utility>
#include <vector>

namespace Schlaganalyse::intern {

// One jump value per 32-sample frame of x, or of its first difference with
// hochpass (ln of the energy ratio over the reference, 0 below the floor).
std::vector<float> spruenge(std::span<const float> x, bool hochpass, float bodenDB, bool hoechstwert,
                            double abtastrate);

// Median of (value, weight) pairs: the first value in ascending order at
// which the running weight reaches half the total; the last value when none
// does, 0 for none. NaN values sort last.
double gewichteterMedian(std::vector<std::pair<double, double>> paare);

}  // namespace Schlaganalyse::intern
