#pragma once
// The camera of the video turntable. It keeps the latest camera picture,
// which the turntable shows while the camera is on, and, while the model
// lets it collect, the time-stamped pictures of at most the last 65 seconds,
// from which the model builds the turntable's frames when a recording on
// engine track 4 ends.
//
// Threads: `starten` and `stoppen` come from the main thread. The camera
// has a thread of its own (made at the first start) that opens and closes
// the source and receives every picture, one at a time; pictures are scaled
// to at most 384 pixels wide there, before anyone sees them. `sperre_`
// guards the latest picture and the collection; the main thread holds it
// only for a few reads and writes, never while calling other code.
// Pictures are stamped with the arrival time on `uhr`, the clock the model
// notes the start of a recording with.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Kameraquelle.h"
#include "Videodatei.h"

class Kameraaufnahme {
public:
    // The span of the collection in seconds.
    static constexpr double kFenster = 65.0;

    // The system's camera (V4L2 through FFmpeg) and the monotonic clock in
    // seconds; touches no camera until the first start.
    Kameraaufnahme();
    Kameraaufnahme(std::unique_ptr<Kameraquelle> quelle, std::function<double()> uhr);
    // Stops the camera and waits for its thread.
    ~Kameraaufnahme();
    Kameraaufnahme(const Kameraaufnahme&) = delete;
    Kameraaufnahme& operator=(const Kameraaufnahme&) = delete;

    // Linux asks no one: access is the device's file permission, which the
    // first start reports (Videofehler::kameraVerweigert). Always true.
    static bool erlauben() { return true; }

    // Main thread. Makes the camera's input on the first call (throws
    // Videofehler::keineKamera, Videofehler::kameraVerweigert or
    // Kamerafehler; nothing is set up then), then starts the pictures.
    // Later calls only restart: the camera is not chosen again.
    void starten();
    // Main thread. Stops the pictures and clears the latest picture and the
    // collection (collecting is switched off); returns at once.
    void stoppen();

    // The camera's name; empty until the first successful start.
    const std::string& geraetName() const { return geraetName_; }
    // The latest picture (Format_RGB32 or premultiplied ARGB32, at most 384
    // wide); a null image after a stop until the next picture.
    QImage letztes() const;

    // The collection, switched by the model. Each call holds the lock once.
    // Switches collecting; `leeren` empties the collection first.
    void sammlungSetzen(bool sammeln, bool leeren);
    bool sammelt() const;
    // Ends collecting and hands over what was collected, oldest first.
    std::vector<Videodatei::Zeitbild> sammlungNehmen();
    size_t gesammeltAnzahl() const;

    // Camera thread: one picture from the source (any size, 32-bit).
    void bildAngekommen(const QImage& roh);

    // The stored size of a camera picture w x h: scaled by min(1, 384 / w),
    // each side widened to a whole pixel.
    static void zielgroesse(int w, int h, int& breite, int& hoehe);

private:
    void laufen();

    std::unique_ptr<Kameraquelle> quelle_;
    std::function<double()> uhr_;
    bool eingerichtet_ = false;  // main thread only
    std::string geraetName_;     // main thread only

    // What the main thread asks of the camera thread.
    std::mutex steuerung_;
    std::condition_variable neu_;
    bool sollLaufen_ = false;
    bool ende_ = false;
    uint64_t befehl_ = 0;  // counts starts and stops
    std::thread faden_;

    mutable std::mutex sperre_;
    bool annehmen_ = false;  // between a start and a stop
    QImage letztes_;
    bool sammeln_ = false;
    std::deque<Videodatei::Zeitbild> gesammelt_;
};
