/*
 * Runs an output and an optional input stream over PortAudio for an audio host. All state sits in
 * one structure shared by the host's main thread, PortAudio's callbacks and a watch thread.
 * Opening picks devices and opens the streams without starting them. Starting fixes the rate,
 * publishes the consumer the callbacks then call, and sets them going; stopping withdraws it but
 * leaves the streams open for resuming. The stream lock is taken before the PortAudio lock, while
 * callbacks take neither, so a stop that waits for them under both locks cannot deadlock. The
 * watch thread polls for streams that ended unasked and for device list changes.
 */
#include "PortAudioTreiber.h"

#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "Ausgangswandler.h"
#include "PortAudioZugang.h"

namespace {

// Used when a device reports a default rate that `brauchbareRate` rejects.
constexpr double kErsatzRate = 48000.0;
// Watch rounds between two readings of the device list.
constexpr int64_t kListenTakt = 8;

bool brauchbareRate(double r) { return std::isfinite(r) && r >= 1000.0 && r <= 1'000'000.0; }

std::string text(PaError r) { return Pa_GetErrorText(r); }

// A JACK stream that is neither running nor stopped lost its server: stopping
// or closing it would wait for an answer that never comes. PortAudio lock held.
bool verwaist(PaStream* s) {
    // Both calls return a negative code on error, so the comparisons with 0 let a failed query
    // count as not orphaned.
    return Pa_GetStreamHostApiType(s) == paJACK && Pa_IsStreamActive(s) == 0 && Pa_IsStreamStopped(s) == 0;
}

}  // namespace

// Owned by the driver and reached by raw pointer from the callbacks and the watch thread, so it
// must outlive both. The destructor joins the thread and stops the streams before freeing it.
struct PortAudioTreiber::Zustand {
    // Streams and everything about them; taken before the PortAudio lock.
    mutable std::mutex sperre;
    // Optional so that `oeffnen` can give PortAudio up and take it again within the life of one
    // driver.
    std::optional<PortAudioZugang::Benutzung> benutzung;
    // Null means no output is open: never opened, refused, closed, or abandoned by `stoppen`.
    PaStream* aus = nullptr;
    PaStream* ein = nullptr;
    // Written while the streams stand, read by the callbacks.
    int ausKanaele = 2;
    int einKanaele = 0;
    double ausRate = 0.0;
    double einRate = 0.0;
    // A plain flag: `starten` changes it and `wandler` before it publishes `verbraucher` and
    // starts the stream, so the callback needs no lock to read them.
    bool wandeln = false;
    Ausgangswandler wandler;
    // What the output was opened with, for opening it again at another rate.
    PaStreamParameters ausParameter{};
    // `oeffnen` also reads this to tell a granted buffer size from one it must derive from the
    // latency.
    unsigned long ausBlock = paFramesPerBufferUnspecified;

    // Not owned. Null makes the output callback play silence and the input callback drop its
    // block.
    std::atomic<Audioverbraucher*> verbraucher{nullptr};
    // Survives `stoppen`, which clears `verbraucher`, so that `fortsetzen` knows whom to serve
    // again. The consumer must therefore still exist when resuming.
    Audioverbraucher* letzter = nullptr;
    // Tells a wanted stop from a stream that ended by itself; see `beendet`.
    std::atomic<bool> sollLaufen{false};
    std::atomic<bool> abgerissen{false};  // a stream ended by itself
    bool gemeldet = false;                // its end was reported

    std::mutex handlerSperre;
    std::function<void()> handler;

    std::chrono::milliseconds takt;
    std::mutex wachSperre;
    std::condition_variable wecker;
    // Guarded by `wachSperre`.
    bool ende = false;
    std::atomic<bool> listeGeaendert{false};
    std::unique_ptr<Geraetewaechter> liste;
    std::thread faden;

    // --- Callbacks (PortAudio's threads; allocate nothing, no lock)

