#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>

#include "Audiodatei.h"
#include "Audioschreiber.h"
#include "RiffBausteine.h"
#include "TestHilfen.h"
#include "Tonprotokoll.h"

namespace {

// A WAV file with the given header fields around raw sample bytes.
void wavDatei(const std::filesystem::path& p, uint16_t format, uint16_t kanaele, uint32_t rate, uint16_t bits,
              const std::vector<uint8_t>& daten) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
    auto text = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i])); };
    text("RIFF");
    u32(static_cast<uint32_t>(36 + daten.size()));
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(format);
    u16(kanaele);
    u32(rate);
    u32(rate * kanaele * bits / 8);
    u16(static_cast<uint16_t>(kanaele * bits / 8));
    u16(bits);
    text("data");
    u32(static_cast<uint32_t>(daten.size()));
    b.insert(b.end(), daten.begin(), daten.end());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

template <typename T>
void lege(std::vector<uint8_t>& b, T v) {
    const size_t ende = b.size();
    b.resize(ende + sizeof(T));
    std::memcpy(b.data() + ende, &v, sizeof(T));
}

void erwarteUnlesbar(const std::filesystem::path& datei) {
    try {
        Audiodatei::lese(datei);
        ADD_FAILURE() << datei.filename() << " wurde gelesen";
    } catch (const AudiodateiFehler& e) {
        EXPECT_EQ(e.art(), AudiodateiFehler::Art::unlesbar) << datei.filename();
        EXPECT_EQ(e.name(), datei.filename().string());
        EXPECT_EQ(e.beschreibung(), "„" + datei.filename().string() + "“ ist keine lesbare Audiodatei.");
    }
}

TEST(Audiodatei, UnlesbareDateienGebenGenauDenFehlerUnlesbar) {
    testhilfe::Ordner ordner;
    // A real audio file the playlist and the concat script point at: reading
    // them would succeed if the import followed them.
    const auto signal = testhilfe::signal24(48000, 48000);
    Audioformate::schreibe(signal, 48000, ordner / "echt.flac", Audioformat::flac);
    Audioformate::schreibe(signal, 48000, ordner / "echt.m4a", Audioformat::aac);
    Audioformate::schreibe({}, 48000, ordner / "leer.flac", Audioformat::flac);

    testhilfe::textDatei(ordner / "text.mp3", "Dies ist keine Audiodatei, sondern ein Brief.\n");
    testhilfe::textDatei(ordner / "null.mp3", "");
    testhilfe::textDatei(ordner / "null.wav", "");
    testhilfe::textDatei(ordner / "liste.mp3",
                         "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\necht.flac\n#EXT-X-ENDLIST\n");
    testhilfe::textDatei(ordner / "liste.m3u8",
                         "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\necht.flac\n#EXT-X-ENDLIST\n");
    testhilfe::textDatei(ordner / "konkat.wav", "ffconcat version 1.0\nfile 'echt.flac'\n");
    testhilfe::textDatei(ordner / "netz.mp3", "ffconcat version 1.0\nfile 'http://127.0.0.1:9/x.flac'\n");
    // An M4A cut in half loses its index at the end.
    auto m4a = testhilfe::bytes(ordner / "echt.m4a");
    m4a.resize(m4a.size() / 2);
    std::ofstream(ordner / "halb.m4a", std::ios::binary)
        .write(reinterpret_cast<const char*>(m4a.data()), static_cast<std::streamsize>(m4a.size()));

    for (const char* name : {"text.mp3", "null.mp3", "null.wav", "liste.mp3", "liste.m3u8", "konkat.wav",
                             "netz.mp3", "halb.m4a", "leer.flac", "fehlt.wav"})
        erwarteUnlesbar(ordner / name);
}

