#pragma once
// Plays a finished session export (the preview) on an output device, outside
// the engine. The file is streamed: a feeder thread reads it into a ring that
// the audio thread empties, so an hour-long preview never sits in memory.
//
// Threads: `spielen`, `stoppen` and the destructor on the main thread. When a
// preview has played to its end, `fertig` is handed to the delivery function
// given at construction (a Qt caller passes one that queues it on the main
// thread); without one it runs on the feeder thread. After `stoppen` (or a
// new `spielen`) the old preview's `fertig` never runs.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Wiedergabe.h"

class SessionSpieler {
public:
    using Zustellung = std::function<void(std::function<void()>)>;

    // `geraet` must outlive the player.
    explicit SessionSpieler(Wiedergabegeraet& geraet, Zustellung zustellen = {});
    ~SessionSpieler();  // stops without `fertig`

    SessionSpieler(const SessionSpieler&) = delete;
    SessionSpieler& operator=(const SessionSpieler&) = delete;

    // Run when a preview has played to its end; initially nothing.
    void fertigSetzen(std::function<void()> fertig);

    // Stops any running preview (without `fertig`) and plays `datei`, a WAV
    // file (32-bit float, 16- or 24-bit PCM, channels averaged) at its own
    // rate on the device with `geraetUID` ("" = system default). With
    // VINDORA_STUMM set to "1" it plays silently and still ends normally.
    // Throws SpielerFehler.
    void spielen(const std::filesystem::path& datei, const std::string& geraetUID);

    // Stops the preview at once; `fertig` is not run.
    void stoppen();

    // True from `spielen` until the end was reached or `stoppen` was called.
    bool spielt() const;

private:
    struct Kern;
    struct Lauf;

    Wiedergabegeraet& geraet_;
    Zustellung zustellen_;
    std::shared_ptr<Kern> kern_;
    std::unique_ptr<Lauf> lauf_;
};
