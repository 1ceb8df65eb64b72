#include "WavDatei.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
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

float liesFloat(const uint8_t* p) { return std::bit_cast<float>(lies32(p)); }

[[noreturn]] void dateiFehler(const char* was, const std::filesystem::path& pfad, int fehler) {
    throw std::filesystem::filesystem_error(was, pfad, std::error_code(fehler, std::generic_category()));
}

struct DateiZu {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::vector<uint8_t> ganzeDatei(const std::filesystem::path& pfad) {
    std::unique_ptr<std::FILE, DateiZu> f(std::fopen(pfad.c_str(), "rb"));
    if (!f) dateiFehler("WAV-Datei nicht lesbar", pfad, errno);
    std::vector<uint8_t> bytes;
    uint8_t block[1 << 16];
    if (std::fseek(f.get(), 0, SEEK_END) == 0) {
        long groesse = std::ftell(f.get());
        if (groesse > 0) bytes.reserve(static_cast<size_t>(groesse));
        std::rewind(f.get());
    }
    // Read to the end whatever the size said, so a file that grows or a
    // special file still gives all its bytes.
    while (true) {
        size_t n = std::fread(block, 1, sizeof block, f.get());
        bytes.insert(bytes.end(), block, block + n);
        if (n < sizeof block) break;
    }
    if (std::ferror(f.get())) dateiFehler("WAV-Datei nicht lesbar", pfad, EIO);
    return bytes;
}

}  // namespace

void schreibe(std::span<const float> werte, double abtastrate, const std::filesystem::path& nach) {
    if (werte.size() > kMaxWerte) throw std::length_error("WAV-Daten zu gross fuer eine RIFF-Datei");
    double rate = std::trunc(abtastrate);
    if (!(rate >= 0.0 && rate <= kMaxRate)) throw std::invalid_argument("WAV-Abtastrate nicht darstellbar");

    const uint32_t n = static_cast<uint32_t>(werte.size());
    const uint32_t r = static_cast<uint32_t>(rate);
    std::vector<uint8_t> b(44 + size_t{4} * n);
    uint8_t* p = b.data();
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
    if constexpr (std::endian::native == std::endian::little) {
        if (n > 0) std::memcpy(p + 44, werte.data(), size_t{4} * n);
    } else {
        for (uint32_t i = 0; i < n; ++i) setze32(p + 44 + size_t{4} * i, std::bit_cast<uint32_t>(werte[i]));
    }

    std::unique_ptr<std::FILE, DateiZu> f(std::fopen(nach.c_str(), "wb"));
    if (!f) dateiFehler("WAV-Datei nicht schreibbar", nach, errno);
    if (std::fwrite(b.data(), 1, b.size(), f.get()) != b.size()) dateiFehler("WAV-Datei nicht schreibbar", nach, errno ? errno : EIO);
    if (std::fclose(f.release()) != 0) dateiFehler("WAV-Datei nicht schreibbar", nach, errno ? errno : EIO);
}

Inhalt lese(const std::filesystem::path& von, std::optional<int64_t> hoechstens) {
    std::vector<uint8_t> bytes = ganzeDatei(von);
    return leseBytes(bytes, hoechstens);
}

Inhalt leseBytes(std::span<const uint8_t> bytes, std::optional<int64_t> hoechstens) {
    const uint64_t groesse = bytes.size();
    const uint8_t* d = bytes.data();
    if (groesse < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        throw WavFehler::keinRIFF();

    uint32_t format = 0, kanaele = 1, bits = 16, rate = 0;
    std::optional<std::span<const uint8_t>> daten;

    // Positions and sizes in 64 bits: body + a 32-bit size cannot wrap.
    uint64_t pos = 12;
    while (groesse - pos >= 8) {
        const uint8_t* kopf = d + pos;
        const uint64_t koerper = pos + 8;
        const uint64_t laenge = lies32(kopf + 4);
        if (std::memcmp(kopf, "fmt ", 4) == 0) {
            // Fixed offsets whatever the declared size; a field past the end
            // of the file means a damaged header.
            if (groesse - koerper < 16) throw WavFehler::keineDaten();
            const uint8_t* f = d + koerper;
            format = lies16(f);
            kanaele = lies16(f + 2);
            rate = lies32(f + 4);
            bits = lies16(f + 14);
            if (format == 0xFFFE && laenge >= 26) {
                if (groesse - koerper < 26) throw WavFehler::keineDaten();
                format = lies16(f + 24);
            }
        } else if (std::memcmp(kopf, "data", 4) == 0) {
            const uint64_t ende = std::min(koerper + laenge, groesse);
            daten = bytes.subspan(koerper, ende - koerper);
        }
        pos = koerper + laenge + (laenge & 1);
        if (pos >= groesse) break;
    }

    if (!daten || rate == 0) throw WavFehler::keineDaten();
    if (rate < kleinsteRate || rate > groessteRate) throw WavFehler::keineDaten();
    if (kanaele == 0) kanaele = 1;
    // Checked before bits / 8 is used as a divisor.
    if (bits < 8) throw WavFehler::formatNichtUnterstuetzt(format, bits);

    const uint64_t breite = bits / 8;
    const uint64_t rahmenBytes = breite * kanaele;
    uint64_t rahmen = daten->size() / rahmenBytes;
    Inhalt inhalt;
    inhalt.abtastrate = static_cast<double>(rate);
    if (rahmen == 0) return inhalt;

    const bool gleitkomma = format == 3 && bits == 32;
    const bool pcm24 = format == 1 && bits == 24;
    const bool pcm16 = format == 1 && bits == 16;
    if (!gleitkomma && !pcm24 && !pcm16) throw WavFehler::formatNichtUnterstuetzt(format, bits);

    if (hoechstens) rahmen = std::min<uint64_t>(rahmen, static_cast<uint64_t>(std::max<int64_t>(*hoechstens, 0)));
    inhalt.werte.resize(rahmen);
    float* aus = inhalt.werte.data();
    const uint8_t* q = daten->data();

    if (gleitkomma && kanaele == 1 && std::endian::native == std::endian::little) {
        std::memcpy(aus, q, rahmen * 4);
        return inhalt;
    }

    const float teiler = static_cast<float>(kanaele);
    for (uint64_t i = 0; i < rahmen; ++i) {
        const uint8_t* r = q + i * rahmenBytes;
        float summe = 0.0f;
        for (uint32_t k = 0; k < kanaele; ++k, r += breite) {
            if (gleitkomma) {
                summe += liesFloat(r);
            } else if (pcm24) {
                // Sign-extend the three bytes through the top of an int32.
                int32_t v = static_cast<int32_t>(uint32_t{r[0]} << 8 | uint32_t{r[1]} << 16 | uint32_t{r[2]} << 24) >> 8;
                summe += static_cast<float>(v) * 0x1p-23f;
            } else {
                summe += static_cast<float>(static_cast<int16_t>(lies16(r))) * 0x1p-15f;
            }
        }
        aus[i] = kanaele == 1 ? summe : summe / teiler;
    }
    return inhalt;
}

}  // namespace WavDatei