    static int ausgabe(const void*, void* puffer, unsigned long n, const PaStreamCallbackTimeInfo*,
                       PaStreamCallbackFlags, void* selbst) {
        auto* z = static_cast<Zustand*>(selbst);
        // The streams are opened with paNonInterleaved, so the buffer is an array of channel
        // pointers, not one block of samples.
        auto** k = static_cast<float**>(puffer);
        float* links = k[0];
        float* rechts = z->ausKanaele > 1 ? k[1] : nullptr;
        const auto anzahl = static_cast<int64_t>(n);
        // Pairs with the release store in `starten` and `fortsetzen`: whoever sees the consumer
        // also sees the settings written before it.
        Audioverbraucher* v = z->verbraucher.load(std::memory_order_acquire);
        if (v == nullptr) {
            // The buffer has to be filled even without a consumer, or whatever it held would be
            // played.
            std::fill(links, links + n, 0.0f);
            if (rechts != nullptr) std::fill(rechts, rechts + n, 0.0f);
        } else if (z->wandeln) {
            z->wandler.fuellen(*v, links, rechts, anzahl);
        } else {
            v->ausgabe(links, rechts, anzahl);
        }
        return paContinue;
    }

    static int eingabe(const void* puffer, void*, unsigned long n, const PaStreamCallbackTimeInfo*,
                       PaStreamCallbackFlags, void* selbst) {
        auto* z = static_cast<Zustand*>(selbst);
        Audioverbraucher* v = z->verbraucher.load(std::memory_order_acquire);
        if (v != nullptr && puffer != nullptr)
            v->eingabe(static_cast<const float* const*>(puffer), z->einKanaele, static_cast<int64_t>(n), z->einRate);
        return paContinue;
    }

    // PortAudio calls this whenever a stream becomes inactive, after a requested stop as well.
    // Just an end while the streams should run counts as torn off; the watch thread picks the flag
    // up later.
    static void beendet(void* selbst) {
        auto* z = static_cast<Zustand*>(selbst);
        if (z->sollLaufen.load()) z->abgerissen.store(true);
    }

    // --- Under `sperre` and the PortAudio lock

    // Stops both streams. True when one had to be abandoned.
    bool stoppen() {
        // Cleared before the streams stop, otherwise `beendet` would record this stop as a stream
        // that broke off.
        sollLaufen.store(false);
        bool aufgegeben = false;
        for (PaStream** s : {&aus, &ein}) {
            if (*s == nullptr) continue;
            // Dropping the pointer keeps `schliessen` from touching the dead stream. The caller
            // must then call `festhalten` once it has let go of the PortAudio lock.
            if (verwaist(*s)) {
                *s = nullptr;  // its callbacks ended with the server
                aufgegeben = true;
            } else if (Pa_IsStreamStopped(*s) == 0) {
                Pa_StopStream(*s);
            }
        }
        // Withdrawn after the streams stand, so buffers still played out during the stop carry the
        // consumer's sound.
        verbraucher.store(nullptr);
        return aufgegeben;
    }

    // Streams that have run must go through `stoppen` first, which removes orphans that would
    // block the close. Calling it with nothing open does no harm.
    void schliessen() {
        for (PaStream** s : {&aus, &ein}) {
            if (*s != nullptr) Pa_CloseStream(*s);
            *s = nullptr;
        }
        wandeln = false;
    }

    // Opens with the stored parameters and block size, so `starten` can repeat an opening at
    // another rate. `aus` and `ausRate` change on success alone, but the stored device changes
    // even when the opening fails.
    PaError ausgangOeffnen(PaDeviceIndex g, double rate) {
        PaStream* s = nullptr;
        ausParameter.device = g;
        const PaError r = Pa_OpenStream(&s, nullptr, &ausParameter, rate, ausBlock, paNoFlag, &ausgabe, this);
        if (r != paNoError) return r;
        Pa_SetStreamFinishedCallback(s, &beendet);
        aus = s;
        ausRate = rate;
        return paNoError;
    }

