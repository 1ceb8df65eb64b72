#include "Echtzeit.h"

#include <cstdlib>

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

void Maschinenschloss::lock() noexcept {
    pthread_mutex_lock(&mutex_);
    anzahl_.fetch_add(1, std::memory_order_relaxed);
}

void Maschinenschloss::unlock() noexcept { pthread_mutex_unlock(&mutex_); }

bool Maschinenschloss::try_lock() noexcept {
    if (pthread_mutex_trylock(&mutex_) != 0) return false;
    anzahl_.fetch_add(1, std::memory_order_relaxed);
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
