#pragma once
// Reads one section from the start of a video file for the video turntable:
// first the file's duration, then the section's pictures (upright, at most
// 384 pixels wide, both sides even, at an even rate of at most 30 a second)
// and its sound (mono at the engine's rate, exactly as long as the section).
//
// Video files come from outside and are untrusted. FFmpeg may open only the
// file itself (the "file" protocol, a regular file) and only the video and
// audio containers of `kErlaubteVideoBehaelter`, so a playlist, a concat script or
// a network address inside a file never makes the reader touch anything
// else. The file's size, its duration, the size of its pictures and the
// number of pictures decoded for a section are capped (`Grenzen`); every
// refusal is a Videofehler with a German text.
//
// Threads: `dauer` and `lesen` block while they decode and keep no state, so
// several may run at once on any thread but the GUI thread; the model runs
// them through `dauerImHintergrund` and `lesenImHintergrund`, which decode on
// a pool thread and hand the outcome to the GUI thread. A read changes
// nothing outside its result: the caller applies it only after success.

#include <QImage>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "Videofehler.h"

class QObject;

namespace Videodatei {

// Content types for the open panel (movie, MPEG-4 and QuickTime movie, any video).
inline constexpr std::array<std::string_view, 3> typen = {"video/*", "video/mp4", "video/quicktime"};

// Demuxers FFmpeg may use: video containers, and audio containers so that a
// sound file is told apart from a broken one ("Die Datei enthält kein Video.").
inline constexpr const char* kErlaubteVideoBehaelter =
    "mov,avi,matroska,mpegts,mpeg,flv,asf,ogg,wav,w64,aiff,caf,mp3,flac,aac";

// The widest picture the turntable keeps.
inline constexpr int kBreite = 384;
// The tallest: a tall picture scaled only to the width would hold megabytes
// (384 x 8192 is 12 MB); an upright 1080 x 1920 still gives 384 x 682.
inline constexpr int kHoehe = 1024;
// A read stops as soon as it holds more than this many pictures.
inline constexpr int kHoechstePaare = 1200;

// Caps on what a file may ask of the reader.
struct Grenzen {
    int64_t bytes = int64_t{8} << 30;  // file size: 8 GiB
    double sekunden = 24.0 * 3600.0;   // the file's duration
    double abschnitt = 60.0;           // the section a read may ask for
    int seite = 8192;                  // the longer side of a stored picture
    int64_t quellbilder = 20000;       // pictures decoded for one section
    // Decoding work: pictures decoded a second times their pixels, at most
    // 3840 x 2160 at 60 a second, the largest a camera commonly records.
    int64_t pixelJeSekunde = int64_t{3840} * 2160 * 60;
    // The decoder's own pictures (its threads and reference pictures).
    int64_t dekoderBytes = int64_t{320} << 20;
    // Data read without a new picture (beyond room for a few coded pictures)
    // before a read gives up: a zero-filled or sparse tail ends here.
    int64_t ohneBild = int64_t{16} << 20;
    // Data read while a file is opened (its headers, an index at its end,
    // and the packets FFmpeg probes, at most 10 MB of them).
    int64_t kopf = int64_t{64} << 20;
};

// A picture with its time in seconds.
struct Zeitbild {
    double zeit = 0.0;
    QImage bild;
};

// What a read delivers.
struct Ergebnis {
    std::vector<QImage> bilder;  // Format_RGB32, all of one size, even sides
    std::vector<float> ton;      // mono at the requested rate
    double bilderJeSekunde = 30.0;
};

struct Groesse {
    int breite = 0;
    int hoehe = 0;
    bool operator==(const Groesse&) const = default;
};

// The file's duration in seconds. Throws Videofehler: keinBild without a
// video stream, keinLeser for a file it cannot or may not read.
double dauer(const std::filesystem::path& datei, const Grenzen& grenzen = {});

// The section [start, start + sekunden) with its sound at `abtastrate` Hz.
// Throws Videofehler: keinBild without a video stream or without any
// picture in the section, keinLeser for every other refusal. Sound problems
// never fail a read: missing or unreadable sound is silence. With the
// environment variable VINDORA_OHNE_TON set to "1" the sound is silence.
Ergebnis lesen(const std::filesystem::path& datei, double start, double sekunden, double abtastrate,
               const Grenzen& grenzen = {});

// Pictures at the even rate `fps` over `sekunden`: bildanzahl(sekunden, fps)
// of them, picture i the one whose time is nearest to i / fps (ties take the
// later one; the search never moves back). `bilder` must not be empty.
std::vector<QImage> gleichmaessig(const std::vector<Zeitbild>& bilder, double sekunden, double fps);
// The same choice as indexes into `zeiten` (in time order, not empty).
std::vector<size_t> gleichmaessigeAuswahl(const std::vector<double>& zeiten, double sekunden, double fps);

// max(1, sekunden * fps rounded half away from zero).
int64_t bildanzahl(double sekunden, double fps);
// The picture rate of a section: min(30, 600 / sekunden) from 0.1 s on, else 30.
double bildrate(double sekunden);
// The stored size for an upright w x h picture: scaled to at most 384 wide
// and 1024 tall (never up), each side rounded to an even number (halves
// away), at least 2.
Groesse ausgabegroesse(double w, double h);

// Runs `dauer` or `lesen` on a pool thread and calls `fertig` on the GUI
// thread with the value or the error, unless `kontext` (when given) is gone
// by then. Needs a running QCoreApplication.
using DauerAntwort = std::variant<double, Videofehler>;
using LeseAntwort = std::variant<Ergebnis, Videofehler>;
void dauerImHintergrund(const std::filesystem::path& datei, QObject* kontext,
                        std::function<void(DauerAntwort)> fertig);
void lesenImHintergrund(const std::filesystem::path& datei, double start, double sekunden, double abtastrate,
                        QObject* kontext, std::function<void(LeseAntwort)> fertig);

}  // namespace Videodatei
