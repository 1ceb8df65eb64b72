// Writes the seed corpus of one fuzz target into a folder: small valid files
// of every kind the target reads, made by the program's own writers, and a
// few damaged ones. Run by laufen.sh when a corpus folder is empty.
//
//   fuzz_saat wav|import|set <folder>

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Audioschreiber.h"
#include "ModellHilfen.h"
#include "PrivatesHeim.h"
#include "WavDatei.h"

namespace fs = std::filesystem;

namespace {

std::vector<float> ton(int64_t n, double rate, float hoehe = 0.5f) {
    std::vector<float> w(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        w[static_cast<size_t>(i)] = hoehe * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate));
    return w;
}

std::string lies(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void schreib(const fs::path& p, const std::string& inhalt) {
    std::ofstream(p, std::ios::binary) << inhalt;
}

// A RIFF/WAVE file from chunks given as id and body; the RIFF size as asked.
struct Chunk {
    std::string id, koerper;
    std::optional<uint32_t> groesse = std::nullopt;  // declared size when it lies
};
std::string riff(const std::vector<Chunk>& chunks, std::optional<uint32_t> groesse = std::nullopt) {
    std::string rumpf = "WAVE";
    auto u32 = [](std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i))); };
    for (const Chunk& c : chunks) {
        rumpf += c.id;
        u32(rumpf, c.groesse.value_or(static_cast<uint32_t>(c.koerper.size())));
        rumpf += c.koerper;
        if (c.koerper.size() % 2) rumpf.push_back('\0');
    }
    std::string b = "RIFF";
    u32(b, groesse.value_or(static_cast<uint32_t>(rumpf.size())));
    return b + rumpf;
}

std::string fmt(uint16_t format, uint16_t kanaele, uint32_t rate, uint16_t bits) {
    std::string k;
    auto u16 = [&](uint16_t v) { k.push_back(static_cast<char>(v)); k.push_back(static_cast<char>(v >> 8)); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) k.push_back(static_cast<char>(v >> (8 * i))); };
    u16(format);
    u16(kanaele);
    u32(rate);
    u32(rate * kanaele * bits / 8);
    u16(static_cast<uint16_t>(kanaele * bits / 8));
    u16(bits);
    return k;
}

std::string bytes(int64_t n, int schritt) {
    std::string s;
    for (int64_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * schritt) & 0xFF));
    return s;
}

void wavSaat(const fs::path& ordner) {
    WavDatei::schreibe(ton(64, 48000), 48000, ordner / "float.wav");
    schreib(ordner / "pcm16-stereo.wav", riff({{"fmt ", fmt(1, 2, 44100, 16)}, {"data", bytes(64, 37)}}));
    schreib(ordner / "pcm24.wav", riff({{"LIST", "abc"}, {"fmt ", fmt(1, 1, 96000, 24)}, {"data", bytes(48, 11)}}));
    std::string erweitert = fmt(0xFFFE, 1, 48000, 32) + std::string("\x16\x00\x20\x00\x00\x00\x00\x00\x03\x00", 10) +
                            std::string(14, '\0');
    schreib(ordner / "erweitert.wav", riff({{"fmt ", erweitert}, {"data", bytes(32, 5)}}));
    schreib(ordner / "data-zuerst.wav", riff({{"data", bytes(8, 3)}, {"fmt ", fmt(1, 1, 8000, 16)}, {"data", bytes(16, 9)}}));
    schreib(ordner / "riff-offen.wav", riff({{"fmt ", fmt(1, 1, 48000, 16)}, {"data", bytes(16, 7)}}, 0xFFFFFFFF));
    schreib(ordner / "acht-bit.wav", riff({{"fmt ", fmt(1, 1, 22050, 8)}, {"data", bytes(16, 13)}}));
}

void importSaat(const fs::path& ordner) {
    wavSaat(ordner);
    const double rate = 44100;
    const std::vector<float> w = ton(2048, rate, 0.3f);
    Audioformate::schreibe(w, rate, ordner / "ton.flac", Audioformat::flac);
    Audioformate::schreibe(w, rate, ordner / "ton.aiff", Audioformat::aiff);
    Audioformate::schreibe(w, rate, ordner / "ton.m4a", Audioformat::aac);
    Audioformate::schreibe(w, rate, ordner / "alac.m4a", Audioformat::alac);
    schreib(ordner / "s32.wav", riff({{"fmt ", fmt(1, 2, 48000, 32)}, {"data", bytes(64, 29)}}));
    schreib(ordner / "f64.wav", riff({{"fmt ", fmt(3, 1, 48000, 64)}, {"data", bytes(64, 31)}}));
    // The LIST item of 0x7FFFFF00 bytes that once cost 2 GB.
    schreib(ordner / "riesenliste.wav",
            riff({{"fmt ", fmt(1, 1, 8000, 8)},
                  {"LIST", std::string("INFOINAM\x00\xFF\xFF\x7F" "abcd", 16), 0xFFFFFFF0},
                  {"data", std::string(8, '\x80')}}));
}

void setSaat(const fs::path& ordner, const fs::path& heim) {
    static int argc = 1;
    static char name[] = "fuzz_saat";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    modell::Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    const fs::path set = heim / "Saat.vindora";
    a.m->bpmSetzen(120.0, "Feld");
    a.m->werteLaden(0, ton(4800, 48000), false);
    a.m->werteLaden(2, ton(2400, 48000, 0.2f), true);
    a.m->autosliceSetzen(2, true);
    a.m->setSchreiben(set);
    auto packen = [&](const std::string& json) {
        std::string b = json;
        for (int n = 1; n <= 5; ++n) {
            b += "\n--spur\n";
            if (fs::exists(set / ("spur" + std::to_string(n) + ".wav"))) b += lies(set / ("spur" + std::to_string(n) + ".wav"));
        }
        return b;
    };
    schreib(ordner / "set.bin", packen(lies(set / "set.json")));
    schreib(ordner / "nur-json.bin", lies(set / "set.json"));
    schreib(ordner / "taktstriche.bin",
            packen("{\"bpm\":97.5,\"referenzTempo\":120,\"spuren\":[{\"lautstaerke\":0.8,\"effektAnteil\":0.2,"
                   "\"effektArt\":\"hall\",\"datei\":\"spur1.wav\",\"taktstriche\":[0,1200,2400,3600],"
                   "\"tempoFaktor\":1.5,\"filter\":0.3,\"platte\":0.75,\"autoslice\":false,\"normalisieren\":true}]}"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "fuzz_saat wav|import|set <Ordner>\n");
        return 2;
    }
    const std::string ziel = argv[1];
    const fs::path ordner = argv[2];
    fs::create_directories(ordner);
    if (ziel == "wav") {
        wavSaat(ordner);
    } else if (ziel == "import") {
        importSaat(ordner);
    } else if (ziel == "set") {
        const char* tmp = std::getenv("TMPDIR");
        const std::string heim = privatesHeim(std::string(tmp && *tmp ? tmp : "/tmp") + "/vindora-saat-XXXXXX");
        if (heim.empty()) return 1;
        setSaat(ordner, heim);
        std::error_code ec;
        fs::remove_all(heim, ec);
    } else {
        std::fprintf(stderr, "unbekanntes Ziel: %s\n", ziel.c_str());
        return 2;
    }
    return 0;
}
