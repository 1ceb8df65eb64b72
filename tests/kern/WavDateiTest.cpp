/*
 * Checks writing and reading of WAV files, both on disk through WavDatei::schreibe and lese and in
 * memory through leseBytes. Most inputs are byte images put together from chunks by the riffbau
 * helpers, some with false sizes, cut ends or random damage, and the reader must answer with mono
 * float samples and a rate or with a WavFehler. File system trouble is kept apart and arrives as
 * filesystem_error. Files on disk go through TempDatei, which has to outlive every use of its path
 * because its destructor deletes the file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "RiffBausteine.h"
#include "WavDatei.h"

namespace {

using namespace riffbau;

// A file in the temp folder, removed however the test ends.
struct TempDatei {
    std::filesystem::path pfad;
    // The process id keeps test processes running at the same time apart. Two objects with the
    // same name inside one process share a path, and the first to be destroyed removes the file
    // for both.
    explicit TempDatei(const std::string& name)
        : pfad(std::filesystem::temp_directory_path() / ("vindora-wavtest-" + std::to_string(::getpid()) + "-" + name)) {}
    // The error_code overload reports failure without throwing, which matters in a destructor, and
    // a file that was never created is no error.
    ~TempDatei() {
        std::error_code e;
        std::filesystem::remove(pfad, e);
    }
    // Lets a TempDatei be passed straight to functions that take a path. The reference is valid
    // only as long as the object lives.
    operator const std::filesystem::path&() const { return pfad; }
};

// Reads through stream buffer iterators, which take the raw bytes without skipping white space. A
// file that cannot be opened yields an empty result, which the callers' size checks catch.
Bytes dateiBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Puts together a little-endian value, so it works on any host byte order. Each byte is widened to
// uint32_t before its shift, as a shift by 24 in int could overflow. The caller must make sure
// that o + 3 lies inside b, since the access is unchecked.
uint32_t liesU32(const Bytes& b, size_t o) {
    return uint32_t{b[o]} | uint32_t{b[o + 1]} << 8 | uint32_t{b[o + 2]} << 16 | uint32_t{b[o + 3]} << 24;
}

}  // namespace

TEST(WavDatei, SchreibtDasKernformatUndLiestEsZurueck) {
    for (double rate : {48000.0, 44100.0}) {
        const TempDatei pfad("drei.wav");
        const std::vector<float> werte{0.25f, -1.0f, 0.1f};
        WavDatei::schreibe(werte, rate, pfad);
        const Bytes b = dateiBytes(pfad);
        // 44 header bytes plus 3 samples of 4 bytes.
        ASSERT_EQ(b.size(), 56u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        struct Feld { size_t offset; uint32_t erwartet; };
        const uint32_t r = static_cast<uint32_t>(rate);
        // The RIFF size leaves out its own 8 leading bytes, so 56 - 8 = 48. The bytes per second
        // at offset 28 are the rate times 4, for one channel of 4-byte samples, and the data size
        // at 40 is 3 * 4 = 12.
        const Feld felder[] = {{4, 48}, {16, 16}, {24, r}, {28, r * 4}, {40, 12}};
        for (auto f : felder) EXPECT_EQ(liesU32(b, f.offset), f.erwartet) << f.offset;
        struct Feld16 { size_t offset; uint32_t erwartet; };
        // In order: format 3 for IEEE float, one channel, 4 bytes per frame, 32 bits per sample.
        const Feld16 felder16[] = {{20, 3}, {22, 1}, {32, 4}, {34, 32}};
        for (auto f : felder16) EXPECT_EQ(uint32_t{b[f.offset]} | uint32_t{b[f.offset + 1]} << 8, f.erwartet) << f.offset;
        // The second sample starts at 44 + 4 = 48. Comparing bit patterns checks the stored bytes
        // and not just a numerically equal value.
        EXPECT_EQ(liesU32(b, 48), std::bit_cast<uint32_t>(-1.0f));

        const auto inhalt = WavDatei::lese(pfad);
        // Exact equality is right here, since 32-bit floats are stored without conversion.
        EXPECT_EQ(inhalt.werte, werte);
        EXPECT_EQ(inhalt.abtastrate, rate);
    }
}

TEST(WavDatei, SchreibenErsetztUndNimmtDenGanzzahligenTeilDerRate) {
    const TempDatei pfad("ersetzt.wav");
    WavDatei::schreibe(std::vector<float>(100, 0.5f), 48000, pfad);
    WavDatei::schreibe(std::vector<float>{1.0f}, 44100.7, pfad);
    const Bytes b = dateiBytes(pfad);
    // 44 + 4 bytes: nothing is left of the first file, which was 44 + 400 = 444 bytes long.
    EXPECT_EQ(b.size(), 48u);
    // The fraction is cut off; rounding would have given 44101.
    EXPECT_EQ(liesU32(b, 24), 44100u);
}

TEST(WavDatei, SchreibenVerweigertWasNichtInRiffPasst) {
    const TempDatei pfad("nie.wav");
    const std::vector<float> eins{0.0f};
    // The header also stores rate * 4 in 32 bits. 1073741824 * 4 is exactly 2^32 and no longer
    // fits, while 1073741823 * 4 = 4294967292 does, which the check after the loop confirms.
    for (double rate : {-1.0, 1073741824.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(WavDatei::schreibe(eins, rate, pfad), std::invalid_argument) << rate;
    EXPECT_NO_THROW(WavDatei::schreibe(eins, 1073741823.0, pfad));

    // One sample more than fits: reserved address space only, never touched.
    const size_t zuViele = (0xFFFFFFFFull - 36) / 4 + 1;
    // zuViele is 1073741815, and 36 + 4 * 1073741815 = 2^32, one more than the size field holds.
    // The writer has to refuse by length before it looks at a sample, otherwise it would walk
    // through 4 GiB of mapped pages.
    void* p = ::mmap(nullptr, zuViele * 4, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    EXPECT_THROW(WavDatei::schreibe(std::span<const float>(static_cast<const float*>(p), zuViele), 48000, pfad),
                 std::length_error);
    ::munmap(p, zuViele * 4);
}

TEST(WavDatei, DateisystemfehlerKommenDurch) {
    // The temporary only lends its unique name. The joined path is a new object and stays valid
    // after the temporary is gone, and its parent directory does not exist, so both reading and
    // writing must fail.
    const auto fehlt = TempDatei("gibtsnicht").pfad / "x.wav";
    EXPECT_THROW(WavDatei::lese(fehlt), std::filesystem::filesystem_error);
    EXPECT_THROW(WavDatei::schreibe(std::vector<float>{0.0f}, 48000, fehlt), std::filesystem::filesystem_error);
}

TEST(WavDatei, LiestDieGaengigenVarianten) {
    Bytes pcm24;
    // Three little-endian samples: 00 00 80 is -8388608, the negative limit, FF FF 7F is 8388607,
    // and 00 00 40 is 4194304, which divided by 8388608 gives 0.5.
    for (uint8_t v : {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40}) pcm24.push_back(v);
    Bytes ungeradeListe{'a', 'b', 'c'};
    struct Fall {
        const char* name;
        Bytes datei;
        std::vector<float> werte;
        double rate;
    };
    // A third value in a chunk is the size its header declares in place of the real one. Channels
    // are averaged into one, so 16384 and -16384 give 0, and integers are divided by their
    // negative limit, so 8192 / 32768 = 0.25. Expected values are compared exactly.
    const Fall faelle[] = {
        {"16 Bit stereo gemittelt",
         riff({fmt(1, 2, 48000, 16), {"data", pcm16({16384, -16384, 32767, 32767})}}),
         {0.0f, 32767.0f / 32768.0f}, 48000},
        {"24 Bit", riff({fmt(1, 1, 44100, 24), {"data", pcm24}}), {-1.0f, 8388607.0f / 8388608.0f, 0.5f}, 44100},
        {"32 Bit float", riff({fmt(3, 1, 96000, 32), {"data", floats({0.5f, -0.75f})}}), {0.5f, -0.75f}, 96000},
        {"float stereo", riff({fmt(3, 2, 48000, 32), {"data", floats({0.5f, 0.25f})}}), {0.375f}, 48000},
        {"erweitert float", riff({fmtErweitert(3, 1, 48000, 32), {"data", floats({0.125f})}}), {0.125f}, 48000},
        {"erweitert 16 Bit", riff({fmtErweitert(1, 1, 48000, 16), {"data", pcm16({-32768})}}), {-1.0f}, 48000},
        {"LIST ungerader Laenge vor fmt",
         [&] {
             // A chunk of odd length is followed by one padding byte that its size does not count.
             // A reader that ignored it would look for the fmt chunk one byte too early.
             Bytes b = riff({{"LIST", ungeradeListe}});
             b.push_back(0);  // padding byte
             Bytes rest = riff({fmt(1, 1, 48000, 16), {"data", pcm16({8192})}});
             // Leaves out the second image's 12 leading bytes, RIFF, size and WAVE, so that only
             // its chunks are appended.
             b.insert(b.end(), rest.begin() + 12, rest.end());
             return b;
         }(),
         {0.25f}, 48000},
        {"data laenger als die Datei",
         riff({fmt(1, 1, 48000, 16), {"data", pcm16({16384, 8192}), 100}}), {0.5f, 0.25f}, 48000},
        {"data mit Riesengroesse", riff({fmt(1, 1, 48000, 16), {"data", pcm16({16384}), 0xFFFFFFFF}}), {0.5f}, 48000},
        {"0 Kanaele als mono", riff({fmt(1, 0, 48000, 16), {"data", pcm16({16384, 8192})}}), {0.5f, 0.25f}, 48000},
        {"angefangener Rahmen ignoriert",
         riff({fmt(1, 2, 48000, 16), {"data", pcm16({16384, 16384, 100})}}), {0.5f}, 48000},
        {"kein ganzer Rahmen", riff({fmt(3, 1, 48000, 32), {"data", Bytes{1, 2, 3}}}), {}, 48000},
        {"spaeteres data ersetzt",
         riff({{"data", pcm16({1})}, fmt(1, 1, 48000, 16), {"data", pcm16({16384})}}), {0.5f}, 48000},
        {"unbekanntes Format ohne Rahmen", riff({fmt(1, 1, 48000, 8), {"data", {}}}), {}, 48000},
        {"kleinste Rate", riff({fmt(1, 1, 1000, 16), {"data", pcm16({0})}}), {0.0f}, 1000},
        {"groesste Rate", riff({fmt(1, 1, 768000, 16), {"data", pcm16({0})}}), {0.0f}, 768000},
    };
    for (const Fall& f : faelle) {
        try {
            const auto inhalt = WavDatei::leseBytes(f.datei);
            EXPECT_EQ(inhalt.werte, f.werte) << f.name;
            EXPECT_EQ(inhalt.abtastrate, f.rate) << f.name;
        } catch (const std::exception& e) {
            // Turns an exception into a failure that names the case, so the remaining cases still
            // run.
            ADD_FAILURE() << f.name << ": " << e.what();
        }
    }
}

TEST(WavDatei, VerweigertMitTypisiertemFehler) {
    Bytes elf = riff({});
    // One byte short of the 12 that RIFF, size and WAVE take up.
    elf.resize(11);
    Bytes rifx = riff({fmt(1, 1, 48000, 16), {"data", pcm16({1})}});
    rifx[3] = 'X';
    Bytes wave = riff({fmt(1, 1, 48000, 16), {"data", pcm16({1})}});
    wave[11] = 'X';
    const Bytes kurzesFmt = [] {
        // The fmt chunk comes last here, so cutting the tail damages it while the data chunk stays
        // whole. The extended variant below is built the same way.
        Bytes b = riff({{"data", pcm16({1})}, fmt(1, 1, 48000, 16)});
        b.resize(b.size() - 4);  // bits per sample lies past the end
        return b;
    }();
    const Bytes kurzesErweitertes = [] {
        Bytes b = riff({{"data", pcm16({1})}, fmtErweitert(3, 1, 48000, 32)});
        b.resize(b.size() - 20);  // sub-format lies past the end
        return b;
    }();
    using F = WavFehler;
    struct Fall {
        const char* name;
        Bytes datei;
        WavFehler fehler;
    };
    // Rates 999 and 768001 lie just outside the accepted range, whose two ends are read
    // successfully in the table of variants. An unsupported format carries its code and bit count
    // in the error, for example 0x11 as 17. Data without a frame does not excuse 7 bits, although
    // 8 bits with empty data is read as an empty result.
    const Fall faelle[] = {
        {"11 Bytes", elf, F::keinRIFF()},
        {"leer", {}, F::keinRIFF()},
        {"RIFX", rifx, F::keinRIFF()},
        {"kein WAVE", wave, F::keinRIFF()},
        {"ohne data", riff({fmt(1, 1, 48000, 16)}), F::keineDaten()},
        {"ohne fmt", riff({{"data", pcm16({1})}}), F::keineDaten()},
        {"Rate 0", riff({fmt(1, 1, 0, 16), {"data", pcm16({1})}}), F::keineDaten()},
        {"Rate 1", riff({fmt(1, 1, 1, 16), {"data", pcm16({1})}}), F::keineDaten()},
        {"Rate 999", riff({fmt(1, 1, 999, 16), {"data", pcm16({1})}}), F::keineDaten()},
        {"Rate 768001", riff({fmt(1, 1, 768001, 16), {"data", pcm16({1})}}), F::keineDaten()},
        {"Rate 2^32-1", riff({fmt(1, 1, 0xFFFFFFFF, 16), {"data", pcm16({1})}}), F::keineDaten()},
        {"fmt abgeschnitten", kurzesFmt, F::keineDaten()},
        {"erweitertes fmt abgeschnitten", kurzesErweitertes, F::keineDaten()},
        {"Riesenchunk vor data", riff({{"LIST", {1, 2}, 0xFFFFFFFF}, fmt(1, 1, 48000, 16), {"data", pcm16({1})}}),
         F::keineDaten()},
        {"8 Bit", riff({fmt(1, 1, 48000, 8), {"data", Bytes{1, 2}}}), F::formatNichtUnterstuetzt(1, 8)},
        {"32 Bit ganzzahlig", riff({fmt(1, 1, 48000, 32), {"data", Bytes(8, 0)}}), F::formatNichtUnterstuetzt(1, 32)},
        {"float 64", riff({fmt(3, 1, 48000, 64), {"data", Bytes(8, 0)}}), F::formatNichtUnterstuetzt(3, 64)},
        {"4 Bit ADPCM", riff({fmt(0x11, 1, 48000, 4), {"data", Bytes(8, 0)}}), F::formatNichtUnterstuetzt(17, 4)},
        {"0 Bit", riff({fmt(1, 1, 48000, 0), {"data", Bytes(8, 0)}}), F::formatNichtUnterstuetzt(1, 0)},
        {"7 Bit ohne Rahmen", riff({fmt(1, 1, 48000, 7), {"data", {}}}), F::formatNichtUnterstuetzt(1, 7)},
    };
    for (const Fall& f : faelle) {
        try {
            WavDatei::leseBytes(f.datei);
            // Reached only when the damaged image was read without an exception.
            ADD_FAILURE() << f.name << ": gelesen";
        } catch (const WavFehler& e) {
            EXPECT_EQ(e, f.fehler) << f.name << ": " << e.what();
        }
    }
}

TEST(WavDatei, FehlertexteUndGleichheit) {
    EXPECT_EQ(WavFehler::formatNichtUnterstuetzt(1, 8).beschreibung(), "Format 1, 8 Bit");
    EXPECT_STREQ(WavFehler::formatNichtUnterstuetzt(65534, 12).what(), "Format 65534, 12 Bit");
    // Equality covers the format and bit count carried along, not just the kind of error, and the
    // table of refused files relies on that.
    EXPECT_FALSE(WavFehler::formatNichtUnterstuetzt(1, 8) == WavFehler::formatNichtUnterstuetzt(1, 12));
    EXPECT_FALSE(WavFehler::keinRIFF() == WavFehler::keineDaten());
    EXPECT_EQ(WavFehler::keinRIFF().art(), WavFehler::Art::keinRIFF);
    EXPECT_FALSE(WavFehler::keinRIFF().beschreibung().empty());
    EXPECT_FALSE(WavFehler::keineDaten().beschreibung().empty());
}

TEST(WavDatei, LiestHoechstensSovielWieDerAufruferFasst) {
    std::vector<float> werte(1000);
    // The values differ from one another, so a shifted or repeated read would show up in the
    // comparison below.
    for (size_t i = 0; i < werte.size(); ++i) werte[i] = static_cast<float>(i) / 1000.0f;
    const TempDatei pfad("lang.wav");
    WavDatei::schreibe(werte, 48000, pfad);
    struct Fall { std::optional<int64_t> hoechstens; size_t erwartet; };
    // No cap reads the whole file, a negative cap counts as zero, and a cap beyond the end adds no
    // samples.
    const Fall faelle[] = {{std::nullopt, 1000}, {10, 10}, {0, 0}, {-5, 0}, {5000, 1000}};
    for (auto f : faelle) {
        const auto inhalt = WavDatei::lese(pfad, f.hoechstens);
        ASSERT_EQ(inhalt.werte.size(), f.erwartet);
        EXPECT_TRUE(std::equal(inhalt.werte.begin(), inhalt.werte.end(), werte.begin()));
        EXPECT_EQ(inhalt.abtastrate, 48000);
    }
    // Stereo 16 bit takes the same cap in frames.
    const auto stereo = WavDatei::leseBytes(riff({fmt(1, 2, 48000, 16), {"data", pcm16({1, 1, 2, 2, 3, 3})}}), 2);
    // Counted in single channel values, a cap of 2 would leave just one averaged sample.
    EXPECT_EQ(stereo.werte.size(), 2u);
}

// Malformed files are normal input: every prefix and random header damage
// of valid files ends in a result or a WavFehler, never a crash.
TEST(WavDatei, BeschaedigteDateienScheiternSauber) {
    const std::vector<Bytes> vorlagen = {
        riff({fmt(1, 2, 48000, 16), {"data", pcm16({1, 2, 3, 4})}}),
        riff({{"LIST", {1, 2, 3}}, fmtErweitert(3, 1, 44100, 32), {"data", floats({0.5f, 0.25f})}}),
        riff({fmt(1, 1, 48000, 24), {"data", Bytes(9, 0x7F)}}),
    };
    // The fixed seed makes the random damage the same on each run, so a failure can be repeated.
    std::mt19937 zufall(1234);
    int64_t gelesen = 0, verweigert = 0;
    // Only WavFehler counts as a refusal. Another exception type leaves the lambda and fails the
    // test.
    auto pruefe = [&](const Bytes& b) {
        try {
            const auto inhalt = WavDatei::leseBytes(b);
            // The smallest accepted sample takes 2 bytes, so more values than half the input bytes
            // would mean that a declared size was believed over the bytes present.
            EXPECT_LE(inhalt.werte.size(), b.size() / 2);
            EXPECT_GE(inhalt.abtastrate, 1000);
            ++gelesen;
        } catch (const WavFehler&) {
            ++verweigert;
        }
    };
    for (const Bytes& v : vorlagen) {
        // Covers the empty input, each cut position and the whole file.
        for (size_t n = 0; n <= v.size(); ++n) pruefe(Bytes(v.begin(), v.begin() + n));
        for (int runde = 0; runde < 2000; ++runde) {
            Bytes b = v;
            const int stellen = 1 + static_cast<int>(zufall() % 4);
            // Overwrites 1 to 4 positions, which may coincide. The first 12 bytes are spared,
            // because damage to RIFF or WAVE would end the reading before the chunks are reached.
            for (int s = 0; s < stellen; ++s) b[12 + zufall() % (b.size() - 12)] = static_cast<uint8_t>(zufall());
            pruefe(b);
        }
    }
    // Both outcomes must occur; otherwise the inputs would have exercised only one side of the
    // reader.
    EXPECT_GT(gelesen, 0);
    EXPECT_GT(verweigert, 0);
}

// A long 24-bit stereo file crosses many staging blocks; read from disk it
// gives the same samples as from memory, with and without a cap.
TEST(WavDatei, DateiUndSpeicherLesenGleich) {
    Bytes daten;
    const int64_t rahmen = 70000;
    for (int64_t i = 0; i < 2 * rahmen; ++i) {
        // Steps of 7919 modulo 2^24, shifted down by 2^23, spread the values over the signed
        // 24-bit range: i = 0 gives -8388608 and i = 1 gives -8380689.
        const int32_t v = static_cast<int32_t>((i * 7919) % 16777216) - 8388608;
        // Stores the low three bytes, lowest first. Shifting the unsigned form avoids relying on
        // how negative numbers shift.
        for (int b = 0; b < 3; ++b) daten.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    }
    const Bytes datei = riff({{"LIST", {1, 2}}, fmt(1, 2, 44100, 24), {"data", daten}});
    const TempDatei pfad("lang24.wav");
    {
        // The enclosing block closes the stream, so the bytes are written out before the file is
        // read.
        std::ofstream f(pfad.pfad, std::ios::binary);
        f.write(reinterpret_cast<const char*>(datei.data()), static_cast<std::streamsize>(datei.size()));
    }
    for (std::optional<int64_t> deckel : {std::optional<int64_t>{}, std::optional<int64_t>{30001}}) {
        const auto ausDatei = WavDatei::lese(pfad, deckel);
        const auto ausSpeicher = WavDatei::leseBytes(datei, deckel);
        // The cap counts frames, so without one the two channels of 70000 frames become 70000
        // averaged values.
        ASSERT_EQ(ausDatei.werte.size(), static_cast<size_t>(deckel.value_or(rahmen)));
        EXPECT_EQ(ausDatei.werte, ausSpeicher.werte);
        EXPECT_EQ(ausDatei.abtastrate, 44100);
        // The first frame averages samples 0 and 1, about -0.99953. Their sum, -16769297 in units
        // of 2^-23, fits the 24-bit precision of float, so the expected value is exact.
        const float erster = (static_cast<float>(-8388608) * 0x1p-23f + static_cast<float>(7919 - 8388608) * 0x1p-23f) / 2;
        EXPECT_EQ(ausDatei.werte[0], erster);
    }
    // A directory can be named like a file but is refused as a file system error.
    EXPECT_THROW(WavDatei::lese(std::filesystem::temp_directory_path()), std::filesystem::filesystem_error);
}

namespace {

// `chunks` empty chunks of an unknown kind.
std::vector<Chunk> fuellChunks(int anzahl) { return std::vector<Chunk>(static_cast<size_t>(anzahl), Chunk{"junk", {}, {}}); }

// Takes a by value and extends that copy, so the caller's vectors stay unchanged and calls can be
// nested.
std::vector<Chunk> plus(std::vector<Chunk> a, const std::vector<Chunk>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// The chunk walk ends at the declared RIFF size and after 1024 chunks; a
// later chunk inside that range still replaces an earlier one.
TEST(WavDatei, ChunkSucheBleibtImRiffUndIstBegrenzt) {
    const Bytes kern = riff({fmt(1, 1, 48000, 16), {"data", pcm16({16384})}});  // 46 bytes
    const Bytes nachgetragen = [&] {
        // The size is fixed to the end of kern before anything is appended, so the chunk added
        // next lies behind the declared RIFF end.
        Bytes b = mitRiffGroesse(kern, static_cast<uint32_t>(kern.size() - 8));
        const Bytes spaeter = riff({{"data", pcm16({8192})}});
        b.insert(b.end(), spaeter.begin() + 12, spaeter.end());
        return b;
    }();
    const Bytes ersetztImRiff = [] {
        const Bytes b = riff({fmt(1, 1, 48000, 16), {"data", pcm16({16384})}, {"data", pcm16({8192})}});
        // Here the size is taken after both data chunks are in place, so the second one counts and
        // replaces the first.
        return mitRiffGroesse(b, static_cast<uint32_t>(b.size() - 8));
    }();
    struct Fall {
        const char* name;
        Bytes datei;
        std::optional<std::vector<float>> werte;  // nothing: keineDaten
    };
    // Sizes of 0, 4 and 0xFFFFFFFF do not describe a usable end, and the chunks up to the end of
    // the file are still found. With the fmt chunk in front, data is chunk 1002 in one case and
    // chunk 1102 in the other, on either side of the limit of 1024.
    const Fall faelle[] = {
        {"data hinter dem RIFF-Ende bleibt unbeachtet", nachgetragen, std::vector<float>{0.5f}},
        {"spaeteres data im RIFF ersetzt", ersetztImRiff, std::vector<float>{0.25f}},
        {"RIFF-Groesse 0 heisst Dateiende", mitRiffGroesse(kern, 0), std::vector<float>{0.5f}},
        {"RIFF-Groesse 0xFFFFFFFF heisst Dateiende", mitRiffGroesse(kern, 0xFFFFFFFF), std::vector<float>{0.5f}},
        {"zu kleine RIFF-Groesse versteckt nichts", mitRiffGroesse(kern, 4), std::vector<float>{0.5f}},
        {"data nach 1000 Chunks", riff(plus(plus({fmt(1, 1, 48000, 16)}, fuellChunks(1000)), {{"data", pcm16({16384})}})),
         std::vector<float>{0.5f}},
        {"data nach 1100 Chunks nicht mehr gesucht",
         riff(plus(plus({fmt(1, 1, 48000, 16)}, fuellChunks(1100)), {{"data", pcm16({16384})}})), std::nullopt},
    };
    for (const Fall& f : faelle) {
        try {
            const auto inhalt = WavDatei::leseBytes(f.datei);
            ASSERT_TRUE(f.werte.has_value()) << f.name << ": gelesen";
            EXPECT_EQ(inhalt.werte, *f.werte) << f.name;
        } catch (const WavFehler& e) {
            // Only cases without expected values may be refused, and then with keineDaten.
            EXPECT_FALSE(f.werte.has_value()) << f.name << ": " << e.what();
            EXPECT_EQ(e, WavFehler::keineDaten()) << f.name;
        }
    }
}

// A valid file with 64 MiB of zeros behind it (sparse on disk) reads as the
// short file it is; one whose data chunk declares 4 GiB reads up to the
// caller's cap.
TEST(WavDatei, NullenHinterDenDatenWerdenNichtDurchsucht) {
    const auto anlegen = [](const TempDatei& pfad, const Bytes& kern) {
        {
            std::ofstream f(pfad.pfad, std::ios::binary);
            f.write(reinterpret_cast<const char*>(kern.data()), static_cast<std::streamsize>(kern.size()));
        }
        // Runs after the stream is closed, as a later flush could interfere with the new size.
        // Growing the file fills it with zeros up to 67108864 bytes.
        std::filesystem::resize_file(pfad, int64_t{64} << 20);
    };
    const TempDatei kurz("nullen.wav");
    // The RIFF size of 0xFFFFFFFF keeps the zeros inside the range to be walked. Read as chunk
    // headers they are empty chunks of 8 bytes, more than eight million of them, and the chunk
    // limit ends the walk early.
    anlegen(kurz, mitRiffGroesse(riff({fmt(1, 1, 48000, 16), {"data", pcm16({16384, 8192})}}), 0xFFFFFFFF));
    EXPECT_EQ(WavDatei::lese(kurz).werte, (std::vector<float>{0.5f, 0.25f}));

    const TempDatei riesig("riesig.wav");
    anlegen(riesig, mitRiffGroesse(riff({fmt(1, 1, 48000, 16), {"data", pcm16({16384, 8192}), 0xFFFFFFFF}}), 0xFFFFFFFF));
    // The third value comes from the zeros, which belong to the data chunk by its declared size.
    // Without the cap of 3 the result would hold about 33.5 million samples.
    EXPECT_EQ(WavDatei::lese(riesig, 3).werte, (std::vector<float>{0.5f, 0.25f, 0.0f}));
}

// A pipe in a file's place is refused at once instead of waiting for a
// writer; a device is no file either.
TEST(WavDatei, RohrUndGeraetWerdenOhneWartenAbgelehnt) {
    const TempDatei rohr("rohr.wav");
    ASSERT_EQ(::mkfifo(rohr.pfad.c_str(), 0600), 0);
    // Reading runs in its own thread, because a blocking open of a pipe waits until a writer
    // appears and would hold up the test itself.
    auto lauf = std::async(std::launch::async, [&] {
        try {
            WavDatei::lese(rohr);
            return std::string("gelesen");
        } catch (const std::filesystem::filesystem_error&) {
            return std::string("abgelehnt");
        } catch (const std::exception& e) {
            // The message becomes the result, so the comparison below shows which unexpected
            // exception arrived.
            return std::string(e.what());
        }
    });
    if (lauf.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Lets the waiting open go on, so the test can end.
        const int fd = ::open(rohr.pfad.c_str(), O_WRONLY | O_NONBLOCK);
        // The non-blocking open succeeds only while a reader has the pipe open. Closing it again
        // gives that reader an end of file, which matters because the future from std::async waits
        // for its thread when it is destroyed.
        if (fd >= 0) ::close(fd);
        FAIL() << "das Lesen wartet auf einen Schreiber";
    }
    EXPECT_EQ(lauf.get(), "abgelehnt");
    // This device delivers zeros without end, so it has to be refused by its kind, not by its
    // content.
    EXPECT_THROW(WavDatei::lese("/dev/zero"), std::filesystem::filesystem_error);
}
