#pragma once
// The core's own audio file: mono 32-bit float WAV. The writer produces
// exactly that; the reader takes the common variants (32-bit float, 16- and
// 24-bit PCM, any channel count mixed down to mono).
//
// Files come from outside, so the reader treats a malformed file as a normal
// input: every header field is bounds-checked, chunk arithmetic runs in 64
// bits, and any fault ends in a `WavFehler`, never in a crash. Both functions
// block on the file system; never call them on the render thread.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class WavFehler : public std::exception {
public:
    enum class Art { formatNichtUnterstuetzt, keinRIFF, keineDaten };

    // "Format " + format number + ", " + bit depth + " Bit".
    static WavFehler formatNichtUnterstuetzt(int64_t format, int64_t bits);
    static WavFehler keinRIFF() { return WavFehler(Art::keinRIFF, "Keine RIFF/WAVE-Datei"); }
    static WavFehler keineDaten() { return WavFehler(Art::keineDaten, "Keine Audiodaten"); }

    Art art() const { return art_; }
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

    bool operator==(const WavFehler& o) const { return art_ == o.art_ && text_ == o.text_; }

private:
    WavFehler(Art art, std::string text) : art_(art), text_(std::move(text)) {}
    Art art_;
    std::string text_;
};

namespace WavDatei {

// Sample rates the reader accepts. Anything else is a damaged header; a
// claimed 1 Hz would otherwise blow up 48000-fold when resampled.
inline constexpr double kKleinsteRate = 1000.0;
inline constexpr double kGroessteRate = 768000.0;

struct Inhalt {
    std::vector<float> werte;  // mono
    double abtastrate = 0;     // the file's own rate
};

// Writes `werte` as a mono 32-bit float WAV at the whole-number part of
// `abtastrate`, replacing any file at `nach`. Throws std::length_error when
// the data would not fit the 32-bit RIFF sizes and std::invalid_argument for
// a rate outside 0 ... 2^30 - 1, instead of writing a corrupt file; file-system
// errors arrive as std::filesystem::filesystem_error.
void schreibe(std::span<const float> werte, double abtastrate, const std::filesystem::path& nach);

// Reads a WAV file, channels averaged to mono. Throws WavFehler for a file
// that is not RIFF/WAVE, has no data or no usable rate (outside 1 kHz ...
// 768 kHz), or an encoding it does not decode; std::filesystem::filesystem_error
// when the file cannot be read. At most `hoechstens` samples are decoded (the
// rest of a longer file is ignored), so a caller never receives more than it
// can hold. Only chunk headers and the kept data are read from the file.
//
// The chunk walk stays inside the declared RIFF size (0 and 0xFFFFFFFF, left
// by unfinished writers, mean the file's end; a walk that finds no format or
// data inside a too small RIFF size goes on to the file's end), never past
// the file's real size, and looks at no more than 1024 chunks; a later
// "fmt " or "data" chunk replaces an earlier one. Anything but a regular
// file (a pipe, a device) is refused without waiting for it.
Inhalt lese(const std::filesystem::path& von, std::optional<int64_t> hoechstens = std::nullopt);

// The same on bytes already in memory.
Inhalt leseBytes(std::span<const uint8_t> bytes, std::optional<int64_t> hoechstens = std::nullopt);

}  // namespace WavDatei
