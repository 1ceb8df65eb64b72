#pragma once
// Two small tools of the real-time paths: the engine lock and the guard that
// keeps denormal numbers off the audio threads.

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

// The engine lock: a plain (non-recursive) pthread mutex with priority
// inheritance, usable with std::lock_guard and std::unique_lock. A thread
// holding it must not take it again.
//
// Only the audio threads (render and input) ever sleep inside the mutex. A
// contended mutex is handed to the thread sleeping on it, whether or not
// that thread runs: were the main thread the sleeper, on a busy machine the
// render thread would then wait for it to be scheduled again before the
// main thread could even start its few microseconds of work. Every other
// thread therefore tries, yields and naps until it finds the lock free, and
// holds it only while it runs. While audio runs, a thread that has run long
// without a break first yields, so that its region starts early in a time
// slice and is not cut off inside. Priority inheritance then helps wherever
// the audio threads have a real-time priority: a holder the scheduler put
// aside all the same runs on at once.
//
// Host regions go to the render thread (`ausfuehren`) while its blocks come,
// whatever its priority: it runs them at its block start under the lock it
// takes anyway, so no other thread holds the lock when a block starts and a
// caller the scheduler puts aside keeps nobody waiting. Priority
// inheritance alone would help only a render thread at real-time priority,
// which a server started without it, or a busy desktop, does not give; at
// normal priority a holder put aside inside its microseconds would keep the
// render thread waiting for someone else's whole time slice.
class Maschinenschloss {
public:
    Maschinenschloss();
    ~Maschinenschloss();
    Maschinenschloss(const Maschinenschloss&) = delete;
    Maschinenschloss& operator=(const Maschinenschloss&) = delete;

    // Any thread but the audio threads. Tries for up to `kVersuchNs`,
    // yielding now and then, then naps between tries; never sleeps inside
    // the mutex. Allocates nothing.
    void lock() noexcept;
    // The render and the input thread only. Tries for up to
    // `kEchtzeitVersuchNs` (longer than any locked region lasts while its
    // holder runs) without a system call, then sleeps on the mutex, which
    // wakes it holding the lock. Allocates nothing, never yields or naps.
    // Returns how long of its wait another thread held the lock (until the
    // last release before it got it); the rest of a longer wait the caller
    // itself was not running.
    int64_t lockEchtzeit() noexcept;
    void unlock() noexcept;
    bool try_lock() noexcept;

    // Any thread but the audio threads: runs `lauf(kontext)` holding the
    // lock. While render blocks come (`uebergabe`), the caller hands it to
    // the render thread, which runs it at the start of its next block under
    // the lock it takes anyway (`auftraegeAusfuehren`), and waits; so no
    // thread the render thread might wait for ever holds the lock, and a
    // caller put aside by the scheduler keeps nobody waiting. When no block
    // comes within `grenzeNs()` (stream stopped, between streams), the
    // caller withdraws the handed-over work and takes the lock itself. With
    // no stream, and on the render thread itself, the caller takes the lock
    // at once (`lock`). `lauf` must keep the rules of the render thread: no
    // allocation, no I/O, no logging, no other lock, no exception.
    using Lauf = void (*)(void*) noexcept;
    void ausfuehren(Lauf lauf, void* kontext) noexcept;
    // The render thread only, holding the lock, at the start of a block:
    // notes the block's start and its thread, and runs the work handed
    // over so far, starting no region later than
    // `kBedienzeitNs` into the block. A block that started late (`Blocktakt`)
    // runs none, for at most `kHoechstensAuslassen` blocks in a row: its
    // time belongs to its own samples. Allocates nothing and waits for
    // nothing: it reads a few slots and runs short regions.
    void auftraegeAusfuehren() noexcept;
    // The render stream stopped: no block is coming to run handed-over work.
    void renderSteht() noexcept { renderZuletzt_.store(INT64_MIN / 2, std::memory_order_relaxed); }
    // How long a caller waits for a render block before it takes the lock
    // itself: sixteen block periods, at least 100 ms, at most 250 ms (a
    // render thread late on a busy machine is still coming, and a caller
    // that took the lock then could keep it waiting once more).
    int64_t grenzeNs() const noexcept;
    static constexpr int64_t kGrenzeMinNs = 100'000'000;
    static constexpr int64_t kGrenzeMaxNs = 250'000'000;
    // How far into a block the render thread still starts handed-over
    // work; with regions of at most `kStueckzeitNs` (a few microseconds, or
    // the pieces of a chunked edit) it is done within 0.25 ms. What is left
    // runs at the next block.
    static constexpr int64_t kBedienzeitNs = 150'000;
    // Two: on a busy machine most blocks come late, and with more a window
    // scratching at 60 steps a second waited up to nine blocks per step.
    static constexpr int kHoechstensAuslassen = 2;
    // A region that works through several pieces (a loop copied in pieces)
    // stops after this long when it runs on the render thread, so one
    // hand-over does many pieces and the block keeps its time.
    static constexpr int64_t kStueckzeitNs = 100'000;
    // True on the thread that runs the render blocks (handed-over regions).
    bool imRenderFaden() const noexcept;
    // True when render blocks come (the last within `grenzeNs()`) and the
    // caller is not the render thread: work left for the next block start
    // will be done there. Any thread; real-time safe (two atomic reads and
    // a clock read).
    bool uebergabe() const noexcept;
    // Tests and benchmarks: `selbst` has every caller take the lock itself
    // even while blocks come (the way taken without a stream); `system`
    // (the default) hands regions over as above. Takes effect at once.
    enum class Vorgabe : int { system, selbst };
    void vorgeben(Vorgabe v) noexcept { vorgabe_.store(static_cast<int>(v), std::memory_order_release); }
    // How often a caller gave up waiting for a block (for diagnostics).
    int64_t rueckfaelle() const noexcept { return rueckfaelle_.load(std::memory_order_relaxed); }

