#pragma once
// A single-producer, single-consumer ring of values (samples by default). One
// thread writes, one other thread reads (or several one after another, each
// holding a lock that orders them); neither side blocks, allocates or takes
// a lock itself, so either may be a real-time thread. The capacity is fixed
// at construction.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

template <class T = float>
class Ringpuffer {
public:
    // Room for at least `kapazitaet` values (rounded up to a power of two).
    explicit Ringpuffer(size_t kapazitaet) {
        size_t k = 1;
        while (k < kapazitaet) k <<= 1;
        werte_.assign(k, T{});
        maske_ = k - 1;
    }

    size_t kapazitaet() const { return werte_.size(); }

    // Writer side: free room.
    size_t frei() const {
        return werte_.size() - (schreib_.load(std::memory_order_relaxed) - lies_.load(std::memory_order_acquire));
    }

    // Reader side: values ready.
    size_t verfuegbar() const {
        return static_cast<size_t>(schreib_.load(std::memory_order_acquire) - lies_.load(std::memory_order_relaxed));
    }

    // Writer side: copies as much as fits; returns how much. Allocates nothing.
    size_t schreibe(std::span<const T> q) {
        const uint64_t s = schreib_.load(std::memory_order_relaxed);
        const size_t n = std::min(q.size(), frei());
        for (size_t i = 0; i < n; ++i) werte_[(s + i) & maske_] = q[i];
        schreib_.store(s + n, std::memory_order_release);
        return n;
    }

    // Reader side: takes up to `ziel.size()` values; returns how many.
    // Allocates nothing.
    size_t lies(std::span<T> ziel) {
        const uint64_t l = lies_.load(std::memory_order_relaxed);
        const size_t n = std::min(ziel.size(), verfuegbar());
        for (size_t i = 0; i < n; ++i) ziel[i] = werte_[(l + i) & maske_];
        lies_.store(l + n, std::memory_order_release);
        return n;
    }

private:
    std::vector<T> werte_;
    size_t maske_ = 0;
    std::atomic<uint64_t> schreib_{0};
    std::atomic<uint64_t> lies_{0};
};
