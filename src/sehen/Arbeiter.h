#pragma once
// Where detection jobs run. The face detection owns one serial worker thread
// for the whole process; tests and tools hand in their own `Arbeiter` so that
// jobs run when they say.
//
// `einreihen` may be called from any thread and returns without waiting; it
// allocates and takes a lock, so never from the audio render thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class Arbeiter {
public:
    virtual ~Arbeiter() = default;
    virtual void einreihen(std::function<void()> arbeit) = 0;
};

// One thread that runs the jobs one after another in the order handed in.
// Jobs must not throw (an escaping exception is dropped).
class Arbeitsfaden final : public Arbeiter {
public:
    explicit Arbeitsfaden(std::string name);
    // Drops the jobs not yet started and waits for the running one.
    ~Arbeitsfaden() override;

    void einreihen(std::function<void()> arbeit) override;
    // Blocks until every job handed in before the call has run; not from a job.
    void abwarten();

private:
    void laufen();

    std::mutex sperre_;
    std::condition_variable signal_;
    std::deque<std::function<void()>> offen_;
    std::uint64_t eingereiht_ = 0;
    std::uint64_t erledigt_ = 0;
    bool ende_ = false;
    std::string name_;
    std::thread faden_;
};

// Runs each job at once on the calling thread: a detection job is finished
// when `einreihen` returns, so a tracker takes its result on the next frame.
class SofortArbeiter final : public Arbeiter {
public:
    void einreihen(std::function<void()> arbeit) override { arbeit(); }
};
