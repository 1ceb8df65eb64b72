#pragma once
// The persisted settings the engine host reads when it builds its device
// set-up and re-applies after every build. The host knows no Qt and no settings store: the application hands
// it an implementation over its settings facade. Values arrive already
// checked (known choices, sane ranges); the host still parses the channel
// list itself.

#include <cstdint>
#include <string>

class TonEinstellungen {
public:
    virtual ~TonEinstellungen() = default;

    // UID of the output device; empty: the system default.
    virtual std::string ausgangGeraet() const = 0;
    // UID of the input device; empty: the system default.
    virtual std::string eingangGeraet() const = 0;
    // Device buffer size in frames; 0 leaves the device's own size.
    virtual int64_t puffer() const = 0;
    // Voice-processing echo cancellation on the input.
    virtual bool echoUnterdruecken() const = 0;
    // Input channels, counted from 1 and joined by "+" ("1+2").
    virtual std::string eingangKanaele() const = 0;

    // Latency compensation in ms; negative: the measured device latency.
    virtual double latenzMs() const = 0;
    // Keep the pitch when the tempo changes.
    virtual bool zeitdehnen() const = 0;
    // Tracks keep their place in time under the hand and the tricks.
    virtual bool slip() const = 0;
    // Platter motor spin-up time and the resting-hand time, seconds.
    virtual double anlaufZeit() const = 0;
    virtual double handStillNach() const = 0;
    // Metronome volume 0 ... 1.
    virtual double metronomLautstaerke() const = 0;
};
