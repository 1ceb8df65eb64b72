#pragma once
// The audio driver of the program: PortAudio, and through it whatever the
// machine has - ALSA, PulseAudio or PipeWire behind ALSA, or a JACK server.
//
// Two streams, each on a device of its own choice: the output stream (two
// channels, or one on a mono device) calls the host's render entry on
// PortAudio's callback thread; the input stream calls the input entry on its
// own callback thread (under JACK both run one after the other on JACK's
// process thread). Both open at the device's own rate. The host renders at the
// rate it passes to `starten`; where the output device cannot run at that
// rate, `Ausgangswandler` converts. The input is handed over at its own rate
// (the host resamples it).
//
// Threads: `oeffnen`, `starten`, `anhalten`, `fortsetzen` and `beiAenderung`
// on the host's main thread; `laeuft` on any thread. A watch thread of the
// driver looks at the streams every `takt` and at the device list every two
// seconds; when a stream has ended by itself (a device gone, the JACK server
// stopped) or the list changed, it calls the change handler - on the watch
// thread, so the host hops to its main thread itself.
//
// PortAudio reads the device list only when it is initialised anew, so every
// `oeffnen` lets go of PortAudio and takes it again: a device plugged in
// since the last build is found (unless someone else, such as the session
// preview, holds PortAudio at that moment).
//
// A JACK stream whose server went away cannot be stopped or closed any more
// (PortAudio would wait for the dead server for minutes): it is abandoned,
// and PortAudio stays initialised for the rest of the process. JACK is then
// usable again only after a restart of the program; other devices are.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Audiogeraete.h"
#include "Audiotreiber.h"

class PortAudioTreiber final : public Audiotreiber {
public:
    // What a build asks of the devices, worked out from the device list.
    struct Plan {
        std::optional<uint32_t> ausgang;          // the listed device the output UID names
        std::optional<uint32_t> eingang;          // with input: the listed device the input UID names
        std::optional<uint32_t> standardAusgang;  // the system default output
        std::optional<uint32_t> standardEingang;  // with input: the system default input
        std::optional<int64_t> puffer;            // frames per buffer, when asked for and usable
        std::vector<std::string> meldungen;       // log lines of the choice

        bool operator==(const Plan&) const = default;
    };

    // The device choice: a UID that names a listed device picks it (empty or
    // unknown UIDs leave the system default); with input and echo
    // cancellation on, the UIDs are not applied and the unavailable echo
    // cancellation is reported. Buffer sizes above 0 that fit 32 bits apply.
    static Plan planen(const Geraetewahl& wahl, Geraetequelle& quelle);

    // Input channels to open on a device with `vorhanden` channels: up to the
    // highest chosen one, at least two, never more than the device has.
    static int64_t eingangKanalzahl(int64_t vorhanden, std::span<const int64_t> gewaehlt);

    explicit PortAudioTreiber(std::chrono::milliseconds takt = std::chrono::milliseconds(250));
    ~PortAudioTreiber() override;
    PortAudioTreiber(const PortAudioTreiber&) = delete;
    PortAudioTreiber& operator=(const PortAudioTreiber&) = delete;

    Geraetelage oeffnen(const Geraetewahl& wahl) override;
    void starten(double abtastrate, Audioverbraucher& verbraucher) override;
    void anhalten() noexcept override;
    void fortsetzen() override;
    bool laeuft() const override;
    void beiAenderung(std::function<void()> handler) override;

    // Whether the output is converted from the host's rate (tests, log).
    bool wandelt() const;
    // The name PortAudio's JACK client got ("Vindora", or with a suffix when
    // the name was taken); empty without a JACK server.
    std::string jackName() const;

private:
    struct Zustand;
    std::unique_ptr<Zustand> z_;
};
