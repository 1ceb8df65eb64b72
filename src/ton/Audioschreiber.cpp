/*
 * Turns mono float samples into audio files and reports failures as AudioschreibFehler with German
 * texts. `stueckSchreiber` checks the rate, then picks a writer: WAV goes straight to a file
 * descriptor here, the other formats go to FFmpegSchreiber. The caller passes runs to `schreibe`
 * and ends with `abschliessen`. The free `schreibe` does all this in one call, except that it
 * hands WAV to WavDatei and translates its exceptions.
 */
#include "Audioschreiber.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "FFmpegSchreiber.h"
#include "Privatordner.h"
#include "WavDatei.h"

// ---------------------------------------------------------------- errors

AudioschreibFehler AudioschreibFehler::anlegen(const std::filesystem::path& datei, const std::string& grund) {
    return {Art::anlegen, "„" + datei.filename().string() + "“ kann nicht angelegt werden: " + grund};
}

AudioschreibFehler AudioschreibFehler::schreiben(const std::filesystem::path& datei, const std::string& grund) {
    return {Art::schreiben, "„" + datei.filename().string() + "“ konnte nicht geschrieben werden: " + grund};
}

AudioschreibFehler AudioschreibFehler::kodierer(const std::string& grund) {
    return {Art::kodierer, "Kodierer: " + grund};
}

// NaN and infinity appear as 0 in the text. A huge finite rate such as 1e300 has more digits than
// the buffer holds; snprintf cuts it to 63 characters.
AudioschreibFehler AudioschreibFehler::abtastrate(Audioformat format, double rate) {
    char zahl[64];
    std::snprintf(zahl, sizeof zahl, "%.0f", std::isfinite(rate) ? rate : 0.0);
    return {Art::abtastrate, "Abtastrate " + std::string(zahl) + " Hz ist für " +
                                 std::string(Audioformate::titel(format)) + " nicht möglich"};
}

AudioschreibFehler AudioschreibFehler::zuLang(Audioformat format) {
    return {Art::zuLang, "Zu lang für " + std::string(Audioformate::titel(format)) + ": höchstens " +
                             std::to_string(Audioformate::hoechsteAnzahl(format)) +
                             " Samples. FLAC fasst auch längere Aufnahmen."};
}

namespace {

// ---------------------------------------------------------------- WAV

// The core format (mono 32-bit float), written in runs. The header is
// rewritten after every run, so the file is complete at every step.
class WavStueckschreiber final : public Stueckschreiber {
public:
    WavStueckschreiber(uint32_t rate, std::filesystem::path nach, mode_t modus)
        : rate_(rate), pfad_(std::move(nach)) {
        ::unlink(pfad_.c_str());  // a failure is decided by the exclusive create
        try {
            fd_ = neueDateiExklusiv(pfad_, modus);
        } catch (const std::system_error& e) {
            throw AudioschreibFehler::anlegen(pfad_, e.code().message());
        }
        // The header starts with zero sizes; samples follow from byte 44 and later runs patch just
        // the two size fields. If this write throws, the destructor does not run, but `scheitern`
        // has already closed the descriptor.
        uint8_t kopf[44];
        kopfBauen(kopf, 0);
        schreibeGanz(kopf, sizeof kopf);
    }

    ~WavStueckschreiber() override {
        if (fd_ >= 0) ::close(fd_);
    }

    void schreibe(std::span<const float> werte) override {
        if (werte.empty()) return;
        pruefeOffen();
        // Compared by subtraction before any byte goes out, so a refused run leaves data and sizes
        // as they were. The check also keeps the 32-bit size sums below from wrapping.
        if (static_cast<int64_t>(werte.size()) >
            Audioformate::hoechsteAnzahl(Audioformat::wav) - anzahl_)
            throw AudioschreibFehler::zuLang(Audioformat::wav);
        // WAV samples are little-endian: on such a machine the floats in memory already are the
        // file's bytes, elsewhere each one is reordered.
        if constexpr (std::endian::native == std::endian::little) {
            schreibeGanz(werte.data(), werte.size_bytes());
        } else {
            std::vector<uint8_t> bytes(werte.size_bytes());
            for (size_t i = 0; i < werte.size(); ++i)
                legeU32(bytes.data() + 4 * i, std::bit_cast<uint32_t>(werte[i]));
            schreibeGanz(bytes.data(), bytes.size());
        }
        anzahl_ += static_cast<int64_t>(werte.size());
        // Data first, sizes second: the header never claims more than is there.
        uint8_t groesse[4];
        // 1000 samples in all give 4036 here and 4000 in the data size at byte 40.
        legeU32(groesse, 36u + 4u * static_cast<uint32_t>(anzahl_));
        schreibeAn(groesse, 4, 4);
        legeU32(groesse, 4u * static_cast<uint32_t>(anzahl_));
        schreibeAn(groesse, 4, 40);
    }

    void abschliessen() override {
        // A closed descriptor means finished or failed. After a failed write this throws again, so
        // a caller that swallowed the first error still learns of it here.
        if (fd_ < 0) {
            if (kaputt_) throw AudioschreibFehler::schreiben(pfad_, "bereits fehlgeschlagen");
            return;
        }
        // `fd_` is cleared before closing, even if close fails: the destructor must not close the
        // same number again, which may belong to another file by then.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw AudioschreibFehler::schreiben(pfad_, std::strerror(errno));
    }

    int64_t geschrieben() const override { return anzahl_; }

private:
    static void legeU32(uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }
    static void legeU16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }

