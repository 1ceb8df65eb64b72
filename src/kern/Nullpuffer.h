#pragma once
// A zero-filled float buffer of fixed size for long loop storage.
//
// The storage is mapped from the kernel directly, as fresh zero pages, so
// making one costs no writing however the allocator is tuned (calloc from
// the heap would clear it, touching every page); the kernel fills a page the
// first time it is touched, a fault of about a microsecond per 1024 samples,
// and much more when the system is busy. `anfassen` takes all of them at
// once, where the owner can afford it (the engine host does so before a
// buffer reaches its lock).
//
// The buffer also knows from where on it is surely zero (`nullAb`): writers
// report the end of what they wrote (`beschrieben`), so a recording that ends
// short of its loop length only clears what an older loop left behind.
//
// Not thread-safe; an owner that shares it does so under its own lock.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include <sys/mman.h>

class Nullpuffer {
public:
    explicit Nullpuffer(size_t anzahl) : werte_(abbilden(anzahl)), anzahl_(anzahl) {}
    // Moving hands the storage over in constant time; what is left is empty.
    Nullpuffer(Nullpuffer&& o) noexcept
        : werte_(std::move(o.werte_)), anzahl_(std::exchange(o.anzahl_, 0)), nullAb_(std::exchange(o.nullAb_, 0)) {}
    Nullpuffer& operator=(Nullpuffer&& o) noexcept {
        werte_ = std::move(o.werte_);
        anzahl_ = std::exchange(o.anzahl_, 0);
        nullAb_ = std::exchange(o.nullAb_, 0);
        return *this;
    }

    float* data() { return werte_.get(); }
    const float* data() const { return werte_.get(); }
    size_t size() const { return anzahl_; }
    float* begin() { return werte_.get(); }
    float* end() { return werte_.get() + anzahl_; }
    const float* begin() const { return werte_.get(); }
    const float* end() const { return werte_.get() + anzahl_; }
    float& operator[](size_t i) { return werte_[i]; }
    const float& operator[](size_t i) const { return werte_[i]; }
    operator std::span<const float>() const { return {werte_.get(), anzahl_}; }
    operator std::span<float>() { return {werte_.get(), anzahl_}; }

    // Every value from here on is zero.
    size_t nullAb() const { return nullAb_; }
    // Values below `bis` may have been written.
    void beschrieben(size_t bis) { nullAb_ = std::max(nullAb_, std::min(bis, anzahl_)); }
    // Everything zero again: only what was written is cleared.
    void nullen() {
        std::fill(werte_.get(), werte_.get() + nullAb_, 0.0f);
        nullAb_ = 0;
    }
    // Touches every page once (keeping the values), so no later write
    // faults. Costs a few milliseconds for a minute of audio.
    void anfassen() {
        constexpr size_t kSeite = 4096 / sizeof(float);
        volatile float* v = werte_.get();
        for (size_t i = 0; i < anzahl_; i += kSeite) v[i] = v[i];
        if (anzahl_ > 0) v[anzahl_ - 1] = v[anzahl_ - 1];
    }

private:
    struct Freigabe {
        size_t bytes = 0;
        void operator()(float* p) const { munmap(p, bytes); }
    };
    static std::unique_ptr<float[], Freigabe> abbilden(size_t anzahl) {
        if (anzahl > SIZE_MAX / sizeof(float)) throw std::bad_alloc();
        const size_t bytes = std::max<size_t>(anzahl, 1) * sizeof(float);
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return {static_cast<float*>(p), Freigabe{bytes}};
    }
    std::unique_ptr<float[], Freigabe> werte_;
    size_t anzahl_;
    size_t nullAb_ = 0;
};
