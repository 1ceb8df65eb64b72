#include "Treiberwahl.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "OfflineTreiber.h"

namespace {

// The offline driver with a clock: a thread of its own asks for one block
// every block's worth of time and drops it, and hands in silent input, so
// the engine runs as on a device (its watchdog sees the output move) without
// a sound. Stands in until the program has a driver for real devices.
class StummerTreiber final : public Audiotreiber {
public:
    static constexpr int64_t kBlock = 512;

    StummerTreiber() : links_(kBlock), rechts_(kBlock), stille_(kBlock) {}
    ~StummerTreiber() override {
        ende_.store(true);
        if (takt_.joinable()) takt_.join();
        innen_.anhalten();
    }

    Geraetelage oeffnen(const Geraetewahl& wahl) override {
        Geraetelage l = innen_.oeffnen(wahl);
        l.hoechstBlock = kBlock;
        return l;
    }
    void starten(double abtastrate, Audioverbraucher& verbraucher) override {
        innen_.starten(abtastrate, verbraucher);
        rate_.store(abtastrate);
        if (!takt_.joinable()) takt_ = std::thread([this] { laufen(); });
    }
    // The inner driver waits for a block in progress: none runs afterwards.
    void anhalten() noexcept override { innen_.anhalten(); }
    void fortsetzen() override { innen_.fortsetzen(); }
    bool laeuft() const override { return innen_.laeuft(); }
    void beiAenderung(std::function<void()> handler) override { innen_.beiAenderung(std::move(handler)); }

private:
    // The stand-in's render thread; the buffers are made beforehand.
    void laufen() {
        using Uhr = std::chrono::steady_clock;
        auto naechster = Uhr::now();
        while (!ende_.load()) {
            const double rate = rate_.load();
            const double sekunden = static_cast<double>(kBlock) / (rate > 1000.0 ? rate : 48000.0);
            naechster += std::chrono::duration_cast<Uhr::duration>(std::chrono::duration<double>(sekunden));
            // After a stall it picks up from now instead of catching up in a burst.
            if (naechster < Uhr::now() - std::chrono::milliseconds(100)) naechster = Uhr::now();
            std::this_thread::sleep_until(naechster);
            innen_.eingabe(stille_);
            innen_.ausgabeBlock(links_, rechts_);
        }
    }

    OfflineTreiber innen_;
    std::vector<float> links_, rechts_, stille_;
    std::atomic<double> rate_{48000.0};
    std::atomic<bool> ende_{false};
    std::thread takt_;
};

}  // namespace

namespace Treiberwahl {

std::unique_ptr<Audiotreiber> treiber() {
    if (std::getenv("VINDORA_ERSTBILD")) return std::make_unique<OfflineTreiber>();
    return std::make_unique<StummerTreiber>();
}

}  // namespace Treiberwahl