    static constexpr int64_t kEchtzeitVersuchNs = 200'000;
    static constexpr int64_t kVersuchNs = 400'000;
    // Audio counts as running this long after an audio thread last came.
    static constexpr int64_t kAudioAktivNs = 100'000'000;

    // How often the lock was taken so far (for tests and diagnostics).
    int64_t anzahl() const noexcept { return anzahl_.load(std::memory_order_relaxed); }
    // The longest time anyone held the lock, in nanoseconds; `zuruecksetzen`
    // starts the next measurement.
    int64_t laengsteHaltung(bool zuruecksetzen) noexcept {
        return zuruecksetzen ? laengste_.exchange(0, std::memory_order_relaxed) : laengste_.load(std::memory_order_relaxed);
    }

    // The render thread's pace, fed at each block start: the usual
    // distance between blocks (a slow average) and when the current block
    // was due, had none come late. Real-time safe; one thread only.
    class Blocktakt {
    public:
        // A block starts at `anfangNs`: true when that is more than half a
        // period after it was due. A block that comes early, or more than
        // four periods late (a device that skipped ahead after an underrun),
        // starts the timeline afresh.
        bool verspaetet(int64_t anfangNs) noexcept;
        int64_t periode() const noexcept { return periode_; }

    private:
        int64_t zuletzt_ = INT64_MIN / 2;
        int64_t periode_ = 0;
        int64_t soll_ = 0;
    };

private:
    // One piece of handed-over work: leer -> belegt (the caller fills it) ->
    // bereit -> laeuft (the render thread runs it) -> fertig -> leer (the
    // caller took the result). A caller that gives up takes bereit back to
    // belegt itself, so a piece runs exactly once.
    enum Stand : int { leer, belegt, bereit, laeuft, fertig };
    struct Auftrag {
        std::atomic<int> stand{leer};
        Lauf lauf = nullptr;
        void* kontext = nullptr;
    };
    static constexpr int kAuftraege = 16;
    std::array<Auftrag, kAuftraege> auftraege_;
    std::atomic<pthread_t> renderFaden_{};
    std::atomic<int64_t> renderZuletzt_{INT64_MIN / 2};  // when the last render block started
    std::atomic<int64_t> renderAbstand_{0};              // between the last two blocks
    std::atomic<int64_t> rueckfaelle_{0};
    Blocktakt takt_;       // the render thread's alone
    int ausgelassen_ = 0;  // blocks in a row that ran no handed-over work; the render thread's alone
    std::atomic<int> vorgabe_{static_cast<int>(Vorgabe::system)};

    pthread_mutex_t mutex_;
    std::atomic<int64_t> anzahl_{0};
    std::atomic<int64_t> laengste_{0};
    int64_t seit_ = 0;  // when the holder took it; guarded by the lock itself
    int64_t freigabe_ = 0;  // when it was last released; guarded by the lock itself
    std::atomic<int64_t> audioZuletzt_{INT64_MIN / 2};  // when an audio thread last came
};

// The lock held by an audio thread for one scope (`lockEchtzeit`).
class Echtzeitgriff {
public:
    explicit Echtzeitgriff(Maschinenschloss& s) noexcept : schloss_(s) { schloss_.lockEchtzeit(); }
    ~Echtzeitgriff() { schloss_.unlock(); }
    Echtzeitgriff(const Echtzeitgriff&) = delete;
    Echtzeitgriff& operator=(const Echtzeitgriff&) = delete;

private:
    Maschinenschloss& schloss_;
};

// Makes every page of `bereich` present and writable at once, keeping its
// values, so no locked region later waits for the kernel to fill one (on a
// virtual machine a first touch can cost tens of microseconds per page).
// False where the kernel cannot (before Linux 5.14): the caller then touches
// the pages itself. Only for storage no other thread uses yet.
bool seitenBelegen(std::span<const float> bereich) noexcept;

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