    // Opens the output on device `g` at its own rate, with the buffer size when
    // one is asked for, else (or when the device refuses it) without.
    PaError ausgangWaehlen(PaDeviceIndex g, std::optional<int64_t> puffer) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(g);
        if (info == nullptr) return paInvalidDevice;
        if (info->maxOutputChannels < 1) return paInvalidChannelCount;
        const double rate = brauchbareRate(info->defaultSampleRate) ? info->defaultSampleRate : kErsatzRate;
        ausKanaele = std::min(info->maxOutputChannels, 2);
        ausParameter = {g, ausKanaele, paFloat32 | paNonInterleaved, info->defaultLowOutputLatency, nullptr};
        PaError r = paInvalidDevice;
        if (puffer) {
            ausBlock = static_cast<unsigned long>(*puffer);
            // The latency must cover at least one buffer. For 512 frames at 48000 Hz that is about
            // 10.7 ms, which replaces a device default of 5 ms but not one of 20 ms.
            ausParameter.suggestedLatency = std::max(info->defaultLowOutputLatency, static_cast<double>(*puffer) / rate);
            r = ausgangOeffnen(g, rate);
            if (r == paNoError) return r;
            ausParameter.suggestedLatency = info->defaultLowOutputLatency;
        }
        // Reached without a requested size or after its refusal; the reset also makes `oeffnen`
        // report a size taken from the latency rather than the refused one.
        ausBlock = paFramesPerBufferUnspecified;
        return ausgangOeffnen(g, rate);
    }

    // Input counterpart of `ausgangWaehlen`, with the same second attempt without a buffer size.
    // `ein`, `einKanaele` and `einRate` are set together at the end, so a refusal leaves them
    // untouched.
    PaError eingangWaehlen(PaDeviceIndex g, std::optional<int64_t> puffer, std::span<const int64_t> gewaehlt) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(g);
        if (info == nullptr) return paInvalidDevice;
        if (info->maxInputChannels < 1) return paInvalidChannelCount;
        const double rate = brauchbareRate(info->defaultSampleRate) ? info->defaultSampleRate : kErsatzRate;
        const auto kanaele = static_cast<int>(eingangKanalzahl(info->maxInputChannels, gewaehlt));
        PaStreamParameters p{g, kanaele, paFloat32 | paNonInterleaved, info->defaultLowInputLatency, nullptr};
        // Starts as an error so that the opening without a buffer size below also runs when no
        // size was asked for.
        PaError r = paInvalidDevice;
        PaStream* s = nullptr;
        if (puffer) {
            p.suggestedLatency = std::max(info->defaultLowInputLatency, static_cast<double>(*puffer) / rate);
            r = Pa_OpenStream(&s, &p, nullptr, rate, static_cast<unsigned long>(*puffer), paNoFlag, &eingabe, this);
            p.suggestedLatency = info->defaultLowInputLatency;
        }
        if (r != paNoError)
            r = Pa_OpenStream(&s, &p, nullptr, rate, paFramesPerBufferUnspecified, paNoFlag, &eingabe, this);
        if (r != paNoError) return r;
        Pa_SetStreamFinishedCallback(s, &beendet);
        ein = s;
        einKanaele = kanaele;
        einRate = rate;
        return paNoError;
    }

    // Called with `sperre` held but not the PortAudio lock, which it takes itself. Comparing with
    // 1 makes a negative error code count as dead too.
    bool tot() const {
        if (abgerissen.load()) return true;
        std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
        return (aus != nullptr && Pa_IsStreamActive(aus) != 1) || (ein != nullptr && Pa_IsStreamActive(ein) != 1);
    }

    void melden() {
        std::function<void()> h;
        {
            // The handler is copied and then called without the lock, so it may itself call
            // `beiAenderung`.
            std::lock_guard<std::mutex> l(handlerSperre);
            h = handler;
        }
        if (h) h();
    }

    void wachen() {
        int64_t runde = 0;
        std::unique_lock<std::mutex> w(wachSperre);
        // `wait_for` returns the predicate: false after a full `takt`, which runs a round, and
        // true once `ende` is set, which leaves the loop.
        while (!wecker.wait_for(w, takt, [this] { return ende; })) {
            // Released for the round, so the destructor can set `ende` while a check or the
            // handler is still busy.
            w.unlock();
            bool aenderung = false;
            {
                std::lock_guard<std::mutex> l(sperre);
                // `gemeldet` limits this to one report per run; `starten` and `fortsetzen` arm it
                // again.
                if (sollLaufen.load() && !gemeldet && tot()) {
                    gemeldet = true;
                    aenderung = true;
                }
            }
            // With a `takt` of 250 ms, rounds 8, 16, 24 and so on read the list, which is every
            // two seconds.
            if (++runde % kListenTakt == 0) liste->pruefen();
            if (listeGeaendert.exchange(false)) aenderung = true;
            // No lock of the driver is held here, so the handler can call `laeuft`. A dead stream
            // and a changed list in the same round give one report.
            if (aenderung) melden();
            w.lock();
        }
    }
};

