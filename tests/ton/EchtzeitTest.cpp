// The engine lock: only the audio threads ever wait inside the mutex, so a
// released lock goes to them and never to another thread that may not be
// running when it gets it; while render blocks come, other threads hand
// their regions to the render thread instead of taking the lock.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Echtzeit.h"

// The main thread waits first, the render thread later: the holder's
// release still goes to the render thread, which sleeps on the mutex, while
// the main thread only tries and naps.
TEST(Maschinenschloss, FreigabeGehtAnDenRenderfaden) {
    Maschinenschloss schloss;
    std::mutex folgeSperre;
    std::vector<char> folge;
    schloss.lock();

    std::thread haupt([&] {
        std::lock_guard g(schloss);
        std::lock_guard f(folgeSperre);
        folge.push_back('h');
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread render([&] {
        schloss.lockEchtzeit();
        {
            std::lock_guard f(folgeSperre);
            folge.push_back('r');
        }
        schloss.unlock();
    });
    // Long past the render thread's trying: it sleeps on the mutex now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    schloss.unlock();
    haupt.join();
    render.join();
    EXPECT_EQ(folge, (std::vector<char>{'r', 'h'}));
}

// Both ways of taking the lock exclude each other and every other thread.
TEST(Maschinenschloss, SchliesstAus) {
    Maschinenschloss schloss;
    int64_t zaehler = 0;
    std::atomic<bool> drin{false};
    std::atomic<int> ueberschneidungen{0};
    auto arbeit = [&](bool rendern) {
        for (int k = 0; k < 5000; ++k) {
            if (rendern) schloss.lockEchtzeit();
            else schloss.lock();
            if (drin.exchange(true)) ueberschneidungen.fetch_add(1);
            ++zaehler;
            drin.store(false);
            schloss.unlock();
        }
    };
    std::thread a(arbeit, true), b(arbeit, false), c(arbeit, false);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(zaehler, 15000);
    EXPECT_EQ(ueberschneidungen.load(), 0);
    EXPECT_EQ(schloss.anzahl(), 15000);
}

namespace {

// A render thread as a driver runs it: one block per period, taking the lock
// and running the work handed over at the start of each block; with `fifo`
// it first asks for real-time priority (`fifo()` says whether it got it).
class Renderfaden {
public:
    Renderfaden(Maschinenschloss& s, std::chrono::microseconds periode, bool fifo = false)
        : schloss_(s), periode_(periode) {
        faden_ = std::thread([this, fifo] {
            if (fifo) {
                sched_param p{};
                p.sched_priority = sched_get_priority_min(SCHED_FIFO);
                fifo_.store(pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0);
            }
            id_.store(pthread_self());
            std::chrono::steady_clock::time_point vorher;
            bool warPause = false;
            while (!ende_.load()) {
                if (pause_.load()) {
                    warPause = true;
                    steht_.store(true);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                steht_.store(false);
                schloss_.lockEchtzeit();
                const auto jetzt = std::chrono::steady_clock::now();
                if (bloecke_.load() > 0 && !warPause) luecke_.store(std::max(luecke_.load(), jetzt - vorher));
                vorher = jetzt;
                warPause = false;
                schloss_.auftraegeAusfuehren();
                bloecke_.fetch_add(1);
                schloss_.unlock();
                std::this_thread::sleep_for(periode_);
            }
        });
        while (bloecke_.load() < 3) std::this_thread::yield();
    }
    ~Renderfaden() {
        ende_.store(true);
        faden_.join();
    }
    pthread_t id() const { return id_.load(); }
    bool fifo() const { return fifo_.load(); }
    // Whether the thread once went so long without a block (a busy machine
    // not running it) that a caller may have taken the lock itself.
    bool stockte() const { return luecke_.load() >= std::chrono::milliseconds(90); }
    // Returns once the thread has seen it: no block starts after.
    void pausieren(bool p) {
        pause_.store(p);
        while (p && !steht_.load()) std::this_thread::yield();
    }

private:
    Maschinenschloss& schloss_;
    std::chrono::microseconds periode_;
    std::atomic<bool> ende_{false};
    std::atomic<bool> pause_{false};
    std::atomic<bool> steht_{false};
    std::atomic<bool> fifo_{false};
    std::atomic<int64_t> bloecke_{0};
    std::atomic<std::chrono::steady_clock::duration> luecke_{};
    std::atomic<pthread_t> id_{};
    std::thread faden_;
};

struct Lauf {
    pthread_t wo{};
    int mal = 0;
};

void merken(void* k) noexcept {
    auto& l = *static_cast<Lauf*>(k);
    l.wo = pthread_self();
    l.mal += 1;
}

// One piece of work through `ausfuehren`: true when it ran once, on `faden`.
bool laeuftEinmalAuf(Maschinenschloss& s, pthread_t faden) {
    Lauf l;
    s.ausfuehren(merken, &l);
    return l.mal == 1 && pthread_equal(l.wo, faden) != 0;
}

// One piece of work handed over: true when it ran once, on the render
// thread, or on the caller where the render thread went without a block
// long enough for the caller to take the lock itself (a machine so busy
// that it did not run the thread).
bool laeuftImRenderfaden(Maschinenschloss& s, const Renderfaden& r) {
    Lauf l;
    s.ausfuehren(merken, &l);
    return l.mal == 1 && (pthread_equal(l.wo, r.id()) != 0 || r.stockte());
}

}  // namespace

// While blocks come from a render thread, the work runs on it, inside its
// lock.
TEST(Maschinenschloss, ArbeitLaeuftImNaechstenRenderblock) {
    Maschinenschloss schloss;
    schloss.vorgeben(Maschinenschloss::Vorgabe::system);
    const Renderfaden render(schloss, std::chrono::microseconds(500));
    EXPECT_TRUE(schloss.uebergabe() || render.stockte());
    for (int k = 0; k < 20; ++k) EXPECT_TRUE(laeuftImRenderfaden(schloss, render)) << k;
}

// No block comes (the stream stopped, or it was never started): the caller
// runs the work itself, once.
TEST(Maschinenschloss, OhneRenderblockArbeitetDerAufrufer) {
    Maschinenschloss schloss;
    schloss.vorgeben(Maschinenschloss::Vorgabe::system);
    Lauf l;
    schloss.ausfuehren(merken, &l);
    EXPECT_EQ(l.mal, 1);
    EXPECT_TRUE(pthread_equal(l.wo, pthread_self()));

    Renderfaden render(schloss, std::chrono::microseconds(500));
    render.pausieren(true);  // blocks stop coming while the stream still counts as running
    Lauf spaet;
    schloss.ausfuehren(merken, &spaet);
    EXPECT_EQ(spaet.mal, 1);
    EXPECT_TRUE(pthread_equal(spaet.wo, pthread_self()));

    render.pausieren(false);
    schloss.renderSteht();  // a stopped stream: the caller does not wait at all
    Lauf direkt;
    schloss.ausfuehren(merken, &direkt);
    EXPECT_EQ(direkt.mal, 1);
}

// Told to, the caller takes the lock and runs the work itself while the
// blocks come; the moment the default is back the work goes to the render
// thread again.
TEST(Maschinenschloss, VorgegebenSelbstArbeitetDerAufrufer) {
    Maschinenschloss schloss;
    schloss.vorgeben(Maschinenschloss::Vorgabe::selbst);
    const Renderfaden render(schloss, std::chrono::microseconds(500));
    EXPECT_FALSE(schloss.uebergabe());
    const int64_t vorher = schloss.anzahl();
    for (int k = 0; k < 20; ++k) EXPECT_TRUE(laeuftEinmalAuf(schloss, pthread_self())) << k;
    // Twenty regions of their own beside the render blocks' locks.
    EXPECT_GE(schloss.anzahl() - vorher, 20);
    EXPECT_EQ(schloss.rueckfaelle(), 0);

    schloss.vorgeben(Maschinenschloss::Vorgabe::system);
    EXPECT_TRUE(laeuftImRenderfaden(schloss, render));
    schloss.vorgeben(Maschinenschloss::Vorgabe::selbst);
    EXPECT_TRUE(laeuftEinmalAuf(schloss, pthread_self()));
}

// A render thread at normal priority gets the work as well as one at
// real-time priority (where the system grants it): a holder put aside by
// the scheduler would keep a normal one waiting longest.
TEST(Maschinenschloss, JedeRenderPrioritaetBekommtDieArbeit) {
    const int eigene = sched_getscheduler(0);
    if (eigene == SCHED_FIFO || eigene == SCHED_RR) GTEST_SKIP() << "der Test selbst laeuft mit Echtzeit-Prioritaet";
    Maschinenschloss schloss;
    {
        const Renderfaden normal(schloss, std::chrono::microseconds(500));
        EXPECT_TRUE(schloss.uebergabe() || normal.stockte());
        for (int k = 0; k < 10; ++k) EXPECT_TRUE(laeuftImRenderfaden(schloss, normal)) << k;
    }
    schloss.renderSteht();
    const Renderfaden echt(schloss, std::chrono::microseconds(500), true);
    if (!echt.fifo()) GTEST_SKIP() << "keine Echtzeit-Prioritaet erlaubt";
    EXPECT_TRUE(laeuftImRenderfaden(schloss, echt));
}

// More callers than places for handed-over work: every piece still runs
// exactly once, and never beside another region.
TEST(Maschinenschloss, VieleAufruferJedeArbeitGenauEinmal) {
    Maschinenschloss schloss;
    schloss.vorgeben(Maschinenschloss::Vorgabe::system);
    const Renderfaden render(schloss, std::chrono::microseconds(300));
    struct Zaehlung {
        int64_t summe = 0;
        std::atomic<bool> drin{false};
        std::atomic<int> ueberschneidungen{0};
    } z;
    const auto zaehlen = [](void* k) noexcept {
        auto& z = *static_cast<Zaehlung*>(k);
        if (z.drin.exchange(true)) z.ueberschneidungen.fetch_add(1);
        z.summe += 1;
        z.drin.store(false);
    };
    std::vector<std::thread> aufrufer;
    for (int t = 0; t < 24; ++t)
        aufrufer.emplace_back([&] {
            for (int k = 0; k < 40; ++k) schloss.ausfuehren(zaehlen, &z);
        });
    for (auto& t : aufrufer) t.join();
    EXPECT_EQ(z.summe, 24 * 40);
    EXPECT_EQ(z.ueberschneidungen.load(), 0);
}

// The render thread's pace: blocks on time are never late; a block more than
// half a period after it was due is, and the next one on time is not again;
// one far behind (a device that skipped ahead) starts the timeline afresh.
TEST(Maschinenschloss, BlocktaktErkenntVerspaetung) {
    constexpr int64_t p = 2'666'667;  // 128 frames at 48 kHz
    Maschinenschloss::Blocktakt takt;
    int64_t t = 5'000'000'000;
    for (int k = 0; k < 100; ++k, t += p) EXPECT_FALSE(takt.verspaetet(t)) << k;
    EXPECT_NEAR(static_cast<double>(takt.periode()), static_cast<double>(p), 1000.0);

    EXPECT_FALSE(takt.verspaetet(t + p / 3));  // a little late is in time
    t += p;
    EXPECT_TRUE(takt.verspaetet(t + 7 * p / 10));
    t += p;
    EXPECT_FALSE(takt.verspaetet(t));  // back on time
    t += p;
    EXPECT_FALSE(takt.verspaetet(t));

    // Ten periods late: the device went on from there.
    t += 10 * p;
    EXPECT_FALSE(takt.verspaetet(t));
    for (int k = 0; k < 10; ++k) {
        t += p;
        EXPECT_FALSE(takt.verspaetet(t)) << k;
    }
    // A block that comes early does not make the next ones late.
    t += p / 2;
    EXPECT_FALSE(takt.verspaetet(t));
    t += p;
    EXPECT_FALSE(takt.verspaetet(t));
}
