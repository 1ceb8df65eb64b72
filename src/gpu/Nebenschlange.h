#pragma once
// The device's second queue: GPU work that runs beside the frames instead
// of inside one (a simulation computed ahead while the frames go on). A
// thread of its own holds a context that shares the objects of the effect
// context, with its own uniform buffer, samplers and binding state. Jobs
// run in the order they were handed in; each waits first for a fence of the
// context that handed it in (so everything issued there before is visible),
// then issues its commands, waits for them and runs its command buffer's
// completion handlers, all on the queue's thread.
//
// Threads: `einreihen` from the effect context's thread; jobs and their
// handlers on the queue's thread, whose context is current there (objects a
// job lets go are deleted in it). A job must not touch what the effect
// thread changes meanwhile; results go back under a lock, as handlers do.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Befehlspuffer.h"

class GPU;

class Nebenschlange {
public:
    // The queue's own GPU object and the job's command buffer.
    using Arbeit = std::function<void(GPU&, Befehlspuffer&)>;

    // Starts the thread and makes its context (waits for that, not for more).
    explicit Nebenschlange(const GPU& gpu);
    // The running job finishes; queued jobs are dropped on the queue's thread.
    ~Nebenschlange();
    Nebenschlange(const Nebenschlange&) = delete;
    Nebenschlange& operator=(const Nebenschlange&) = delete;

    // False when the driver gave no second context.
    explicit operator bool() const { return bereit_; }

    // Queues a job behind a fence of the calling thread's current context.
    // False (nothing queued) without a context or once it is ending.
    bool einreihen(Arbeit arbeit);
    // Stops at once without waiting: the running job finishes, waiting ones
    // are dropped (their handlers never run). The destructor waits.
    void beenden();
    // Blocks until every job handed in so far has run (tests).
    void abwarten();
    // Jobs waiting or running.
    int64_t offen() const;

private:
    struct Auftrag {
        Arbeit arbeit;
        void* zaun = nullptr;  // GLsync of the context that handed it in
    };
    void laufen(const GPU& gpu);

    mutable std::mutex sperre_;
    std::condition_variable neu_;
    std::condition_variable erledigt_;
    std::deque<Auftrag> auftraege_;
    uint64_t eingereiht_ = 0;
    uint64_t abgearbeitet_ = 0;
    bool gestartet_ = false;
    bool bereit_ = false;
    bool ende_ = false;
    std::thread faden_;
};
