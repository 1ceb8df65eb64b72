/*
 * Passes closures to one worker thread through a deque; a single mutex guards the deque, the
 * counters and the end flag. Waiting compares two running counts, items queued and items finished,
 * so no item needs a handle of its own.
 */
#include "Warteschlange.h"

#include <pthread.h>

#include <cstdio>

Warteschlange::Warteschlange(std::string name) : name_(std::move(name)) {
    faden_ = std::thread([this] { laufe(); });
}

Warteschlange::~Warteschlange() {
    {
        std::lock_guard<std::mutex> l(sperre_);
        ende_ = true;
    }
    neu_.notify_one();
    if (faden_.joinable()) faden_.join();
}

void Warteschlange::asynchron(std::function<void()> arbeit) {
    {
        std::lock_guard<std::mutex> l(sperre_);
        arbeiten_.push_back(std::move(arbeit));
        ++eingereiht_;
    }
    neu_.notify_one();
}

void Warteschlange::abwarten() {
    std::unique_lock<std::mutex> l(sperre_);
    // Fixed at entry, so items queued later don't prolong the wait: with 3 queued and 1 finished
    // it ends at 3.
    const auto ziel = eingereiht_;
    erledigt_.wait(l, [&] { return fertig_ >= ziel; });
}

void Warteschlange::laufe() {
    // The kernel keeps at most 15 characters of a thread name.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    std::unique_lock<std::mutex> l(sperre_);
    for (;;) {
        neu_.wait(l, [&] { return ende_ || !arbeiten_.empty(); });
        if (arbeiten_.empty()) return;  // only when ende_ is set
        auto arbeit = std::move(arbeiten_.front());
        arbeiten_.pop_front();
        // Unlocked while the item runs, so it can queue further work itself.
        l.unlock();
        try {
            arbeit();
        } catch (...) {
            std::fputs("Vindora: Ausnahme in einer Warteschlange verworfen\n", stderr);
        }
        l.lock();
        // Also reached after an exception; otherwise `abwarten` would wait forever.
        ++fertig_;
        erledigt_.notify_all();
    }
}
