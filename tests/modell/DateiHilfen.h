#pragma once
// Files for the model's file tests: a private folder per test (with the
// crate root in it, through VINDORA_ASSIGN), small readers and writers, a
// Trash that cannot be made, and waiting with the event loop running.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dateien {

namespace fs = std::filesystem;

inline void legen(const fs::path& p, const std::string& inhalt) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << inhalt;
}

inline std::string inhalt(const fs::path& p) {
    std::ifstream ein(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(ein), {});
}

inline fs::path papierkorb() { return fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files"; }

// A folder of its own under the test home, holding the crate root
// ("Assign", set as VINDORA_ASSIGN) with its seeding already marked done,
// so the crate holds exactly what a test puts there.
class Ordner {
public:
    Ordner() {
        std::string vorlage = std::string(std::getenv("HOME")) + "/datei-XXXXXX";
        basis = mkdtemp(vorlage.data());
        kiste = basis / "Assign";
        setenv("VINDORA_ASSIGN", kiste.c_str(), 1);
        legen(kiste / ".grundausstattung", "x\n");
        legen(kiste / ".beispielplatten", "x\n");
    }
    ~Ordner() {
        unsetenv("VINDORA_ASSIGN");
        std::error_code ec;
        fs::remove_all(basis, ec);
    }
    Ordner(const Ordner&) = delete;
    Ordner& operator=(const Ordner&) = delete;

    fs::path fach(int64_t t, int64_t f) const {
        return kiste / ("Teller " + std::to_string(t + 1)) / ("Fach " + std::to_string(f + 1));
    }

    fs::path basis, kiste;
};

// The home Trash cannot be made while this lives.
class GesperrterPapierkorb {
public:
    explicit GesperrterPapierkorb(const fs::path& basis) : alt_(std::getenv("XDG_DATA_HOME")) {
        const fs::path daten = basis / "gesperrt";
        legen(daten / "Trash", "kein Ordner");
        setenv("XDG_DATA_HOME", daten.c_str(), 1);
    }
    ~GesperrterPapierkorb() { setenv("XDG_DATA_HOME", alt_.c_str(), 1); }

private:
    std::string alt_;
};

// A 16-bit PCM WAV with interleaved frames, byte by byte.
inline std::string wav16(const std::vector<int16_t>& rahmen, int kanaele, int rate) {
    std::string d;
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back(static_cast<char>(v >> (8 * i))); };
    const auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) d.push_back(static_cast<char>(v >> (8 * i))); };
    const auto bytes = static_cast<uint32_t>(rahmen.size() * 2);
    d += "RIFF";
    u32(36 + bytes);
    d += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(kanaele));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * kanaele * 2));
    u16(static_cast<uint16_t>(kanaele * 2));
    u16(16);
    d += "data";
    u32(bytes);
    for (const int16_t v : rahmen) u16(static_cast<uint16_t>(v));
    return d;
}

// Runs the event loop until `bedingung` holds; false after `ms`.
template <class B>
bool warten(B bedingung, int64_t ms = 10000) {
    QElapsedTimer uhr;
    uhr.start();
    while (!bedingung()) {
        if (uhr.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace dateien