PortAudioTreiber::Plan PortAudioTreiber::planen(const Geraetewahl& wahl, Geraetequelle& quelle) {
    Plan p;
    // The defaults are looked up even when a UID is given, because `oeffnen` falls back on them
    // when the named device refuses.
    p.standardAusgang = Audiogeraete::standardAusgang(quelle);
    if (wahl.mitEingang) p.standardEingang = Audiogeraete::standardEingang(quelle);
    if (wahl.mitEingang && wahl.echoUnterdruecken) {
        // No voice processing here; the system defaults stay, as with it.
        p.meldungen.emplace_back("Echo-Unterdrückung nicht möglich: unter Linux nicht verfügbar");
    } else {
        p.ausgang = Audiogeraete::id(wahl.ausgangUID, quelle);
        if (wahl.mitEingang) p.eingang = Audiogeraete::id(wahl.eingangUID, quelle);
    }
    if (wahl.puffer > 0 && wahl.puffer <= std::numeric_limits<uint32_t>::max()) p.puffer = wahl.puffer;
    return p;
}

// Channels count from 0, so choosing channel k needs k + 1 open. With 8 present, choosing 0 and 4
// opens 5; choosing 9 is ignored and leaves 2. A device with one channel gives 1, and a negative
// count gives 0.
int64_t PortAudioTreiber::eingangKanalzahl(int64_t vorhanden, std::span<const int64_t> gewaehlt) {
    int64_t bis = 2;
    for (const int64_t k : gewaehlt)
        if (k >= 0 && k < vorhanden) bis = std::max(bis, k + 1);
    return std::min(bis, std::max<int64_t>(vorhanden, 0));
}

PortAudioTreiber::PortAudioTreiber(std::chrono::milliseconds takt) : z_(std::make_unique<Zustand>()) {
    z_->takt = takt;
    // The callback just sets a flag; the watch loop turns it into a report in the same round or
    // the next.
    z_->liste = std::make_unique<Geraetewaechter>(
        systemGeraete(), [z = z_.get()] { z->listeGeaendert.store(true); }, nullptr);
    // Started last, since the loop uses `takt` and `liste` from the beginning.
    z_->faden = std::thread([z = z_.get()] { z->wachen(); });
}

PortAudioTreiber::~PortAudioTreiber() {
    {
        // Setting `ende` under the lock keeps the wake-up from falling between the loop's test and
        // its wait.
        std::lock_guard<std::mutex> w(z_->wachSperre);
        z_->ende = true;
    }
    z_->wecker.notify_all();
    // Joined before `sperre` is taken: the watch thread locks it in each round, so joining while
    // holding it could wait forever.
    z_->faden.join();
    bool aufgegeben;
    {
        std::lock_guard<std::mutex> l(z_->sperre);
        std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
        aufgegeben = z_->stoppen();
        z_->schliessen();
    }
    // Comes before the release below, so that PortAudio is already pinned when this driver lets go
    // of it.
    if (aufgegeben) PortAudioZugang::festhalten();
    z_->benutzung.reset();
}

