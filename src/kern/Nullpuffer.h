#pragma once
// A zero-filled float buffer of fixed size for long loop storage.
//
// calloc hands large blocks over as fresh zero pages, so building five 60 s
// tracks does not write 58 MB of zeros at start-up; a page is filled by the
// kernel the first time it is written (a minor fault of about a microsecond
// per 1024 samples while recording).

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>

class Nullpuffer {
public:
    explicit Nullpuffer(size_t anzahl)
        : werte_(static_cast<float*>(std::calloc(anzahl, sizeof(float)))), anzahl_(anzahl) {
        if (!werte_ && anzahl > 0) throw std::bad_alloc();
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

private:
    struct Freigabe {
        void operator()(float* p) const { std::free(p); }
    };
    std::unique_ptr<float[], Freigabe> werte_;
    size_t anzahl_;
};
