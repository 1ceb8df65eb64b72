#pragma once
// Background jobs of one QObject (the model): each runs in a task of the
// global thread pool and hands a result function back to the object's
// thread. The object's members stay on its own thread; a job works on
// copies and touches nothing shared.
//
// The owner declares its Hintergrund as its last member, so it goes first:
// its destructor stops delivering results and waits for the jobs that are
// still running. No job can then call into a half-destroyed owner, and none
// outlives it. Jobs never wait for the owner's thread, so the wait ends.

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class Hintergrund {
public:
    // Results run on `ziel`'s thread; `ziel` must outlive this object.
    explicit Hintergrund(QObject* ziel);
    // Waits for running jobs; results not yet delivered are dropped.
    ~Hintergrund();
    Hintergrund(const Hintergrund&) = delete;
    Hintergrund& operator=(const Hintergrund&) = delete;

    // The job runs `arbeit` on a pool thread; the function it returns (when
    // not empty) runs afterwards on `ziel`'s thread, unless the owner has
    // gone by then. A job that throws delivers nothing: jobs that must
    // report a failure catch it themselves.
    using Arbeit = std::function<std::function<void()>()>;
    void starten(Arbeit arbeit);

    // Jobs started and not yet finished (diagnostics, tests).
    int64_t laufend() const;

private:
    struct Zustand {
        mutable std::mutex sperre;
        std::condition_variable fertig;
        int64_t laufend = 0;
        bool offen = true;
        QObject* ziel = nullptr;
    };
    std::shared_ptr<Zustand> zustand_;
};
