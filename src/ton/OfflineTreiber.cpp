/*
 * Plays the part of an audio device without a thread or clock of its own: whoever calls
 * `ausgabeBlock` or `eingabeBlock` drives the consumer's callback on the calling thread. `oeffnen`
 * must have succeeded before `starten`, which registers the consumer and raises the running flags;
 * `anhalten` lowers them and `fortsetzen` raises them again for the same consumer. Output and
 * input have separate locks, so one block of each may run at the same time. Preset error texts
 * make opening or starting throw.
 */
#include "OfflineTreiber.h"

#include <algorithm>

OfflineTreiber::OfflineTreiber() {
    lage.ausgangRate = 48000.0;
    lage.eingangRate = 48000.0;
    lage.eingangKanaele = 2;
    lage.ausgangName = "Offline-Ausgang";
    lage.eingangName = "Offline-Eingang";
    lage.hoechstBlock = 4096;
}

Geraetelage OfflineTreiber::oeffnen(const Geraetewahl& wahl) {
    anhalten();
    wahl_ = wahl;
    oeffnungen_ += 1;
    if (oeffnenFehler) throw Treiberfehler(Treiberfehler::Art::geraet, *oeffnenFehler);
    geoeffnet_ = true;
    // A copy, so that opening without input does not erase the input values in `lage` for a later
    // opening with it.
    Geraetelage l = lage;
    if (!wahl.mitEingang) {
        l.eingangRate = 0.0;
        l.eingangKanaele = 0;
        l.eingangLatenz = 0.0;
        l.eingangName = "—";
    }
    return l;
}

void OfflineTreiber::starten(double abtastrate, Audioverbraucher& verbraucher) {
    if (!geoeffnet_) throw Treiberfehler(Treiberfehler::Art::start, "nicht geöffnet");
    if (startFehler) throw Treiberfehler(Treiberfehler::Art::start, *startFehler);
    if (wahl_.mitEingang && startFehlerMitEingang)
        throw Treiberfehler(Treiberfehler::Art::start, *startFehlerMitEingang);
    rate_ = abtastrate;
    starts_ += 1;
    // Stored before the flags, so a block that sees them raised also finds the consumer. The
    // checks above come first, so a refused start changes nothing.
    verbraucher_.store(&verbraucher);
    eingangLaeuft_.store(wahl_.mitEingang);
    laeuft_.store(true);
}

void OfflineTreiber::anhalten() noexcept {
    // The flags must fall before the locks are taken: a block that gets its lock afterwards then
    // sees false and returns. The consumer stays registered for `fortsetzen`.
    laeuft_.store(false);
    eingangLaeuft_.store(false);
    // A callback that is still running ends before this returns.
    { std::lock_guard g(ausgabeSperre_); }
    { std::lock_guard g(eingabeSperre_); }
}

void OfflineTreiber::fortsetzen() {
    if (verbraucher_.load() == nullptr) throw Treiberfehler(Treiberfehler::Art::start, "nie gestartet");
    if (startFehler) throw Treiberfehler(Treiberfehler::Art::start, *startFehler);
    eingangLaeuft_.store(wahl_.mitEingang);
    laeuft_.store(true);
}

void OfflineTreiber::beiAenderung(std::function<void()> handler) {
    std::lock_guard g(handlerSperre_);
    handler_ = std::move(handler);
}

void OfflineTreiber::aendern() {
    std::function<void()> h;
    {
        std::lock_guard g(handlerSperre_);
        // Copied under the lock but called outside it, so the handler may itself call
        // `beiAenderung` without blocking on the lock.
        h = handler_;
    }
    if (h) h();
}

bool OfflineTreiber::ausgabeBlock(std::span<float> links, std::span<float> rechts) {
    std::lock_guard g(ausgabeSperre_);
    Audioverbraucher* v = verbraucher_.load();
    if (!laeuft_.load() || v == nullptr) return false;
    // An empty `rechts` is passed as null; otherwise it must be at least as long as `links`, whose
    // length sets the count.
    v->ausgabe(links.data(), rechts.empty() ? nullptr : rechts.data(), static_cast<int64_t>(links.size()));
    return true;
}

std::vector<float> OfflineTreiber::ausgabe(int64_t anzahl) {
    std::vector<float> l(static_cast<size_t>(anzahl)), r(static_cast<size_t>(anzahl));
    if (!ausgabeBlock(l, r)) return {};
    return l;
}

bool OfflineTreiber::eingabeBlock(std::span<const std::span<const float>> kanaele, double abtastrate) {
    std::lock_guard g(eingabeSperre_);
    Audioverbraucher* v = verbraucher_.load();
    if (!eingangLaeuft_.load() || v == nullptr || kanaele.empty()) return false;
    // The callers hand in at most a handful of channels.
    const float* zeiger[16] = {};
    // Channels beyond 16 are dropped, and the shortest of the rest sets the length: 512 and 480
    // samples give a block of 480, so no channel is read past its end.
    const size_t c = std::min<size_t>(kanaele.size(), 16);
    int64_t n = static_cast<int64_t>(kanaele[0].size());
    for (size_t k = 0; k < c; ++k) {
        zeiger[k] = kanaele[k].data();
        n = std::min(n, static_cast<int64_t>(kanaele[k].size()));
    }
    v->eingabe(zeiger, static_cast<int64_t>(c), n, abtastrate);
    return true;
}

bool OfflineTreiber::eingabe(std::span<const float> werte) {
    const std::span<const float> k[1] = {werte};
    return eingabeBlock(k, lage.eingangRate);
}
