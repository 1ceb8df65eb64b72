/*
 * Renders effects over pictures on one worker thread, while `bild` returns at once with a finished
 * picture or the one it was given. Both `vorbereiten` and `bild` wrap their work as jobs, which
 * `laufen` takes from the queue one after another. A render without a built effects object yields
 * no picture, so `vorbereiten` has to come first. `schlange_` guards the queue and its counts,
 * `sperre_` the results; the two locks are never held together, and no job runs under `schlange_`.
 */
#include "Videobildgeber.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "Bildwandlung.h"
#include "Effektfamilien.h"

namespace {

using Uhr = std::chrono::steady_clock;

double sekundenSeit(Uhr::time_point t) { return std::chrono::duration<double>(Uhr::now() - t).count(); }

// CPU seconds of the calling thread, or of the whole process.
double videobildgeberCpuSekunden(clockid_t uhr = CLOCK_THREAD_CPUTIME_ID) {
    timespec t{};
    if (clock_gettime(uhr, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// With an application object `f` is only queued and runs later from the event loop; without one it
// runs before this returns, on the calling thread.
void ueberQt(std::function<void()> f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app) QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
    else f();
}

}  // namespace

Videobildgeber::Videobildgeber()
    : Videobildgeber([] { return std::make_unique<Videoeffekte>(alleEffekte()); }, {}, effekteVorladen) {}

// The thread starts in the body, once every member is initialised, because `laufen` uses the queue
// and its lock immediately.
Videobildgeber::Videobildgeber(Fabrik fabrik, Hauptfaden hauptfaden, std::function<void()> vorlauf)
    : fabrik_(std::move(fabrik)), hauptfaden_(hauptfaden ? std::move(hauptfaden) : Hauptfaden(ueberQt)),
      vorlauf_(std::move(vorlauf)) {
    faden_ = std::thread([this] { laufen(); });
}

Videobildgeber::~Videobildgeber() {
    {
        // Setting `ende_` under the lock keeps the worker from missing the wake-up between testing
        // its condition and going to sleep. The lock must be released before the join, since the
        // worker needs it to leave its loop.
        std::lock_guard<std::mutex> l(schlange_);
        ende_ = true;
    }
    abbruch_ = true;
    neu_.notify_all();
    faden_.join();
}

void Videobildgeber::einreihen(std::function<void()> arbeit) {
    {
        std::lock_guard<std::mutex> l(schlange_);
        arbeiten_.push_back(std::move(arbeit));
        ++eingereiht_;
    }
    neu_.notify_all();
}

void Videobildgeber::abwarten() {
    std::unique_lock<std::mutex> l(schlange_);
    // The target is fixed on entry: with 5 jobs queued and 3 done this waits for the count to
    // reach 5, and a sixth job queued meanwhile does not prolong the wait.
    const uint64_t ziel = eingereiht_;
    erledigt_.wait(l, [&] { return abgearbeitet_ >= ziel || ende_; });
}

void Videobildgeber::laufen() {
    pthread_setname_np(pthread_self(), "vindora.effekte");
    std::unique_lock<std::mutex> l(schlange_);
    for (;;) {
        neu_.wait(l, [&] { return ende_ || !arbeiten_.empty(); });
        if (ende_) break;
        // The job is moved out before the lock is released, so other threads can append to the
        // queue while it runs.
        std::function<void()> arbeit = std::move(arbeiten_.front());
        arbeiten_.pop_front();
        l.unlock();
        arbeit();
        l.lock();
        ++abgearbeitet_;
        erledigt_.notify_all();
    }
    // Dropped jobs never reach `abgearbeitet_`, which is why `abwarten` also wakes on `ende_`.
    arbeiten_.clear();
    erledigt_.notify_all();
    l.unlock();
    // GL objects go on the thread whose context they live in.
    effekte_.reset();
}

void Videobildgeber::vorbereiten(std::function<void(Liste)> fertig) {
    einreihen([this, fertig = std::move(fertig)] {
        Liste liste;
        if (!effekte_) bauen();
        if (abbruch_) return;  // quitting: nobody waits for the list
        if (effekte_) liste = effekte_->liste();
        hauptfaden_([fertig, liste = std::move(liste)]() mutable { fertig(std::move(liste)); });
    });
}

// `effekte_` is set only after the preparation succeeded, so `rendern` never meets a half-prepared
// object. Exceptions stop here, as one leaving the thread's function would end the program.
void Videobildgeber::bauen() {
    std::optional<std::string> fehler;
    try {
        auto e = fabrik_();
        if (e) {
            if (!e->vorbereiten(&abbruch_)) return;  // quitting; `e` goes here, on its context's thread
            effekte_ = std::move(e);
        } else {
            fehler = "keine Effekte";
        }
    } catch (const std::exception& f) {
        fehler = f.what();
    } catch (...) {
        fehler = "unbekannter Fehler";
    }
    if (fehler) std::fprintf(stderr, "Vindora: Bildeffekte nicht verfügbar: %s\n", fehler->c_str());
    std::lock_guard<std::mutex> l(sperre_);
    startFehler_ = fehler;
}

QImage Videobildgeber::bild(const QImage& bild, const std::optional<std::string>& effekt, float staerke, double zeit,
                            Vier ton, TonDetails details) {
    if (vorlauf_) std::exchange(vorlauf_, {})();
    // Written as a negated comparison so that a not-a-number strength also counts as no effect.
    if (!effekt || !(staerke > 0.001f)) return bild;
    QImage zeigen;
    {
        std::lock_guard<std::mutex> l(sperre_);
        if (fertigEffekt_ == effekt) zeigen = fertig_;
        if (beschaeftigt_) {
            ++zaehler_.verworfen;
            return zeigen.isNull() ? bild : zeigen;
        }
        // Set when the job is queued, not when it starts: three more requests before it ends leave
        // `auftraege` at 1 and raise `verworfen` by 3.
        beschaeftigt_ = true;
        ++zaehler_.auftraege;
    }
    einreihen([this, a = Auftrag{bild, *effekt, staerke, zeit, ton, std::move(details)}] { rendern(a); });
    return zeigen.isNull() ? bild : zeigen;
}

void Videobildgeber::rendern(const Auftrag& a) {
    const auto anfang = Uhr::now();
    const double cpuAnfang = videobildgeberCpuSekunden();
    const double prozessAnfang = videobildgeberCpuSekunden(CLOCK_PROCESS_CPUTIME_ID);
    std::optional<BGRABild> ergebnis;
    double effektDauer = 0.0;
    if (effekte_) {
        const BGRABild eingang = zuBGRA(a.bild);
        const auto vorher = Uhr::now();
        ergebnis = effekte_->anwenden(eingang, a.effekt, a.staerke, a.zeit, a.ton, a.details);
        effektDauer = sekundenSeit(vorher);
    }
    QImage fertig = ergebnis ? zuQImage(std::move(*ergebnis)) : QImage();
    const double dauer = sekundenSeit(anfang);
    const Laengster diesmal{dauer, videobildgeberCpuSekunden() - cpuAnfang,
                            videobildgeberCpuSekunden(CLOCK_PROCESS_CPUTIME_ID) - prozessAnfang, a.zeit};
    // The view takes this lock on every redraw: the previous picture is
    // freed after it is let go, the clocks were read before.
    QImage vorig;
    std::lock_guard<std::mutex> l(sperre_);
    if (!fertig.isNull()) {
        vorig = std::exchange(fertig_, std::move(fertig));
        fertigEffekt_ = a.effekt;
        ++zaehler_.ergebnisse;
    }
    // Cleared even when no picture came out, or `bild` would drop every later request.
    beschaeftigt_ = false;
    zaehler_.effektSekunden += effektDauer;
    zaehler_.auftragSekunden += dauer;
    zaehler_.laengsterAuftrag = std::max(zaehler_.laengsterAuftrag, dauer);
    // Jobs of 0.02, 0.05 and 0.03 s leave the second one here until `laengstenNehmen` resets it,
    // while `laengsterAuftrag` keeps 0.05.
    if (dauer > laengsterSeit_.sekunden) laengsterSeit_ = diesmal;
}

std::optional<std::string> Videobildgeber::startFehler() const {
    std::lock_guard<std::mutex> l(sperre_);
    return startFehler_;
}

bool Videobildgeber::beschaeftigt() const {
    std::lock_guard<std::mutex> l(sperre_);
    return beschaeftigt_;
}

Videobildgeber::Zaehler Videobildgeber::zaehler() const {
    std::lock_guard<std::mutex> l(sperre_);
    return zaehler_;
}

Videobildgeber::Laengster Videobildgeber::laengstenNehmen() {
    std::lock_guard<std::mutex> l(sperre_);
    return std::exchange(laengsterSeit_, Laengster{});
}
