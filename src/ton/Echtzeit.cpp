#include "Echtzeit.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

inline void verschnaufen() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

namespace {

// How long a thread may have run without a break before it yields ahead of
// a locked region: well inside the shortest time slice a busy scheduler
// grants (0.75 ms on one processor, more on several).
constexpr int64_t kLaufGrenzeNs = 500'000;

// Per thread: when it was last seen, its processor time and context
// switches then, and since when it has run without a break (at the latest).
struct Lauf {
    int64_t wand = 0;
    int64_t rechnen = 0;
    long wechsel = -1;
    int64_t seit = 0;
};
thread_local Lauf lauf;

void laufLesen(int64_t& rechnen, long& wechsel) noexcept {
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    const auto ns = [](const timeval& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_usec * 1000; };
    rechnen = ns(r.ru_utime) + ns(r.ru_stime);
    wechsel = r.ru_nvcsw + r.ru_nivcsw;
}

// A thread the scheduler put aside while it held the lock would keep the
// render thread waiting for a whole time slice of someone else. A slice
// ends only after the thread has run its share, so a thread that has run
// long without a break gives the processor away first and takes the lock
// at the start of a fresh slice.
void frischerAnlauf() noexcept {
    int64_t rechnen = 0;
    long wechsel = 0;
    laufLesen(rechnen, wechsel);
    const int64_t w = jetztNs();
    // After a switch the run began at the latest when this thread had done
    // the processor time of the interval before now.
    if (wechsel != lauf.wechsel) lauf.seit = w - (lauf.wechsel < 0 ? rechnen : rechnen - lauf.rechnen);
    lauf.wand = w;
    lauf.rechnen = rechnen;
    lauf.wechsel = wechsel;
    if (w - lauf.seit > kLaufGrenzeNs) {
        sched_yield();
        lauf.seit = jetztNs();
    }
}

}  // namespace

