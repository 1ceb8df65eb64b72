#pragma once
// The effect worker of the video turntable: renders the chosen GPU effect
// over the picture in the turntable's label without ever making a redraw
// wait. It owns the effects object (`Videoeffekte`, with the GL context)
// and one worker thread that builds it and renders on it.
//
// Threads: the main thread calls `vorbereiten` and `bild`; the worker thread
// runs the jobs in the order they were handed in, so every render job asked
// for after `vorbereiten` runs after the effects object was built. The
// effects object is made, used and destroyed on the worker thread only.
// `sperre_` guards the finished picture, its effect name, the busy flag, the
// start error and the counters; the main thread holds it for a comparison
// and a few assignments, never while anything renders. At most one render
// job is queued or running: requests while it is busy are dropped, so the
// queue never backs up and the label lags by at most one render.

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Videoeffekte.h"

class Videobildgeber {
public:
    // Makes the effects object on the worker thread; throws GPUFehler (or
    // any exception) when it cannot.
    using Fabrik = std::function<std::unique_ptr<Videoeffekte>()>;
    // Runs a function on the main thread.
    using Hauptfaden = std::function<void(std::function<void()>)>;
    using Liste = std::vector<Videoeffekte::Eintrag>;

    // All effects of the library; completions go through the Qt event loop
    // of the application object (directly on the worker without one); the
    // first picture has the face models loaded in the background.
    Videobildgeber();
    // `vorlauf` runs once, on the main thread, with the first picture `bild`
    // is given (effect or not): it starts background loading and returns at once.
    explicit Videobildgeber(Fabrik fabrik, Hauptfaden hauptfaden = {}, std::function<void()> vorlauf = {});
    // Lets the running job finish (a compilation stops early and hands out
    // no list), drops queued ones and destroys the effects object on the
    // worker thread.
    ~Videobildgeber();
    Videobildgeber(const Videobildgeber&) = delete;
    Videobildgeber& operator=(const Videobildgeber&) = delete;

    // Main thread. Queues the building of the effects object (once; a
    // failure is retried at the next call) and hands the visible effects,
    // or an empty list after a failure, to `fertig` on the main thread.
    void vorbereiten(std::function<void(Liste)> fertig);

    // Main thread, every redraw with a picture. Without an effect or with
    // `staerke` at or below 0.001 it returns `bild` and queues nothing.
    // Otherwise it returns the last finished picture when it came from
    // `effekt`, else `bild`, and queues a render of `bild` unless one is
    // queued or running. `ton`: level, bass, mid, high; `details`: the recent
    // samples for the render (the oscilloscope's trace).
    QImage bild(const QImage& bild, const std::optional<std::string>& effekt, float staerke, double zeit, Vier ton,
                TonDetails details = {});

    // The description of the error that kept the effects object from being
    // built; nothing before a failure and after a success.
    std::optional<std::string> startFehler() const;
    // A render job is queued or running.
    bool beschaeftigt() const;

    // Blocks until every job handed in so far has run (tests, self-test,
    // benchmark). Not from the worker thread.
    void abwarten();

    struct Zaehler {
        int64_t auftraege = 0;       // render jobs queued
        int64_t verworfen = 0;       // requests dropped while busy
        int64_t ergebnisse = 0;      // pictures finished
        double effektSekunden = 0;   // time spent inside the effects' anwenden
        double auftragSekunden = 0;  // time of the render jobs from start to end
        double laengsterAuftrag = 0; // seconds of the longest render job
    };
    Zaehler zaehler() const;
    // The longest render job since the last call (benchmark): its seconds,
    // the worker thread's CPU seconds in it and the whole process's (the
    // worker, llvmpipe's threads, background jobs), and the frame time it
    // rendered. On a busy machine the gap between the wall time and the
    // process's CPU time is time spent waiting for a core.
    struct Laengster {
        double sekunden = 0;
        double cpuSekunden = 0;
        double prozessCpuSekunden = 0;
        double zeit = 0;
    };
    Laengster laengstenNehmen();

private:
    struct Auftrag {
        QImage bild;
        std::string effekt;
        float staerke;
        double zeit;
        Vier ton;
        TonDetails details;
    };

    void einreihen(std::function<void()> arbeit);
    void laufen();
    void bauen();  // worker thread
    void rendern(const Auftrag& a);  // worker thread

    Fabrik fabrik_;
    Hauptfaden hauptfaden_;
    std::function<void()> vorlauf_;  // main thread; emptied once run
    std::unique_ptr<Videoeffekte> effekte_;  // worker thread only

    mutable std::mutex sperre_;
    QImage fertig_;
    std::optional<std::string> fertigEffekt_;
    bool beschaeftigt_ = false;
    std::optional<std::string> startFehler_;
    Zaehler zaehler_;
    Laengster laengsterSeit_;

    // The worker's jobs, in order.
    std::mutex schlange_;
    std::condition_variable neu_;
    std::condition_variable erledigt_;
    std::deque<std::function<void()>> arbeiten_;
    uint64_t eingereiht_ = 0;
    uint64_t abgearbeitet_ = 0;
    bool ende_ = false;
    // Set by the destructor: a compilation in progress stops taking kernels,
    // so quitting during a cold start does not wait for all of them.
    std::atomic<bool> abbruch_{false};
    std::thread faden_;
};
