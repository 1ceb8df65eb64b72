#pragma once
// An audio driver without devices: the caller runs the streams block by
// block. Tests and benchmarks drive the whole engine host with it; what it
// reports on opening, and whether opening or starting fails, is set through
// its public fields.
//
// Threads: `oeffnen`, `starten`, `anhalten`, `fortsetzen` from the host's
// main thread; `ausgabeBlock` from one thread standing for the render
// thread, `eingabeBlock` from one standing for the input thread.

#include <atomic>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Audiotreiber.h"

class OfflineTreiber final : public Audiotreiber {
public:
    OfflineTreiber();

    // What the next `oeffnen` reports (the input fields only with input).
    Geraetelage lage;
    // Failures the next calls throw, as long as they are set.
    std::optional<std::string> oeffnenFehler;
    std::optional<std::string> startFehler;
    std::optional<std::string> startFehlerMitEingang;

    Geraetelage oeffnen(const Geraetewahl& wahl) override;
    void starten(double abtastrate, Audioverbraucher& verbraucher) override;
    void anhalten() noexcept override;
    void fortsetzen() override;
    bool laeuft() const override { return laeuft_.load(); }
    void beiAenderung(std::function<void()> handler) override;

    // --- The caller's side of the streams

    // One output block into both channels (or only `links`); false, with
    // nothing written, while the stream stands.
    bool ausgabeBlock(std::span<float> links, std::span<float> rechts = {});
    // `anzahl` frames of the left channel; empty while the stream stands.
    std::vector<float> ausgabe(int64_t anzahl);
    // One input block of equally long channels at `abtastrate`; false while
    // the input stands or none was opened.
    bool eingabeBlock(std::span<const std::span<const float>> kanaele, double abtastrate);
    // A mono input block at the input rate of `lage`.
    bool eingabe(std::span<const float> werte);

    // The device goes away under the running streams: they stop.
    void stoppenVonAussen() { laeuft_.store(false); }
    // Reports a configuration change to the host.
    void aendern();

    // --- What the host asked for
    const Geraetewahl& letzteWahl() const { return wahl_; }
    double abtastrate() const { return rate_; }
    int64_t oeffnungen() const { return oeffnungen_; }
    int64_t starts() const { return starts_; }

private:
    Geraetewahl wahl_;
    double rate_ = 0.0;
    int64_t oeffnungen_ = 0;
    int64_t starts_ = 0;
    bool geoeffnet_ = false;
    std::atomic<Audioverbraucher*> verbraucher_{nullptr};
    std::atomic<bool> laeuft_{false};
    std::atomic<bool> eingangLaeuft_{false};
    // Held through each callback, so `anhalten` can wait for a running one
    // to finish, as a real driver does.
    std::mutex ausgabeSperre_;
    std::mutex eingabeSperre_;
    std::mutex handlerSperre_;
    std::function<void()> handler_;
};
