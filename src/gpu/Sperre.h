#pragma once
// The effects library's one lock type: short critical sections around a few
// fields shared with other threads. Not recursive.

#include <mutex>
#include <utility>

class Sperre {
public:
    // Runs `koerper` under the lock; the lock is released also when it throws.
    template <class F>
    decltype(auto) mit(F&& koerper) {
        std::lock_guard<std::mutex> halt(m_);
        return std::forward<F>(koerper)();
    }
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool try_lock() { return m_.try_lock(); }

private:
    std::mutex m_;
};
