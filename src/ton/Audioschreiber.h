#pragma once
// Writing mono audio files in the five export formats, whole or piece by
// piece. A writer takes runs of samples with `schreibe` and finishes the file
// with `abschliessen`; every error (creating the file, encoding, writing, the
// trailer, flushing, closing) is thrown from the call where it happens, so a
// broken file is never reported as written.
//
// WAV files written in pieces carry a valid header after every run: if the
// program dies halfway, the file holds everything written so far. A writer
// dropped without `abschliessen` closes its file as it stands.
//
// Synchronous, on the caller's thread (file I/O and encoding: never the render
// thread). One writer must not be used from two threads at once.

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "Audioformat.h"

class AudioschreibFehler : public std::exception {
public:
    enum class Art {
        anlegen,      // the target file cannot be created
        schreiben,    // writing, flushing or closing failed
        kodierer,     // the encoder or container refused
        abtastrate,   // the rate is unusable for the format
        zuLang        // more samples than the format's size fields can describe
    };

    static AudioschreibFehler anlegen(const std::filesystem::path& datei, const std::string& grund);
    static AudioschreibFehler schreiben(const std::filesystem::path& datei, const std::string& grund);
    static AudioschreibFehler kodierer(const std::string& grund);
    static AudioschreibFehler abtastrate(Audioformat format, double rate);
    static AudioschreibFehler zuLang(Audioformat format);

    Art art() const { return art_; }
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const AudioschreibFehler& o) const { return art_ == o.art_ && text_ == o.text_; }

private:
    AudioschreibFehler(Art art, std::string text) : art_(art), text_(std::move(text)) {}
    Art art_;
    std::string text_;
};

class Stueckschreiber {
public:
    virtual ~Stueckschreiber() = default;

    // Appends one run. An empty run writes nothing. Non-finite samples are
    // written as 0 in the integer and AAC formats; those formats also clamp
    // to -1 ... 1. Throws AudioschreibFehler; after a throw the writer takes
    // nothing more.
    virtual void schreibe(std::span<const float> werte) = 0;

    // Writes whatever the format keeps until the end (last frames, trailer,
    // sizes), flushes and closes the file. Throws AudioschreibFehler. A second
    // call does nothing.
    virtual void abschliessen() = 0;

    // Samples taken so far.
    virtual int64_t geschrieben() const = 0;
};

namespace Audioformate {

// The most samples a file of this format can describe: the 32-bit size
// fields of WAV (32-bit float) and AIFF (24-bit) end at about 6 h 12 min
// and 8 h 17 min at 48 kHz; the others have no practical limit.
int64_t hoechsteAnzahl(Audioformat format);

// A writer for `format` at the whole-number part of `abtastrate` into `nach`.
// Any file at `nach` is replaced; the new one is created exclusively (no
// following of a link planted there) with `modus` before the umask.
// WAV is the core's mono 32-bit float format.
std::unique_ptr<Stueckschreiber> stueckSchreiber(Audioformat format, double abtastrate,
                                                 const std::filesystem::path& nach,
                                                 mode_t modus = 0666);

// A whole signal in one call: WAV through the core WAV writer, the other
// formats through a chunk writer that is finished before returning.
void schreibe(std::span<const float> werte, double abtastrate, const std::filesystem::path& nach,
              Audioformat format);

}  // namespace Audioformate