// Leaves the streams open but not started. If it throws, neither stream is open, and the previous
// ones are gone as well.
Geraetelage PortAudioTreiber::oeffnen(const Geraetewahl& wahl) {
    std::lock_guard<std::mutex> l(z_->sperre);
    bool aufgegeben;
    {
        std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
        aufgegeben = z_->stoppen();
        z_->schliessen();
    }
    // Outside the PortAudio lock: both take it themselves.
    if (aufgegeben) PortAudioZugang::festhalten();
    z_->benutzung.reset();
    z_->benutzung.emplace();
    if (!z_->benutzung->bereit()) {
        const PaError r = z_->benutzung->fehler();
        z_->benutzung.reset();
        throw Treiberfehler(Treiberfehler::Art::geraet, "PortAudio: " + text(r));
    }
    // Needs the new hold on PortAudio, since the device numbers belong to this initialisation. It
    // must also come before the PortAudio lock below, which the system device source takes itself
    // for its queries.
    const Plan plan = planen(wahl, systemGeraete());

    Geraetelage lage;
    lage.meldungen = plan.meldungen;
    std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
    const auto name = [](std::optional<uint32_t> g) -> std::string {
        const PaDeviceInfo* info = g ? Pa_GetDeviceInfo(static_cast<PaDeviceIndex>(*g)) : nullptr;
        return info != nullptr && info->name != nullptr ? info->name : "—";
    };

    // The device the UID names, else (or when it refuses) the system default.
    std::optional<uint32_t> ausgang;
    PaError r = paNoError;
    if (plan.ausgang) {
        r = z_->ausgangWaehlen(static_cast<PaDeviceIndex>(*plan.ausgang), plan.puffer);
        if (r == paNoError) ausgang = plan.ausgang;
        else lage.meldungen.push_back("Ausgang " + name(plan.ausgang) + " nicht gesetzt (" + std::to_string(r) + ")");
    }
    if (!ausgang) {
        if (!plan.standardAusgang)
            throw Treiberfehler(Treiberfehler::Art::geraet, "Kein Ausgabegerät gefunden");
        // The default is tried unless it is the device that just refused.
        if (plan.standardAusgang != plan.ausgang)
            r = z_->ausgangWaehlen(static_cast<PaDeviceIndex>(*plan.standardAusgang), plan.puffer);
        // If the default is the very device that refused, `r` still carries that refusal and is
        // reported here.
        if (r != paNoError)
            throw Treiberfehler(Treiberfehler::Art::geraet,
                                "Ausgabegerät „" + name(plan.standardAusgang) + "“: " + text(r));
        ausgang = plan.standardAusgang;
    }

    std::optional<uint32_t> eingang;
    if (wahl.mitEingang) {
        // Cleared so that a message below cannot carry over a result from the output.
        r = paNoError;
        if (plan.eingang) {
            r = z_->eingangWaehlen(static_cast<PaDeviceIndex>(*plan.eingang), plan.puffer, wahl.eingangKanaele);
            if (r == paNoError) eingang = plan.eingang;
            else lage.meldungen.push_back("Eingang " + name(plan.eingang) + " nicht gesetzt (" + std::to_string(r) + ")");
        }
        if (!eingang) {
            if (plan.standardEingang && plan.standardEingang != plan.eingang)
                r = z_->eingangWaehlen(static_cast<PaDeviceIndex>(*plan.standardEingang), plan.puffer,
                                       wahl.eingangKanaele);
            if (!plan.standardEingang || r != paNoError) {
                // The output is already open at this point and would otherwise stay open after a
                // failed call.
                z_->schliessen();
                throw Treiberfehler(Treiberfehler::Art::geraet,
                                    plan.standardEingang
                                        ? "Eingabegerät „" + name(plan.standardEingang) + "“: " + text(r)
                                        : std::string("Kein Eingabegerät gefunden"));
            }
            eingang = plan.standardEingang;
        }
    }

    lage.ausgangRate = z_->ausRate;
    lage.ausgangName = name(ausgang);
    const PaStreamInfo* ausInfo = Pa_GetStreamInfo(z_->aus);
    lage.ausgangLatenz = ausInfo != nullptr && std::isfinite(ausInfo->outputLatency) ? ausInfo->outputLatency : 0.0;
    // The size the stream really runs with: the one asked for, else what its latency says.
    const double frames = z_->ausBlock != paFramesPerBufferUnspecified ? static_cast<double>(z_->ausBlock)
                                                                        : std::round(lage.ausgangLatenz * z_->ausRate);
    // Without a granted size, a latency of 0.01 s at 48000 Hz is reported as 480 frames. A latency
    // of 0 leaves the size empty.
    if (frames >= 1.0 && frames <= 1e7) lage.puffer = static_cast<int64_t>(frames);
    // At least 4096 frames: a buffer of 512 reports 4096, one of 8192 reports 8192.
    lage.hoechstBlock = std::max<int64_t>(4096, lage.puffer.value_or(0));
    if (z_->ein != nullptr) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(static_cast<PaDeviceIndex>(*eingang));
        lage.eingangRate = z_->einRate;
        // Reports what the device has, which can be more than the `einKanaele` channels the
        // callback hands over.
        lage.eingangKanaele = info != nullptr ? info->maxInputChannels : z_->einKanaele;
        lage.eingangName = name(eingang);
        const PaStreamInfo* einInfo = Pa_GetStreamInfo(z_->ein);
        lage.eingangLatenz = einInfo != nullptr && std::isfinite(einInfo->inputLatency) ? einInfo->inputLatency : 0.0;
    } else {
        // Clears what an earlier opening with input may have left.
        z_->einRate = 0.0;
        z_->einKanaele = 0;
    }
    return lage;
}

