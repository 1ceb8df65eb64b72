/*
 * Turns an RGB picture into a byte mask of person confidence by running a TFLite net over it. The
 * constructor reads the file, builds the net and checks its shapes; it stores the net last, so a
 * set `netz_` also means that `breite_` and `hoehe_` are valid. `maske` relies on this: it scales
 * the picture to the net's size, runs the net, scales the answer back and rounds it to bytes.
 * Standard exceptions do not leave either function; they become the text in `fehler_` or an empty
 * result.
 */
#include "Segmentierung.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>

#include "Sicht.h"
#include "TfliteNetz.h"

Segmentierung::Segmentierung(std::filesystem::path datei) : datei_(std::move(datei)) {
    try {
        std::error_code f;
        const auto groesse = std::filesystem::file_size(datei_, f);
        if (f) {
            fehler_ = "nicht lesbar";
            return;
        }
        // Checked before the buffer is allocated, so an oversized file costs no memory.
        if (groesse > kHoechstensModellBytes) {
            fehler_ = "zu groß";
            return;
        }
        std::ifstream ein(datei_, std::ios::binary);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(groesse));
        if (!ein || !ein.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            fehler_ = "nicht lesbar";
            return;
        }
        auto netz = std::make_unique<TfliteNetz>(Tflite::lesen(bytes));
        const auto& e = netz->eingangsForm();
        const auto& a = netz->ausgangsForm();
        // One RGB picture in, one confidence per pixel of the same size out.
        if (e[3] != 3 || a.size() != 4 || a[1] != e[1] || a[2] != e[2] || a[3] != 1) {
            fehler_ = "kein Segmentierungsmodell";
            return;
        }
        hoehe_ = e[1];
        breite_ = e[2];
        netz_ = std::move(netz);
    } catch (const std::exception& x) {
        fehler_ = x.what();
    }
}

// Defined here because the header only declares `TfliteNetz`, and `unique_ptr` needs the complete
// type to delete it.
Segmentierung::~Segmentierung() = default;

std::optional<std::vector<std::uint8_t>> Segmentierung::maske(const std::vector<std::uint8_t>& rgb, int b, int h) const {
    // The signs are tested before the casts, as a negative side would become a huge unsigned
    // number. A 640 × 480 picture must bring exactly 921600 bytes.
    if (!netz_ || b <= 0 || h <= 0 || rgb.size() != static_cast<std::size_t>(b) * static_cast<std::size_t>(h) * 3)
        return std::nullopt;
    try {
        // A ready net means the vision module is there.
        Sicht::Modul* modul = Sicht::modul();
        if (!modul) return std::nullopt;
        // The model sees the whole picture stretched to its own size, RGB on 0...1.
        const std::vector<std::uint8_t> klein = modul->rgbSkalieren(rgb, b, h, breite_, hoehe_);
        std::vector<float> eingabe(static_cast<std::size_t>(breite_) * hoehe_ * 3);
        const std::uint8_t* q = klein.data();
        for (std::size_t i = 0; i < eingabe.size(); ++i) eingabe[i] = static_cast<float>(q[i]) * (1.0f / 255.0f);
        std::vector<float> aus = netz_->rechnen(eingabe);
        const std::vector<float> gross = modul->karteSkalieren(aus, breite_, hoehe_, b, h);
        std::vector<std::uint8_t> m(static_cast<std::size_t>(b) * h);
        for (int y = 0; y < h; ++y) {
            const float* z = gross.data() + static_cast<std::size_t>(y) * b;
            for (int x = 0; x < b; ++x) {
                // `clamp` would let a NaN through, and converting that to a byte is undefined, so
                // non-finite values count as 0. Rounding is half up: 0.5 gives 127.5 + 0.5 = 128,
                // and 1.0 gives 255.
                const float v = std::isfinite(z[x]) ? std::clamp(z[x], 0.0f, 1.0f) : 0.0f;
                m[static_cast<std::size_t>(y) * b + x] = static_cast<std::uint8_t>(std::floor(v * 255.0f + 0.5f));
            }
        }
        return m;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::filesystem::path Segmentierung::ordner() {
    std::error_code f;
    const std::filesystem::path programm = std::filesystem::read_symlink("/proc/self/exe", f);
    if (f) return "Modelle";
    const std::filesystem::path o = programm.parent_path();
    const std::filesystem::path kandidaten[] = {o / ".." / "share" / "vindora" / "Modelle", o / "Modelle"};
    // The error code overload does not throw, so an unreadable candidate is passed over like an
    // absent one.
    for (const auto& k : kandidaten)
        if (std::filesystem::is_directory(k, f)) return k.lexically_normal();
    return kandidaten[0].lexically_normal();
}