void Maschinenschloss::lock() noexcept {
    // Only audio that is running can be kept waiting.
    if (jetztNs() - audioZuletzt_.load(std::memory_order_relaxed) < kAudioAktivNs) frischerAnlauf();
    // Regions last microseconds, a render block a fraction of a
    // millisecond: try without pause for a while, giving the processor away
    // in between in case the holder waits for this very one.
    const int64_t bis = jetztNs() + kVersuchNs;
    for (;;) {
        for (int i = 0; i < 1000; ++i) {
            if (try_lock()) return;
            verschnaufen();
        }
        if (jetztNs() > bis) break;
        sched_yield();
    }
    // The holder was put aside: nap between tries. The timer's slack makes
    // a nap about 0.1 ms.
    for (;;) {
        const timespec nap{0, 50'000};
        nanosleep(&nap, nullptr);
        if (try_lock()) return;
    }
}

int64_t Maschinenschloss::lockEchtzeit() noexcept {
    const int64_t jetzt = jetztNs();
    audioZuletzt_.store(jetzt, std::memory_order_relaxed);
    if (try_lock()) return 0;
    const int64_t bis = jetzt + kEchtzeitVersuchNs;
    for (int i = 0;; ++i) {
        if (try_lock()) return std::max<int64_t>(0, freigabe_ - jetzt);
        verschnaufen();
        if ((i & 63) == 63 && jetztNs() > bis) break;
    }
    pthread_mutex_lock(&mutex_);
    anzahl_.fetch_add(1, std::memory_order_relaxed);
    seit_ = jetztNs();
    return std::max<int64_t>(0, freigabe_ - jetzt);
}

void Maschinenschloss::unlock() noexcept {
    const int64_t t = jetztNs();
    const int64_t d = t - seit_;
    if (d > laengste_.load(std::memory_order_relaxed)) laengste_.store(d, std::memory_order_relaxed);
    freigabe_ = t;
    pthread_mutex_unlock(&mutex_);
}

bool Maschinenschloss::try_lock() noexcept {
    if (pthread_mutex_trylock(&mutex_) != 0) return false;
    anzahl_.fetch_add(1, std::memory_order_relaxed);
    seit_ = jetztNs();
    return true;
}

int64_t Maschinenschloss::grenzeNs() const noexcept {
    return std::clamp<int64_t>(16 * renderAbstand_.load(std::memory_order_relaxed), kGrenzeMinNs, kGrenzeMaxNs);
}

bool Maschinenschloss::Blocktakt::verspaetet(int64_t anfang) noexcept {
    const int64_t abstand = anfang - zuletzt_;
    zuletzt_ = anfang;
    if (abstand < 0 || abstand > 1'000'000'000) {  // the first block, or after a long pause
        soll_ = anfang;
        return false;
    }
    periode_ = periode_ == 0 ? abstand : periode_ + (abstand - periode_) / 32;
    soll_ += periode_;
    if (anfang < soll_ || anfang - soll_ > 4 * periode_) soll_ = anfang;
    return anfang - soll_ > periode_ / 2;
}

void Maschinenschloss::auftraegeAusfuehren() noexcept {
    const int64_t anfang = jetztNs();
    const int64_t vorher = renderZuletzt_.load(std::memory_order_relaxed);
    const pthread_t ich = pthread_self();
    if (!pthread_equal(ich, renderFaden_.load(std::memory_order_relaxed)))
        renderFaden_.store(ich, std::memory_order_relaxed);
    renderZuletzt_.store(anfang, std::memory_order_release);
    if (anfang - vorher < 1'000'000'000) renderAbstand_.store(anfang - vorher, std::memory_order_relaxed);
    // A late block needs all its time for its own samples; the work waits
    // for a block in time, but not for long.
    if (takt_.verspaetet(anfang) && ausgelassen_ < kHoechstensAuslassen) {
        ausgelassen_ += 1;
        return;
    }
    ausgelassen_ = 0;
    // One look at every slot, no waiting for more: a caller with several
    // pieces hands over the next one for the next block (or does its
    // pieces in one region, `imRenderFaden`).
    for (Auftrag& a : auftraege_) {
        if (jetztNs() - anfang > kBedienzeitNs) return;
        int erwartet = bereit;
        if (a.stand.load(std::memory_order_acquire) != bereit ||
            !a.stand.compare_exchange_strong(erwartet, laeuft, std::memory_order_acq_rel))
            continue;
        a.lauf(a.kontext);
        a.stand.store(fertig, std::memory_order_release);
    }
}

bool Maschinenschloss::imRenderFaden() const noexcept {
    return pthread_equal(pthread_self(), renderFaden_.load(std::memory_order_relaxed)) != 0;
}

bool Maschinenschloss::uebergabe() const noexcept {
    const int64_t zuletzt = renderZuletzt_.load(std::memory_order_acquire);
    return static_cast<Vorgabe>(vorgabe_.load(std::memory_order_acquire)) == Vorgabe::system &&
           jetztNs() - zuletzt <= grenzeNs() && !imRenderFaden();
}

void Maschinenschloss::ausfuehren(Lauf lauf, void* kontext) noexcept {
    const auto direkt = [&] {
        lock();
        lauf(kontext);
        unlock();
    };
    if (!uebergabe()) {
        direkt();
        return;
    }
    Auftrag* a = nullptr;
    for (Auftrag& k : auftraege_) {
        int erwartet = leer;
        if (k.stand.compare_exchange_strong(erwartet, belegt, std::memory_order_acquire)) {
            a = &k;
            break;
        }
    }
    if (a == nullptr) {  // more callers at once than slots
        direkt();
        return;
    }
    a->lauf = lauf;
    a->kontext = kontext;
    a->stand.store(bereit, std::memory_order_release);
    // Watched closely for a moment (the render thread may be at its block
    // start right now), then asleep until the next block should have run
    // its share of handed-over work: a caller that spun, yielded or woke
    // every few microseconds until then would take processor time from the
    // render thread, above all when both share a scheduling group.
    for (int versuch = 0;; ++versuch) {
        const int stand = a->stand.load(std::memory_order_acquire);
        if (stand == fertig) break;
        const int64_t jetzt = jetztNs();
        int64_t zuletzt = renderZuletzt_.load(std::memory_order_relaxed);
        if (jetzt - zuletzt > grenzeNs()) {
            int erwartet = bereit;
            if (a->stand.compare_exchange_strong(erwartet, belegt, std::memory_order_acq_rel)) {
                // No block came: until one does, the next callers take the
                // lock at once instead of waiting here too.
                renderZuletzt_.compare_exchange_strong(zuletzt, INT64_MIN / 2, std::memory_order_relaxed);
                rueckfaelle_.fetch_add(1, std::memory_order_relaxed);
                direkt();
                break;
            }
        }
        if (versuch < 32) {
            for (int i = 0; i < 8; ++i) verschnaufen();
            continue;
        }
        int64_t schlaf = 50'000;
        const int64_t abstand = renderAbstand_.load(std::memory_order_relaxed);
        if (stand == bereit && abstand > 0) {
            // The next block start after now, and its share of work.
            int64_t ziel = zuletzt + abstand;
            if (ziel < jetzt) ziel += ((jetzt - ziel) / abstand + 1) * abstand;
            schlaf = std::clamp<int64_t>(ziel + kBedienzeitNs - jetzt, 50'000, 2'000'000);
        }
        const timespec nap{0, static_cast<long>(schlaf)};
        nanosleep(&nap, nullptr);
    }
    a->stand.store(leer, std::memory_order_release);
}

bool seitenBelegen(std::span<const float> bereich) noexcept {
#ifdef MADV_POPULATE_WRITE
    if (bereich.empty()) return true;
    const long seite = sysconf(_SC_PAGESIZE);
    if (seite <= 0) return false;
    const auto s = static_cast<uintptr_t>(seite);
    const auto anfang = reinterpret_cast<uintptr_t>(bereich.data()) & ~(s - 1);
    const auto ende = reinterpret_cast<uintptr_t>(bereich.data() + bereich.size());
    return madvise(reinterpret_cast<void*>(anfang), ende - anfang, MADV_POPULATE_WRITE) == 0;
#else
    (void)bereich;
    return false;
#endif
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
