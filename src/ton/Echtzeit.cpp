#include "Echtzeit.h"

#include <cstdlib>
#include <ctime>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

Maschinenschloss::Maschinenschloss() {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_NORMAL);
    // Without priority inheritance the lock still works; only the real-time
    // promise weakens, so a system that refuses it is not fatal.
    pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT);
    if (pthread_mutex_init(&mutex_, &a) != 0) {
        pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_NONE);
        if (pthread_mutex_init(&mutex_, &a) != 0) std::abort();
    }
    pthread_mutexattr_destroy(&a);
}

Maschinenschloss::~Maschinenschloss() { pthread_mutex_destroy(&mutex_); }

namespace {

int64_t jetztNs() noexcept {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

void Maschinenschloss::lock() noexcept {
    // About 10 to 30 us of trying, depending on the machine.
    for (int i = 0; i < 2000; ++i) {
        if (try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    pthread_mutex_lock(&mutex_);
    anzahl_.fetch_add(1, std::memory_order_relaxed);
    seit_ = jetztNs();
}

void Maschinenschloss::unlock() noexcept {
    const int64_t d = jetztNs() - seit_;
    if (d > laengste_.load(std::memory_order_relaxed)) laengste_.store(d, std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex_);
}

bool Maschinenschloss::try_lock() noexcept {
    if (pthread_mutex_trylock(&mutex_) != 0) return false;
    anzahl_.fetch_add(1, std::memory_order_relaxed);
    seit_ = jetztNs();
    return true;
}

#if defined(__SSE__) || defined(__x86_64__)

Nullungsschutz::Nullungsschutz() noexcept : alt_(_mm_getcsr()) {
    _mm_setcsr(static_cast<unsigned>(alt_) | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
}
Nullungsschutz::~Nullungsschutz() { _mm_setcsr(static_cast<unsigned>(alt_)); }

#elif defined(__aarch64__)

Nullungsschutz::Nullungsschutz() noexcept {
    uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    alt_ = fpcr;
    fpcr |= (uint64_t{1} << 24);  // FZ
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
}
Nullungsschutz::~Nullungsschutz() { asm volatile("msr fpcr, %0" : : "r"(alt_)); }

#else

Nullungsschutz::Nullungsschutz() noexcept {}
Nullungsschutz::~Nullungsschutz() {}

#endif
