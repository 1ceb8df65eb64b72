// The engine lock: only the audio threads ever wait inside the mutex, so a
// released lock goes to them and never to another thread that may not be
// running when it gets it.

#include <gtest/gtest.h>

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
