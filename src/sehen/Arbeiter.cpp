/*
 * A single thread takes closures from a queue under one mutex, while two counters let callers wait
 * for the work queued so far.
 */
#include "Arbeiter.h"

#include <pthread.h>

Arbeitsfaden::Arbeitsfaden(std::string name) : name_(std::move(name)) {
    // Started in the body, once the members `laufen` reads exist.
    faden_ = std::thread([this] { laufen(); });
}

Arbeitsfaden::~Arbeitsfaden() {
    {
        std::lock_guard<std::mutex> g(sperre_);
        ende_ = true;
        erledigt_ += offen_.size();
        offen_.clear();
    }
    signal_.notify_all();
    faden_.join();
}

void Arbeitsfaden::einreihen(std::function<void()> arbeit) {
    {
        std::lock_guard<std::mutex> g(sperre_);
        offen_.push_back(std::move(arbeit));
        ++eingereiht_;
    }
    signal_.notify_all();
}

void Arbeitsfaden::abwarten() {
    std::unique_lock<std::mutex> g(sperre_);
    const std::uint64_t ziel = eingereiht_;
    // Counting up to `ziel` ignores jobs queued later, so a steady supply cannot prolong the wait.
    signal_.wait(g, [&] { return erledigt_ >= ziel || ende_; });
}

void Arbeitsfaden::laufen() {
    // Linux allows 15 characters for a thread name.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    std::unique_lock<std::mutex> g(sperre_);
    for (;;) {
        signal_.wait(g, [&] { return ende_ || !offen_.empty(); });
        if (ende_) return;
        std::function<void()> arbeit = std::move(offen_.front());
        offen_.pop_front();
        g.unlock();
        try {
            arbeit();
        } catch (...) {
        }
        // Destroys the job's captures without the lock and before it counts as done.
        arbeit = nullptr;
        g.lock();
        ++erledigt_;
        // Waiters and worker share one condition variable, so all are woken.
        signal_.notify_all();
    }
}