    // Fills the 44 header bytes. The RIFF size leaves out its own tag and size field, hence 36
    // plus the data.
    void kopfBauen(uint8_t* k, uint32_t datenBytes) const {
        std::memcpy(k, "RIFF", 4);
        legeU32(k + 4, 36u + datenBytes);
        std::memcpy(k + 8, "WAVEfmt ", 8);
        legeU32(k + 16, 16);
        legeU16(k + 20, 3);  // IEEE float
        legeU16(k + 22, 1);
        legeU32(k + 24, rate_);
        // Bytes per second: 48000 Hz gives 192000. `ganzeRate` caps the rate at 2^30 - 1, so the
        // product still fits 32 bits.
        legeU32(k + 28, rate_ * 4u);
        legeU16(k + 32, 4);
        legeU16(k + 34, 32);
        std::memcpy(k + 36, "data", 4);
        legeU32(k + 40, datenBytes);
    }

    void pruefeOffen() const {
        if (fd_ < 0) throw AudioschreibFehler::schreiben(pfad_, kaputt_ ? "bereits fehlgeschlagen" : "bereits abgeschlossen");
    }

    // Takes the error number as an argument because close may overwrite errno before the message
    // is built.
    [[noreturn]] void scheitern(int nummer) {
        kaputt_ = true;
        ::close(fd_);
        fd_ = -1;
        throw AudioschreibFehler::schreiben(pfad_, std::strerror(nummer));
    }

    // write may take less than asked, so the loop goes on with the rest. A signal causes a retry;
    // a result of 0 counts as a full disk, or the loop could spin forever.
    void schreibeGanz(const void* daten, size_t laenge) {
        auto p = static_cast<const uint8_t*>(daten);
        while (laenge > 0) {
            const ssize_t n = ::write(fd_, p, laenge);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) scheitern(n < 0 ? errno : ENOSPC);
            p += n;
            laenge -= static_cast<size_t>(n);
        }
    }

    // pwrite leaves the file position alone, so after patching the header the next run still lands
    // at the end.
    void schreibeAn(const void* daten, size_t laenge, off_t stelle) {
        auto p = static_cast<const uint8_t*>(daten);
        while (laenge > 0) {
            const ssize_t n = ::pwrite(fd_, p, laenge, stelle);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) scheitern(n < 0 ? errno : ENOSPC);
            p += n;
            stelle += n;
            laenge -= static_cast<size_t>(n);
        }
    }

    uint32_t rate_;
    std::filesystem::path pfad_;
    int fd_ = -1;
    int64_t anzahl_ = 0;
    // Tells a failed writer from a finished one; both have `fd_` at -1.
    bool kaputt_ = false;
};

// The whole-number part of the rate, as the WAV header and the encoders take
// it; nothing for a rate that is not finite or out of 1 ... 2^30 - 1.
std::optional<uint32_t> ganzeRate(double rate) {
    // NaN would pass both range comparisons below, and converting it to an integer is undefined.
    if (!std::isfinite(rate)) return std::nullopt;
    // 44100.7 becomes 44100; 0.5 becomes 0 and is refused.
    const double t = std::trunc(rate);
    if (t < 1.0 || t > 1073741823.0) return std::nullopt;
    return static_cast<uint32_t>(t);
}

}  // namespace

namespace Audioformate {

int64_t hoechsteAnzahl(Audioformat format) {
    switch (format) {
        // Gives 1073741814 samples, whose RIFF size of 4294967292 just fits 32 bits.
        case Audioformat::wav: return (0xFFFFFFFFll - 36) / 4;        // RIFF size = 36 + 4n
        case Audioformat::aiff: return (0xFFFFFFFFll - 1024) / 3;     // FORM size, headers generously
        default: return std::numeric_limits<int64_t>::max();
    }
}

std::unique_ptr<Stueckschreiber> stueckSchreiber(Audioformat format, double abtastrate,
                                                 const std::filesystem::path& nach, mode_t modus) {
    // Checked before a writer exists, so an unusable rate leaves a file already at `nach`
    // untouched. The upper bound also makes the cast to int below lossless.
    const auto rate = ganzeRate(abtastrate);
    if (!rate) throw AudioschreibFehler::abtastrate(format, abtastrate);
    if (format == Audioformat::wav) return std::make_unique<WavStueckschreiber>(*rate, nach, modus);
    return std::make_unique<FFmpegSchreiber>(format, static_cast<int>(*rate), nach, modus);
}

void schreibe(std::span<const float> werte, double abtastrate, const std::filesystem::path& nach,
              Audioformat format) {
    if (format == Audioformat::wav) {
        // The core writer; its errors in this family's terms.
        if (!ganzeRate(abtastrate)) throw AudioschreibFehler::abtastrate(format, abtastrate);
        if (static_cast<int64_t>(werte.size()) > hoechsteAnzahl(format))
            throw AudioschreibFehler::zuLang(format);
        // Callers need to catch just AudioschreibFehler for these three kinds; other exceptions,
        // such as a failed allocation, pass through unchanged.
        try {
            WavDatei::schreibe(werte, abtastrate, nach);
        } catch (const std::filesystem::filesystem_error& e) {
            throw AudioschreibFehler::schreiben(nach, e.code().message());
        } catch (const std::length_error&) {
            throw AudioschreibFehler::zuLang(format);
        } catch (const std::invalid_argument&) {
            throw AudioschreibFehler::abtastrate(format, abtastrate);
        }
        return;
    }
    // If a run throws, the writer is destroyed without `abschliessen`. Calling it explicitly lets
    // errors from the trailer or the close reach the caller.
    auto schreiber = stueckSchreiber(format, abtastrate, nach);
    schreiber->schreibe(werte);
    schreiber->abschliessen();
}

}  // namespace Audioformate
