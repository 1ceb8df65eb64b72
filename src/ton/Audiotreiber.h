#pragma once
// The audio driver under the engine host: opens the devices the host asks
// for, reports what it got, and runs two streams that call back into the
// host - the output stream on its render thread, the input stream (when
// opened with input) on a thread of its own.
//
// The host drives it from the main thread only: `oeffnen`, `starten`,
// `anhalten`, `fortsetzen`. A driver that converts rates does so itself: the
// host renders at the rate it passes to `starten`, whatever the device runs
// at. Implementations: PortAudio in the program, `OfflineTreiber` in tests
// and benchmarks.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Treiberfehler : public std::exception {
public:
    enum class Art {
        geraet,  // a device could not be opened
        start    // a stream could not be started
    };

    Treiberfehler(Art art, std::string text) : art_(art), text_(std::move(text)) {}

    Art art() const { return art_; }
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const Treiberfehler& o) const { return art_ == o.art_ && text_ == o.text_; }

private:
    Art art_;
    std::string text_;
};

// What the host asks for at one build.
struct Geraetewahl {
    std::string ausgangUID;  // empty: the system default
    std::string eingangUID;  // empty: the system default
    int64_t puffer = 0;      // buffer size in frames; 0 or less leaves the device's own
    bool mitEingang = false;
    bool echoUnterdruecken = false;  // voice processing on the input, where the platform has it
    // The input channels the host records from, counted from 0: a driver
    // that opens fewer channels than the device has opens at least these.
    std::vector<int64_t> eingangKanaele{0, 1};
};

// What the driver found when it opened the devices.
struct Geraetelage {
    double ausgangRate = 0.0;  // Hz of the output device
    double eingangRate = 0.0;  // Hz of the input device; 0 without input
    int64_t eingangKanaele = 0;
    double eingangLatenz = 0.0;  // seconds, as the devices report them
    double ausgangLatenz = 0.0;
    std::string ausgangName = "—";
    std::string eingangName = "—";
    std::optional<int64_t> puffer;  // the output device's buffer size, when it reports one
    // The largest block either stream hands over; the host sizes its input
    // scratch from it (a larger block is still handled, in pieces).
    int64_t hoechstBlock = 4096;
    // Log lines of the device choice ("Ausgang X nicht gesetzt (-1)"), in order.
    std::vector<std::string> meldungen;
};

// The host side of the two streams.
class Audioverbraucher {
public:
    virtual ~Audioverbraucher() = default;

    // One output block: `anzahl` frames into `links` and, when not null,
    // `rechts`. Render thread; must not allocate, block on I/O or log.
    virtual void ausgabe(float* links, float* rechts, int64_t anzahl) noexcept = 0;

    // One input block of `kanalzahl` non-interleaved channels at `abtastrate`.
    // Input thread; same rules.
    virtual void eingabe(const float* const* kanaele, int64_t kanalzahl, int64_t anzahl,
                         double abtastrate) noexcept = 0;
};

class Audiotreiber {
public:
    virtual ~Audiotreiber() = default;

    // Stops and closes whatever runs, then chooses and opens the devices of
    // `wahl` without starting them. An unknown UID falls back to the system
    // default. Throws Treiberfehler when no output can be opened (or, with
    // input, no input).
    virtual Geraetelage oeffnen(const Geraetewahl& wahl) = 0;

    // Starts the opened streams: output at `abtastrate`, calling
    // `verbraucher.ausgabe`; with input, the input stream calling
    // `verbraucher.eingabe`. Throws Treiberfehler; on failure nothing runs
    // and the devices stay opened.
    virtual void starten(double abtastrate, Audioverbraucher& verbraucher) = 0;

    // Stops both streams. When it returns, no callback runs or will run.
    virtual void anhalten() noexcept = 0;

    // Starts the opened streams again after they stopped (the host's quick
    // reaction to a configuration change). Throws Treiberfehler.
    virtual void fortsetzen() = 0;

    // Whether the output stream runs.
    virtual bool laeuft() const = 0;

    // Called, on any thread, when the device configuration changes under the
    // running streams (a device gone, a new rate). One handler; a new one
    // replaces the old.
    virtual void beiAenderung(std::function<void()> handler) = 0;
};
