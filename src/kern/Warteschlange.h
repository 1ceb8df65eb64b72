#pragma once
// A serial work queue on one worker thread: work items run one after the
// other, in the order they were handed in, never two at once.
//
// Any thread may hand in work; the call returns at once. Work items must not
// throw (an escaping exception is dropped so the queue keeps running). Not for
// the render thread: handing in work allocates and takes a lock.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class Warteschlange {
public:
    // `name` becomes the worker thread's name (shortened to what the system allows).
    explicit Warteschlange(std::string name);
    // Runs every item still queued, then ends the worker thread.
    ~Warteschlange();

    Warteschlange(const Warteschlange&) = delete;
    Warteschlange& operator=(const Warteschlange&) = delete;

    // Queues `arbeit` and returns without waiting for it.
    void asynchron(std::function<void()> arbeit);

    // Blocks until every item handed in before this call has run. Must not be
    // called from a work item of this queue.
    void abwarten();

private:
    void laufe();

    std::mutex sperre_;
    std::condition_variable neu_;
    std::condition_variable erledigt_;
    std::deque<std::function<void()>> arbeiten_;
    unsigned long long eingereiht_ = 0;
    unsigned long long fertig_ = 0;
    bool ende_ = false;
    std::string name_;
    std::thread faden_;
};
