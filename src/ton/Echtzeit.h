#pragma once
// Two small tools of the real-time paths: the engine lock and the guard that
// keeps denormal numbers off the audio threads.

#include <pthread.h>

#include <atomic>
#include <cstdint>

// The engine lock: a plain (non-recursive) pthread mutex with priority
// inheritance, so the render thread never waits behind a thread that the
// scheduler has put aside while it holds the lock. Usable with
// std::lock_guard and std::unique_lock. A thread holding it must not take it
// again.
class Maschinenschloss {
public:
    Maschinenschloss();
    ~Maschinenschloss();
    Maschinenschloss(const Maschinenschloss&) = delete;
    Maschinenschloss& operator=(const Maschinenschloss&) = delete;

    // Allocate nothing; safe on the render thread. `lock` tries for a few
    // microseconds before it blocks: regions last a few microseconds, and a
    // thread that sleeps on the contended lock wakes much later than that
    // (worse: the lock is handed to the sleeper, so the render thread would
    // then wait for the main thread to wake up).
    void lock() noexcept;
    void unlock() noexcept;
    bool try_lock() noexcept;

    // How often the lock was taken so far (for tests and diagnostics).
    int64_t anzahl() const noexcept { return anzahl_.load(std::memory_order_relaxed); }
    // The longest time anyone held the lock, in nanoseconds; `zuruecksetzen`
    // starts the next measurement.
    int64_t laengsteHaltung(bool zuruecksetzen) noexcept {
        return zuruecksetzen ? laengste_.exchange(0, std::memory_order_relaxed) : laengste_.load(std::memory_order_relaxed);
    }

private:
    pthread_mutex_t mutex_;
    std::atomic<int64_t> anzahl_{0};
    std::atomic<int64_t> laengste_{0};
    int64_t seit_ = 0;  // when the holder took it; guarded by the lock itself
};

// Switches flush-to-zero and denormals-are-zero on for the current thread
// while it lives and restores the previous mode after. Filters and reverbs
// that decay into denormals would otherwise cost a hundred times more per
// sample. Real-time safe.
class Nullungsschutz {
public:
    Nullungsschutz() noexcept;
    ~Nullungsschutz();
    Nullungsschutz(const Nullungsschutz&) = delete;
    Nullungsschutz& operator=(const Nullungsschutz&) = delete;

private:
    uint64_t alt_ = 0;
};
