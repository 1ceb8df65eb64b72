#include "WavDatei.h"

#include "Lesedatei.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

WavFehler WavFehler::formatNichtUnterstuetzt(int64_t format, int64_t bits) {
    return WavFehler(Art::formatNichtUnterstuetzt,
                     "Format " + std::to_string(format) + ", " + std::to_string(bits) + " Bit");
}

namespace WavDatei {
namespace {

// Largest sample count whose data and RIFF sizes (36 + 4n) fit 32 bits.
constexpr uint64_t kMaxWerte = (0xFFFFFFFFull - 36) / 4;
constexpr double kMaxRate = 1073741823.0;  // 2^30 - 1: the byte rate must fit 32 bits

void setze16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void setze32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t lies16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

uint32_t lies32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

[[noreturn]] void dateiFehler(const char* was, const std::filesystem::path& pfad, int fehler) {
    throw std::filesystem::filesystem_error(was, pfad, std::error_code(fehler, std::generic_category()));
}

// Closes a POSIX file descriptor on every path.
struct Deskriptor {
    int fd;
    explicit Deskriptor(int f) : fd(f) {}
    ~Deskriptor() {
        if (fd >= 0) ::close(fd);
    }
    Deskriptor(const Deskriptor&) = delete;
    Deskriptor& operator=(const Deskriptor&) = delete;
};

// Where the reader's bytes come from. The file is not copied into memory as
// a whole: only chunk headers and the data the caller keeps are read, so
// memory follows the samples returned, not the file's size.
class Quelle {
public:
    virtual ~Quelle() = default;
    virtual uint64_t groesse() const = 0;
    // Exactly n bytes at pos; pos + n <= groesse() is the caller's promise.
    virtual void lies(uint64_t pos, void* ziel, size_t n) = 0;
};

class Speicherquelle final : public Quelle {
public:
    explicit Speicherquelle(std::span<const uint8_t> b) : bytes_(b) {}
    uint64_t groesse() const override { return bytes_.size(); }
    void lies(uint64_t pos, void* ziel, size_t n) override {
        if (n > 0) std::memcpy(ziel, bytes_.data() + pos, n);
    }

private:
    std::span<const uint8_t> bytes_;
};

class Dateiquelle final : public Quelle {
public:
    explicit Dateiquelle(const std::filesystem::path& pfad) : datei_(pfad, "WAV-Datei nicht lesbar") {}
    uint64_t groesse() const override { return datei_.groesse(); }
    void lies(uint64_t pos, void* ziel, size_t n) override { datei_.lies(pos, ziel, n); }

private:
    Lesedatei datei_;
};

// Chunk headers come through one buffer: a run of small chunks costs one
// read, not one per header.
class Kopfleser {
public:
    explicit Kopfleser(Quelle& q) : q_(q), puffer_(kFenster) {}
    // n <= kFenster bytes at pos; pos + n <= q.groesse() is the caller's promise.
    const uint8_t* bei(uint64_t pos, size_t n) {
        if (pos < anfang_ || pos - anfang_ + n > gefuellt_) {
            gefuellt_ = static_cast<size_t>(std::min<uint64_t>(kFenster, q_.groesse() - pos));
            q_.lies(pos, puffer_.data(), gefuellt_);
            anfang_ = pos;
        }
        return puffer_.data() + (pos - anfang_);
    }

private:
    static constexpr size_t kFenster = 16 * 1024;
    Quelle& q_;
    std::vector<uint8_t> puffer_;
    uint64_t anfang_ = 0;
    size_t gefuellt_ = 0;
};

// Real files hold a handful of chunks; a walk through a long run of zeros
// or tiny chunks stops here instead of reading headers for minutes.
constexpr int64_t kHoechstensChunks = 1024;

Inhalt leseAus(Quelle& q, std::optional<int64_t> hoechstens) {
    const uint64_t groesse = q.groesse();
    if (groesse < 12) throw WavFehler::keinRIFF();
    Kopfleser kopfleser(q);
    const uint8_t* kopf = kopfleser.bei(0, 12);
    if (std::memcmp(kopf, "RIFF", 4) != 0 || std::memcmp(kopf + 8, "WAVE", 4) != 0) throw WavFehler::keinRIFF();
    // The walk stays inside the declared RIFF body. Writers that never
    // finished a file leave 0 or 0xFFFFFFFF there: then the file's end.
    const uint32_t riffGroesse = lies32(kopf + 4);
    const uint64_t riffEnde =
        riffGroesse == 0 || riffGroesse == 0xFFFFFFFF ? groesse : std::min<uint64_t>(groesse, 8 + uint64_t{riffGroesse});

    uint32_t format = 0, kanaele = 1, bits = 16, rate = 0;
    bool hatDaten = false;
    uint64_t datenAnfang = 0, datenLaenge = 0;

    // Positions and sizes in 64 bits: body + a 32-bit size cannot wrap.
    uint64_t pos = 12;
    int64_t chunks = 0;
    auto gehe = [&](uint64_t bis) {
        while (pos < bis && bis - pos >= 8 && chunks < kHoechstensChunks) {
            ++chunks;
            const uint8_t* chunk = kopfleser.bei(pos, 8);
            const uint64_t koerper = pos + 8;
            const uint64_t laenge = lies32(chunk + 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                // Fixed offsets whatever the declared size; a field past the
                // end of the file means a damaged header.
                const uint64_t vorhanden = groesse - koerper;
                if (vorhanden < 16) throw WavFehler::keineDaten();
                const uint8_t* f = kopfleser.bei(koerper, static_cast<size_t>(std::min<uint64_t>(vorhanden, 26)));
                format = lies16(f);
                kanaele = lies16(f + 2);
                rate = lies32(f + 4);
                bits = lies16(f + 14);
                if (format == 0xFFFE && laenge >= 26) {
                    if (vorhanden < 26) throw WavFehler::keineDaten();
                    format = lies16(f + 24);
                }
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                hatDaten = true;
                datenAnfang = koerper;
                datenLaenge = std::min(koerper + laenge, groesse) - koerper;
            }
            pos = koerper + laenge + (laenge & 1);
        }
    };
    gehe(riffEnde);
    // A RIFF size that is too small (a common writer fault) does not hide
    // the file's format and data.
    if (!hatDaten || rate == 0) gehe(groesse);

    if (!hatDaten || rate == 0) throw WavFehler::keineDaten();
    if (rate < kKleinsteRate || rate > kGroessteRate) throw WavFehler::keineDaten();
    if (kanaele == 0) kanaele = 1;
    // Checked before bits / 8 is used as a divisor.
    if (bits < 8) throw WavFehler::formatNichtUnterstuetzt(format, bits);

    const uint64_t breite = bits / 8;
    const uint64_t rahmenBytes = breite * kanaele;
    uint64_t rahmen = datenLaenge / rahmenBytes;
    Inhalt inhalt;
    inhalt.abtastrate = static_cast<double>(rate);
    if (rahmen == 0) return inhalt;

    const bool gleitkomma = format == 3 && bits == 32;
    const bool pcm24 = format == 1 && bits == 24;
    const bool pcm16 = format == 1 && bits == 16;
    if (!gleitkomma && !pcm24 && !pcm16) throw WavFehler::formatNichtUnterstuetzt(format, bits);

    if (hoechstens) rahmen = std::min<uint64_t>(rahmen, static_cast<uint64_t>(std::max<int64_t>(*hoechstens, 0)));
    if (rahmen == 0) return inhalt;
    inhalt.werte.resize(rahmen);
    float* aus = inhalt.werte.data();

    // The core's own format straight into the result.
    if (gleitkomma && kanaele == 1 && std::endian::native == std::endian::little) {
        q.lies(datenAnfang, aus, rahmen * 4);
        return inhalt;
    }

    // Everything else through a small staging buffer of whole frames.
    std::vector<uint8_t> puffer(static_cast<size_t>(rahmenBytes * std::max<uint64_t>(1, (64 * 1024) / rahmenBytes)));
    const uint64_t jeRunde = puffer.size() / rahmenBytes;
    const float teiler = static_cast<float>(kanaele);
    for (uint64_t erster = 0; erster < rahmen; erster += jeRunde) {
        const uint64_t anzahl = std::min(jeRunde, rahmen - erster);
        q.lies(datenAnfang + erster * rahmenBytes, puffer.data(), static_cast<size_t>(anzahl * rahmenBytes));
        for (uint64_t i = 0; i < anzahl; ++i) {
            const uint8_t* r = puffer.data() + i * rahmenBytes;
            float summe = 0.0f;
            for (uint32_t k = 0; k < kanaele; ++k, r += breite) {
                if (gleitkomma) {
                    summe += std::bit_cast<float>(lies32(r));
                } else if (pcm24) {
                    // Sign-extend the three bytes through the top of an int32.
                    const int32_t v =
                        static_cast<int32_t>(uint32_t{r[0]} << 8 | uint32_t{r[1]} << 16 | uint32_t{r[2]} << 24) >> 8;
                    summe += static_cast<float>(v) * 0x1p-23f;
                } else {
                    summe += static_cast<float>(static_cast<int16_t>(lies16(r))) * 0x1p-15f;
                }
            }
            aus[erster + i] = kanaele == 1 ? summe : summe / teiler;
        }
    }
    return inhalt;
}

}  // namespace

void schreibe(std::span<const float> werte, double abtastrate, const std::filesystem::path& nach) {
    if (werte.size() > kMaxWerte) throw std::length_error("WAV-Daten zu gross fuer eine RIFF-Datei");
    const double rate = std::trunc(abtastrate);
    if (!(rate >= 0.0 && rate <= kMaxRate)) throw std::invalid_argument("WAV-Abtastrate nicht darstellbar");

    const uint32_t n = static_cast<uint32_t>(werte.size());
    const uint32_t r = static_cast<uint32_t>(rate);
    std::array<uint8_t, 44> kopf{};
    uint8_t* p = kopf.data();
    std::memcpy(p, "RIFF", 4);
    setze32(p + 4, 36 + 4 * n);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    setze32(p + 16, 16);
    setze16(p + 20, 3);
    setze16(p + 22, 1);
    setze32(p + 24, r);
    setze32(p + 28, r * 4);
    setze16(p + 32, 4);
    setze16(p + 34, 32);
    std::memcpy(p + 36, "data", 4);
    setze32(p + 40, 4 * n);

    // The samples are already little-endian floats in memory: header and
    // data go out in one gathered write, without a copy of the samples.
    std::vector<uint8_t> gedreht;
    const uint8_t* daten = reinterpret_cast<const uint8_t*>(werte.data());
    if constexpr (std::endian::native != std::endian::little) {
        gedreht.resize(size_t{4} * n);
        for (uint32_t i = 0; i < n; ++i) setze32(gedreht.data() + size_t{4} * i, std::bit_cast<uint32_t>(werte[i]));
        daten = gedreht.data();
    }

    Deskriptor datei(::open(nach.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (datei.fd < 0) dateiFehler("WAV-Datei nicht schreibbar", nach, errno);
    iovec teile[2] = {{kopf.data(), kopf.size()}, {const_cast<uint8_t*>(daten), size_t{4} * n}};
    iovec* offen = teile;
    int anzahl = n > 0 ? 2 : 1;
    while (anzahl > 0) {
        const ssize_t k = ::writev(datei.fd, offen, anzahl);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) dateiFehler("WAV-Datei nicht schreibbar", nach, errno);
        if (k == 0) dateiFehler("WAV-Datei nicht schreibbar", nach, EIO);
        // A partial write continues where it stopped.
        size_t rest = static_cast<size_t>(k);
        while (anzahl > 0 && rest >= offen->iov_len) {
            rest -= offen->iov_len;
            ++offen;
            --anzahl;
        }
        if (anzahl > 0) {
            offen->iov_base = static_cast<uint8_t*>(offen->iov_base) + rest;
            offen->iov_len -= rest;
        }
    }
    const int fd = datei.fd;
    datei.fd = -1;
    if (::close(fd) != 0) dateiFehler("WAV-Datei nicht schreibbar", nach, errno);
}

Inhalt lese(const std::filesystem::path& von, std::optional<int64_t> hoechstens) {
    Dateiquelle q(von);
    return leseAus(q, hoechstens);
}

Inhalt leseBytes(std::span<const uint8_t> bytes, std::optional<int64_t> hoechstens) {
    Speicherquelle q(bytes);
    return leseAus(q, hoechstens);
}

}  // namespace WavDatei
