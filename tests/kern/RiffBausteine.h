#pragma once
// RIFF/WAVE files byte by byte, for the tests and the fuzz seeds: chunks with
// true or lying sizes, the format chunk in its plain and extensible forms,
// and sample bytes.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace riffbau {

using Bytes = std::vector<uint8_t>;

inline void u16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void u32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void text(Bytes& b, const char* s) {
    for (; *s != '\0'; ++s) b.push_back(static_cast<uint8_t>(*s));
}

struct Chunk {
    std::string id;
    Bytes koerper;
    std::optional<uint32_t> laenge = std::nullopt;  // declared size when it differs from the body
};

inline Bytes riff(const std::vector<Chunk>& chunks) {
    Bytes b;
    text(b, "RIFF");
    u32(b, 0);  // as an unfinished writer leaves it: the reader walks to the file's end
    text(b, "WAVE");
    for (const Chunk& c : chunks) {
        text(b, c.id.c_str());
        u32(b, c.laenge.value_or(static_cast<uint32_t>(c.koerper.size())));
        b.insert(b.end(), c.koerper.begin(), c.koerper.end());
    }
    return b;
}

inline Chunk fmt(uint32_t format, uint32_t kanaele, uint32_t rate, uint32_t bits) {
    Bytes k;
    u16(k, format);
    u16(k, kanaele);
    u32(k, rate);
    u32(k, rate * kanaele * (bits / 8));  // byte rate, not used
    u16(k, kanaele * (bits / 8));          // block align, not used
    u16(k, bits);
    return {"fmt ", k, {}};
}

inline Chunk fmtErweitert(uint32_t unterformat, uint32_t kanaele, uint32_t rate, uint32_t bits) {
    Chunk c = fmt(0xFFFE, kanaele, rate, bits);
    u16(c.koerper, 22);    // extension size
    u16(c.koerper, bits);  // valid bits
    u32(c.koerper, 0);     // channel mask
    u16(c.koerper, unterformat);
    for (int i = 0; i < 14; ++i) c.koerper.push_back(0);  // rest of the GUID
    return c;
}

inline Bytes pcm16(std::initializer_list<int16_t> werte) {
    Bytes b;
    for (int16_t w : werte) u16(b, static_cast<uint16_t>(w));
    return b;
}

inline Bytes floats(std::initializer_list<float> werte) {
    Bytes b;
    for (float w : werte) u32(b, std::bit_cast<uint32_t>(w));
    return b;
}

// The RIFF size field set to `groesse`.
inline Bytes mitRiffGroesse(Bytes b, uint32_t groesse) {
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(groesse >> (8 * i));
    return b;
}

}  // namespace riffbau
