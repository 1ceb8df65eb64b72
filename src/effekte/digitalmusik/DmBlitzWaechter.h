#pragma once
// The flash limiter of the stroboscope: at most `maxProSekunde` flashes in
// any one-second window, and two flashes at least 1/maxProSekunde + 0.01 s
// apart, so a fast beat cannot make the picture flicker faster than that.

#include <cstdint>
#include <vector>

class DmBlitzWaechter {
public:
    // `maxProSekunde` is held to 1...3.
    explicit DmBlitzWaechter(int64_t maxProSekunde);

    // Whether a flash may start at time t (seconds). Records nothing, but
    // forgets the history when the clock went back by more than 2 s.
    bool darf(double t);
    // Records a flash at time t; the last 16 are kept.
    void blitz(double t);

    int64_t maxProSekunde() const { return max_; }
    const std::vector<double>& zeiten() const { return zeiten_; }

private:
    int64_t max_;
    std::vector<double> zeiten_;  // oldest first, at most 16
};
