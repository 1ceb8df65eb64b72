#pragma once
// The one reader of audio files from outside: every file is offered to the
// core WAV reader first; whatever it refuses is decoded with FFmpeg. The
// result is one mono signal (the plain average of all channels) at the
// file's own rate; callers resample it to the engine rate.
//
// Files from outside are untrusted. FFmpeg reads only the file the import
// opened and checked itself (a regular file, opened without waiting, see
// Lesedatei) and only audio containers; a playlist, a concat script or a
// reference inside a file never makes it open anything else. What one file
// may cost is capped: no FFmpeg allocation above `kGroessterFFmpegBlock`
// (FFmpeg's own limit, set once for the whole process, so it also binds the
// export encoders and any later FFmpeg user), at most `kGleichzeitigFFmpeg`
// FFmpeg imports at a time in the process (the set loader's five parallel
// reads; a sixth waits), 2 s for the probe, 2 s without a new sample while
// decoding, 30 s in all; decoding stops at the caller's limit. A file over
// a limit is refused with its own sentence (`zuAufwendig`). FFmpeg's own log
// is switched off for the process at the same time.
//
// Samples that are not finite (NaN, infinity) are replaced by 0 here, once
// for every file, and the audio log names the file and the count.
//
// Synchronous and stateless; any thread but the render thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "WavDatei.h"

class AudiodateiFehler : public std::exception {
public:
    enum class Art {
        unlesbar,     // not an audio file this reader can open, or FFmpeg found no samples
        lesefehler,   // reading or decoding failed; carries the decoder's own text
        zuAufwendig   // reading would take more memory or time than an import may
    };

    // "„" + name + "“ ist keine lesbare Audiodatei."
    static AudiodateiFehler unlesbar(const std::filesystem::path& datei);
    static AudiodateiFehler lesefehler(std::string text);
    // "„" + name + "“ verlangt beim Lesen mehr Speicher, als eine Audiodatei darf."
    static AudiodateiFehler zuVielSpeicher(const std::filesystem::path& datei);
    // "„" + name + "“ braucht zum Lesen länger, als eine Audiodatei darf."
    static AudiodateiFehler zuLangsam(const std::filesystem::path& datei);

    Art art() const { return art_; }
    // The file's name for `unlesbar` and `zuAufwendig`.
    const std::string& name() const { return name_; }
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const AudiodateiFehler& o) const { return art_ == o.art_ && text_ == o.text_; }

private:
    AudiodateiFehler(Art art, std::string name, std::string text)
        : art_(art), name_(std::move(name)), text_(std::move(text)) {}
    Art art_;
    std::string name_;
    std::string text_;
};

namespace Audiodatei {

// Content types for the open panel and the crate's drop target.
inline constexpr std::array<std::string_view, 1> typen = {"audio/*"};

// Extensions the crate accepts for a dropped file (compared in lower case).
inline constexpr std::array<std::string_view, 12> endungen = {
    "wav", "wave", "aif", "aiff", "aifc", "caf", "m4a", "mp4", "aac", "mp3", "flac", "alac"};

bool akzeptiert(const std::filesystem::path& datei);

using Inhalt = WavDatei::Inhalt;

// What the caller can hold: at most `werte` samples at `abtastrate` (a
// track's capacity at the engine rate). A file at another rate is cut at the
// same duration, so it is never cut short by the rate difference.
struct Grenze {
    int64_t werte = 0;
    double abtastrate = 0;
};

// Reads `datei` into mono samples at the file's rate, at most the duration of
// `grenze` when given. A WAV file the core reader takes is returned as that
// reader gives it, so one whose data chunk holds no whole frame gives an
// empty list. Throws AudiodateiFehler: `unlesbar` when no reader can open the
// file or FFmpeg decodes no sample from it, `zuAufwendig` over a limit,
// `lesefehler` when reading fails.
Inhalt lese(const std::filesystem::path& datei, std::optional<Grenze> grenze = std::nullopt);

// Demuxers FFmpeg may use (audio containers only).
inline constexpr const char* kErlaubteAudioBehaelter = "wav,w64,aiff,caf,mov,mp3,flac,aac,ogg,matroska";

// The largest block FFmpeg may allocate. Decoding a track needs blocks of a
// few hundred kilobytes; 64 MiB still holds a 4K video frame for a later
// FFmpeg user of the process.
inline constexpr size_t kGroessterFFmpegBlock = size_t{64} << 20;
// FFmpeg imports running at once in the process.
inline constexpr int kGleichzeitigFFmpeg = 5;

}  // namespace Audiodatei