TEST(Audiodatei, AbgeschnittenesFlacGibtDenAnfang) {
    testhilfe::Ordner ordner;
    const auto signal = testhilfe::signal24(96000, 48000);
    Audioformate::schreibe(signal, 48000, ordner / "ganz.flac", Audioformat::flac);
    auto b = testhilfe::bytes(ordner / "ganz.flac");
    b.resize(b.size() * 6 / 10);
    std::ofstream(ordner / "teil.flac", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    const auto gelesen = Audiodatei::lese(ordner / "teil.flac");
    ASSERT_GT(gelesen.werte.size(), 30000u);
    ASSERT_LT(gelesen.werte.size(), signal.size());
    EXPECT_TRUE(std::equal(gelesen.werte.begin(), gelesen.werte.end(), signal.begin()));
}

TEST(Audiodatei, KanaeleWerdenGemittelt) {
    testhilfe::Ordner ordner;
    // 32-bit integer PCM: refused by the core reader, decoded by FFmpeg.
    std::vector<uint8_t> s32;
    for (int i = 0; i < 100; ++i) {
        lege<int32_t>(s32, 2147483647);
        lege<int32_t>(s32, 0);
    }
    wavDatei(ordner / "s32.wav", 1, 2, 44100, 32, s32);
    const auto a = Audiodatei::lese(ordner / "s32.wav");
    EXPECT_EQ(a.abtastrate, 44100);
    EXPECT_EQ(a.werte, std::vector<float>(100, 0.5f));

    // 8-bit (refused by the core reader) gives the same average as 16-bit
    // (read by the core reader) of the same values.
    std::vector<uint8_t> u8, s16;
    const int paare[][2] = {{192, 64}, {255, 128}, {0, 128}, {160, 160}};
    for (const auto& p : paare) {
        for (int k : p) {
            u8.push_back(static_cast<uint8_t>(k));
            lege<int16_t>(s16, static_cast<int16_t>((k - 128) * 256));
        }
    }
    wavDatei(ordner / "u8.wav", 1, 2, 48000, 8, u8);
    wavDatei(ordner / "s16.wav", 1, 2, 48000, 16, s16);
    const auto acht = Audiodatei::lese(ordner / "u8.wav");
    const auto sechzehn = Audiodatei::lese(ordner / "s16.wav");
    const std::vector<float> erwartet = {0.0f, 127.0f / 256.0f, -0.5f, 0.25f};
    EXPECT_EQ(acht.werte, erwartet);
    EXPECT_EQ(sechzehn.werte, erwartet);
}

TEST(Audiodatei, GrenzeGiltAlsDauerBeiJederRate) {
    testhilfe::Ordner ordner;
    struct Fall {
        const char* name;
        Audioformat format;
        double rate;
    };
    const Fall faelle[] = {
        {"a.flac", Audioformat::flac, 44100}, {"b.m4a", Audioformat::aac, 96000},
        {"c.wav", Audioformat::wav, 96000},   {"d.wav", Audioformat::wav, 44100},
    };
    for (const auto& f : faelle) {
        Audioformate::schreibe(testhilfe::signal24(static_cast<int64_t>(f.rate * 3), f.rate), f.rate,
                               ordner / f.name, f.format);
        // One second at 48 kHz is one second at the file's rate.
        const auto gelesen = Audiodatei::lese(ordner / f.name, Audiodatei::Grenze{48000, 48000});
        EXPECT_EQ(gelesen.werte.size(), static_cast<size_t>(f.rate)) << f.name;
        EXPECT_EQ(gelesen.abtastrate, f.rate);
    }
}

TEST(Audiodatei, EndungenDerKiste) {
    const std::pair<const char*, bool> tafel[] = {
        {"a.WAV", true}, {"a.wave", true}, {"a.aif", true},  {"a.aifc", true}, {"a.caf", true},
        {"a.M4A", true}, {"a.mp4", true},  {"a.aac", true},  {"a.mp3", true},  {"a.flac", true},
        {"a.alac", true}, {"a.aiff", true}, {"a.ogg", false}, {"a", false},     {"a.txt", false},
    };
    for (const auto& [name, ja] : tafel) EXPECT_EQ(Audiodatei::akzeptiert(name), ja) << name;
}

// A RIFF file the core reader refuses (8-bit) whose LIST chunk names an
// item of 0x7FFFFF00 bytes: FFmpeg would allocate and clear 2 GB for it.
void riesigeListe(const std::filesystem::path& p) {
    using namespace riffbau;
    Bytes info{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M'};
    u32(info, 0x7FFFFF00);
    text(info, "abcd");
    Bytes b = riff({fmt(1, 1, 8000, 8), {"LIST", info, 0xFFFFFFF0}, {"data", Bytes(8, 0x80)}});
    b = mitRiffGroesse(b, static_cast<uint32_t>(b.size() - 8));
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The peak resident memory since `zuruecksetzen`, in bytes; nothing where
// the kernel cannot reset it.
struct Spitzenspeicher {
    static bool zuruecksetzen() {
        std::ofstream f("/proc/self/clear_refs");
        f << "5";
        f.flush();
        return static_cast<bool>(f);
    }
    static int64_t lesen() {
        std::ifstream f("/proc/self/status");
        std::string zeile;
        while (std::getline(f, zeile))
            if (zeile.rfind("VmHWM:", 0) == 0) return std::stoll(zeile.substr(6)) * 1024;
        return 0;
    }
};

}  // namespace

// Five hostile files read at once, as a set load does: each is refused, and
// FFmpeg's allocation limit holds for all of them together.
TEST(Audiodatei, FeindlicheDateienBleibenZusammenImSpeicherrahmen) {
    testhilfe::Ordner ordner;
    for (int i = 0; i < 5; ++i) riesigeListe(ordner / ("liste" + std::to_string(i) + ".wav"));
    if (!Spitzenspeicher::zuruecksetzen()) GTEST_SKIP() << "der Kern setzt die Speicherspitze nicht zurück";
    const int64_t vorher = Spitzenspeicher::lesen();
    std::vector<std::future<std::string>> laeufe;
    for (int i = 0; i < 5; ++i)
        laeufe.push_back(std::async(std::launch::async, [p = ordner / ("liste" + std::to_string(i) + ".wav")] {
            try {
                Audiodatei::lese(p);
                return std::string("gelesen");
            } catch (const AudiodateiFehler& e) {
                return e.beschreibung();
            }
        }));
    for (auto& l : laeufe) EXPECT_NE(l.get(), "gelesen");
    const int64_t zuwachs = Spitzenspeicher::lesen() - vorher;
    EXPECT_LT(zuwachs, int64_t{5} * static_cast<int64_t>(Audiodatei::kGroessterFFmpegBlock))
        << "Speicherspitze um " << (zuwachs >> 20) << " MiB gestiegen";
}

// A short FLAC followed by 16 GiB of zeros (sparse on disk): the decoder
// finds no further frame and would search through all of it. After 2 s
// without a new sample the import stops with its own sentence.
TEST(Audiodatei, StillstandBeimLesenWirdAbgelehnt) {
    testhilfe::Ordner ordner;
    const auto pfad = ordner / "nullen.flac";
    Audioformate::schreibe(testhilfe::signal24(4800, 48000), 48000, pfad, Audioformat::flac);
    std::error_code ec;
    std::filesystem::resize_file(pfad, uint64_t{16} << 30, ec);
    if (ec) GTEST_SKIP() << "keine dünn besetzte Datei möglich: " << ec.message();
    try {
        Audiodatei::lese(pfad);
        ADD_FAILURE() << "gelesen";
    } catch (const AudiodateiFehler& e) {
        EXPECT_EQ(e.art(), AudiodateiFehler::Art::zuAufwendig);
        EXPECT_EQ(e, AudiodateiFehler::zuLangsam(pfad));
        EXPECT_EQ(e.beschreibung(), "„nullen.flac“ braucht zum Lesen länger, als eine Audiodatei darf.");
    }
    EXPECT_EQ(AudiodateiFehler::zuVielSpeicher(pfad).beschreibung(),
              "„nullen.flac“ verlangt beim Lesen mehr Speicher, als eine Audiodatei darf.");
}

// Not-a-number and infinite samples become 0 when the file is read, and the
// log names the file and how many there were, once per file.
TEST(Audiodatei, NichtEndlicheWerteWerdenBeimLesenErsetzt) {
    testhilfe::Ordner ordner;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float unendlich = std::numeric_limits<float>::infinity();
    std::vector<uint8_t> daten;
    for (float w : {0.5f, nan, -0.25f, unendlich, -unendlich, 0.125f}) lege<float>(daten, w);
    wavDatei(ordner / "kaputt.wav", 3, 1, 48000, 32, daten);
    const auto gelesen = Audiodatei::lese(ordner / "kaputt.wav");
    EXPECT_EQ(gelesen.werte, (std::vector<float>{0.5f, 0.0f, -0.25f, 0.0f, 0.0f, 0.125f}));

    // Through FFmpeg too: 64-bit float samples, which the core reader refuses.
    std::vector<uint8_t> doppelt;
    for (double w : {0.5, std::nan(""), 0.25}) lege<double>(doppelt, w);
    wavDatei(ordner / "doppelt.wav", 3, 1, 48000, 64, doppelt);
    EXPECT_EQ(Audiodatei::lese(ordner / "doppelt.wav").werte, (std::vector<float>{0.5f, 0.0f, 0.25f}));

    Tonprotokoll::abwarten();
    std::stringstream log;
    log << std::ifstream(Tonprotokoll::datei()).rdbuf();
    const std::string text = log.str();
    const std::string zeile = "Audiodatei „kaputt.wav“: 3 ungültige Abtastwerte (NaN oder unendlich) durch 0 ersetzt\n";
    ASSERT_NE(text.find(zeile), std::string::npos) << text;
    EXPECT_EQ(text.find(zeile), text.rfind(zeile));
    EXPECT_NE(text.find("Audiodatei „doppelt.wav“: 1 ungültige"), std::string::npos);
}

// A pipe named like an audio file is refused at once, by both readers.
TEST(Audiodatei, RohrWirdOhneWartenAbgelehnt) {
    testhilfe::Ordner ordner;
    const auto rohr = ordner / "rohr.mp3";
    ASSERT_EQ(::mkfifo(rohr.c_str(), 0600), 0);
    auto lauf = std::async(std::launch::async, [&] {
        try {
            Audiodatei::lese(rohr);
            return std::string("gelesen");
        } catch (const AudiodateiFehler& e) {
            return e.beschreibung();
        }
    });
    if (lauf.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Lets the waiting open go on, so the test can end.
        for (int i = 0; i < 2; ++i) {
            const int fd = ::open(rohr.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "das Lesen wartet auf einen Schreiber";
    }
    EXPECT_EQ(lauf.get(), "„rohr.mp3“ ist keine lesbare Audiodatei.");
}