// Needs a successful `oeffnen` and both streams stopped. It may replace the output stream to match
// the host's rate; the input keeps its own.
void PortAudioTreiber::starten(double abtastrate, Audioverbraucher& verbraucher) {
    std::lock_guard<std::mutex> l(z_->sperre);
    std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
    if (z_->aus == nullptr) throw Treiberfehler(Treiberfehler::Art::start, "Kein Ausgabestrom geöffnet");
    if (Pa_IsStreamStopped(z_->aus) == 0 || (z_->ein != nullptr && Pa_IsStreamStopped(z_->ein) == 0))
        throw Treiberfehler(Treiberfehler::Art::start, "Strom läuft noch");
    if (!brauchbareRate(abtastrate)) throw Treiberfehler(Treiberfehler::Art::start, "Unbrauchbare Abtastrate");

    z_->wandeln = false;
    // Rates within half a hertz count as equal, so 44100 against 44100.3 keeps the stream, while
    // 48000 against 44100 opens it anew.
    if (std::fabs(abtastrate - z_->ausRate) > 0.5) {
        // The device may run at the host's rate itself (ALSA's plug devices
        // convert); only where it refuses does the driver convert.
        const double geraeteRate = z_->ausRate;
        const PaDeviceIndex g = z_->ausParameter.device;
        // Closed before the new attempt, because a hardware device may admit one stream at a time.
        Pa_CloseStream(z_->aus);
        z_->aus = nullptr;
        if (z_->ausgangOeffnen(g, abtastrate) != paNoError) {
            const PaError r = z_->ausgangOeffnen(g, geraeteRate);
            // `aus` is null now, so further starts fail until `oeffnen` succeeds again.
            if (r != paNoError) throw Treiberfehler(Treiberfehler::Art::start, "Ausgabe: " + text(r));
            z_->wandler.einrichten(abtastrate, geraeteRate);
            z_->wandeln = true;
        }
    }

    z_->verbraucher.store(&verbraucher, std::memory_order_release);
    z_->letzter = &verbraucher;
    z_->abgerissen.store(false);
    z_->gemeldet = false;
    // Set before the streams start, so that one ending immediately is still noticed by `beendet`.
    z_->sollLaufen.store(true);
    PaError r = Pa_StartStream(z_->aus);
    if (r != paNoError) {
        z_->stoppen();
        throw Treiberfehler(Treiberfehler::Art::start, "Ausgabe: " + text(r));
    }
    if (z_->ein != nullptr) {
        r = Pa_StartStream(z_->ein);
        if (r != paNoError) {
            // The output is already running here; `stoppen` halts it too, so a failed start leaves
            // nothing playing.
            z_->stoppen();
            throw Treiberfehler(Treiberfehler::Art::start, "Eingabe: " + text(r));
        }
    }
}

