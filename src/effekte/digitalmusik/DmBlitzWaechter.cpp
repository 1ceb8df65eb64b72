/*
 * Limits flashes by their recorded times: the caller asks `darf` and reports a flash it starts
 * through `blitz`, which does not check again.
 */
#include "DmBlitzWaechter.h"

#include <algorithm>

namespace {
constexpr size_t kGedaechtnis = 16;
}

DmBlitzWaechter::DmBlitzWaechter(int64_t maxProSekunde) : max_(std::clamp<int64_t>(maxProSekunde, 1, 3)) {
    zeiten_.reserve(kGedaechtnis + 1);
}

bool DmBlitzWaechter::darf(double t) {
    if (!zeiten_.empty() && t < zeiten_.back() - 2.0) zeiten_.clear();
    const auto imFenster = std::count_if(zeiten_.begin(), zeiten_.end(), [&](double c) { return t - 1.0 < c && c <= t; });
    if (imFenster >= max_) return false;
    // With a limit of 3 the gap is about 0.343 s; a time slightly before the last flash gives a
    // negative gap and is refused.
    if (!zeiten_.empty() && t - zeiten_.back() < 1.0 / static_cast<double>(max_) + 0.01) return false;
    return true;
}

void DmBlitzWaechter::blitz(double t) {
    zeiten_.push_back(t);
    if (zeiten_.size() > kGedaechtnis) zeiten_.erase(zeiten_.begin(), zeiten_.end() - kGedaechtnis);
}
