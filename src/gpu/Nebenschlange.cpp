/*
 * Runs queued GPU jobs in order on one thread that has its own GL context. einreihen appends a job
 * with a fence; laufen takes it, waits for that fence, runs the job without holding the lock and
 * then counts it as done. sperre_ guards the queue, flags and counters, while neu_ signals
 * startup, new jobs and the end, and erledigt_ wakes callers of abwarten.
 */
#include "Nebenschlange.h"

#include <epoxy/gl.h>
#include <pthread.h>

#include <cstdio>
#include <exception>

#include "GPU.h"

Nebenschlange::Nebenschlange(const GPU& gpu) {
    faden_ = std::thread([this, &gpu] { laufen(gpu); });
    std::unique_lock<std::mutex> l(sperre_);
    // Once this returns, bereit_ is settled, so einreihen can refuse jobs when no second context
    // was made.
    neu_.wait(l, [&] { return gestartet_; });
}

Nebenschlange::~Nebenschlange() {
    beenden();
    if (faden_.joinable()) faden_.join();
}

void Nebenschlange::beenden() {
    {
        std::lock_guard<std::mutex> l(sperre_);
        ende_ = true;
    }
    neu_.notify_all();
    erledigt_.notify_all();
}

bool Nebenschlange::einreihen(Arbeit arbeit) {
    {
        std::lock_guard<std::mutex> l(sperre_);
        if (!bereit_ || ende_) return false;
    }
    // What this context issued so far (new buffers, their contents) comes first.
    GLsync zaun = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without the flush the fence might never reach the GPU, and the worker waits for it without a
    // timeout.
    glFlush();
    {
        std::lock_guard<std::mutex> l(sperre_);
        auftraege_.push_back({std::move(arbeit), zaun});
        ++eingereiht_;
    }
    neu_.notify_all();
    return true;
}

void Nebenschlange::abwarten() {
    std::unique_lock<std::mutex> l(sperre_);
    // With 5 queued and 3 done this waits for the count 5; a sixth job added meanwhile does not
    // extend it.
    const uint64_t ziel = eingereiht_;
    erledigt_.wait(l, [&] { return abgearbeitet_ >= ziel || ende_; });
}

int64_t Nebenschlange::offen() const {
    std::lock_guard<std::mutex> l(sperre_);
    return static_cast<int64_t>(eingereiht_ - abgearbeitet_);
}

void Nebenschlange::laufen(const GPU& teilen) {
    pthread_setname_np(pthread_self(), "vindora.gpu2");
    std::unique_ptr<GPU> gpu;
    try {
        gpu.reset(new GPU(teilen, GPU::Geteilt{}));
    } catch (const std::exception& f) {
        std::fprintf(stderr, "Vindora: keine zweite GPU-Schlange: %s\n", f.what());
    }
    std::unique_lock<std::mutex> l(sperre_);
    bereit_ = gpu != nullptr;
    gestartet_ = true;
    neu_.notify_all();
    if (!gpu) return;
    for (;;) {
        neu_.wait(l, [&] { return ende_ || !auftraege_.empty(); });
        if (ende_) break;
        Auftrag a = std::move(auftraege_.front());
        auftraege_.pop_front();
        l.unlock();
        if (a.zaun) {
            GLsync z = static_cast<GLsync>(a.zaun);
            glClientWaitSync(z, 0, GL_TIMEOUT_IGNORED);
            glDeleteSync(z);
        }
        Befehlspuffer cb;
        a.arbeit(*gpu, cb);
        cb.abschliessen();
        a = Auftrag{};  // what the job held goes here, in this context
        l.lock();
        ++abgearbeitet_;
        erledigt_.notify_all();
    }
    // Jobs still queued at the end are dropped without running, so their fences are deleted here.
    for (Auftrag& a : auftraege_)
        if (a.zaun) glDeleteSync(static_cast<GLsync>(a.zaun));
    auftraege_.clear();
    erledigt_.notify_all();
    l.unlock();
    gpu.reset();
}