// Keeps the streams open for `fortsetzen`. An abandoned output is the exception: its pointer is
// gone and resuming then throws.
void PortAudioTreiber::anhalten() noexcept {
    std::lock_guard<std::mutex> l(z_->sperre);
    bool aufgegeben;
    {
        std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
        aufgegeben = z_->stoppen();
    }
    if (aufgegeben) PortAudioZugang::festhalten();
}

// Restarts the open streams with the last consumer, without reopening or changing the rate.
// Streams still active are left running.
void PortAudioTreiber::fortsetzen() {
    bool aufgegeben = false;
    {
        std::lock_guard<std::mutex> l(z_->sperre);
        std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
        if (z_->aus == nullptr || z_->letzter == nullptr)
            throw Treiberfehler(Treiberfehler::Art::start, "Kein Ausgabestrom geöffnet");
        for (PaStream* s : {z_->aus, z_->ein}) {
            if (s != nullptr && verwaist(s)) {
                // One orphan is enough to give up: `stoppen` drops it and stops the other stream.
                aufgegeben = z_->stoppen();
                break;
            }
        }
        if (!aufgegeben) {
            // A stream that ended by itself is stopped properly first.
            for (PaStream* s : {z_->aus, z_->ein})
                if (s != nullptr && Pa_IsStreamActive(s) != 1 && Pa_IsStreamStopped(s) == 0) Pa_StopStream(s);
            z_->verbraucher.store(z_->letzter, std::memory_order_release);
            z_->abgerissen.store(false);
            z_->gemeldet = false;
            z_->sollLaufen.store(true);
            for (PaStream* s : {z_->aus, z_->ein}) {
                if (s == nullptr || Pa_IsStreamActive(s) == 1) continue;
                const PaError r = Pa_StartStream(s);
                if (r != paNoError) {
                    z_->stoppen();
                    throw Treiberfehler(Treiberfehler::Art::start, text(r));
                }
            }
            return;
        }
    }
    // Reached after an abandoned stream, outside the block so that both locks are already free.
    PortAudioZugang::festhalten();
    throw Treiberfehler(Treiberfehler::Art::start, "Audiogerät nicht mehr erreichbar");
}

// Judges by the output alone. It waits for both locks, so it must not be called from a stream
// callback: `stoppen` holds them while waiting for callbacks to end.
bool PortAudioTreiber::laeuft() const {
    std::lock_guard<std::mutex> l(z_->sperre);
    std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
    return z_->aus != nullptr && Pa_IsStreamActive(z_->aus) == 1;
}

void PortAudioTreiber::beiAenderung(std::function<void()> handler) {
    // Has its own lock, so setting a handler does not wait for streams being opened. A handler the
    // watch thread has already copied may still run once after being replaced.
    std::lock_guard<std::mutex> l(z_->handlerSperre);
    z_->handler = std::move(handler);
}

bool PortAudioTreiber::wandelt() const {
    std::lock_guard<std::mutex> l(z_->sperre);
    return z_->wandeln;
}

std::string PortAudioTreiber::jackName() const {
    std::lock_guard<std::mutex> l(z_->sperre);
    // Without a hold, PortAudio may not be initialised and must not be asked.
    if (!z_->benutzung) return {};
    std::lock_guard<std::mutex> pa(PortAudioZugang::sperre());
    if (Pa_HostApiTypeIdToHostApiIndex(paJACK) < 0) return {};
    const char* n = nullptr;
    if (PaJack_GetClientName(&n) != paNoError || n == nullptr) return {};
    // Copied into the returned string while the PortAudio lock is still held.
    return n;
}
