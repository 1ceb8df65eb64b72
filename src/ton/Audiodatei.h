#pragma once
// The one reader of audio files from outside: every file is offered to the
// core WAV reader first; whatever it refuses is decoded with FFmpeg. The
// result is one mono signal (the plain average of all channels) at the
// file's own rate; callers resample it to the engine rate.
//
// Files from outside are untrusted. FFmpeg may open only the file itself (the
// "file" protocol) and only audio containers, so a playlist, a concat script
// or a network address inside a file never makes the import read anything
// else; probing is capped, and decoding stops at the caller's limit.
//
// Synchronous and stateless; any thread but the render thread.

#include <array>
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
        unlesbar,   // not an audio file this reader can open, or no samples
        lesefehler  // reading or decoding failed; carries the decoder's own text
    };

    // "„" + name + "“ ist keine lesbare Audiodatei."
    static AudiodateiFehler unlesbar(const std::filesystem::path& datei);
    static AudiodateiFehler lesefehler(std::string text);

    Art art() const { return art_; }
    // The file's name for `unlesbar`.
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
// `grenze` when given. Throws AudiodateiFehler: `unlesbar` when no reader can
// open the file or it holds no samples, `lesefehler` when reading fails.
Inhalt lese(const std::filesystem::path& datei, std::optional<Grenze> grenze = std::nullopt);

// Demuxers FFmpeg may use (audio containers only).
inline constexpr const char* erlaubteBehaelter = "wav,w64,aiff,caf,mov,mp3,flac,aac,ogg,matroska";

}  // namespace Audiodatei
