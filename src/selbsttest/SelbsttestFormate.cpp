// The audio-format round trip: a known tone written in each export format,
// read back through the program's audio-file reader and compared; then a
// FLAC file filed into turntable 4's crate, which must keep it as a WAV file.

#include <cmath>
#include <numbers>
#include <system_error>

#include "AppModell.h"
#include "Audiodatei.h"
#include "Audioschreiber.h"
#include "Plattenkiste.h"
#include "Selbsttest.h"
#include "WavDatei.h"

namespace Selbsttest {

namespace {

constexpr int64_t kAnzahl = 48000;
constexpr double kRate = 48000.0;

// One second of 220 Hz at half scale, computed in single precision.
std::vector<float> testton() {
    std::vector<float> o(static_cast<size_t>(kAnzahl));
    for (int64_t j = 0; j < kAnzahl; ++j)
        o[static_cast<size_t>(j)] =
            0.5f * std::sin(static_cast<float>(j) * 2.0f * std::numbers::pi_v<float> * 220.0f / 48000.0f);
    return o;
}

// The best normalised correlation of the tone's samples 10000 ..< 30000 with
// the read-back samples delayed by 0 ... hoechsterVersatz; stops above 0.99.
float korrelation(std::span<const float> o, std::span<const float> r, int64_t hoechsterVersatz) {
    float beste = 0.0f;
    for (int64_t l = 0; l <= hoechsterVersatz; ++l) {
        float sor = 0.0f, soo = 0.0f, srr = 0.0f;
        for (int64_t k = 10000; k < 30000; ++k) {
            if (k + l >= static_cast<int64_t>(r.size())) continue;
            const float a = o[static_cast<size_t>(k)];
            const float b = r[static_cast<size_t>(k + l)];
            sor += a * b;
            soo += a * a;
            srr += b * b;
        }
        const float c = sor / std::max(std::sqrt(srr * soo), 1e-9f);
        beste = std::max(beste, c);
        if (beste > 0.99f) break;
    }
    return beste;
}

struct Toleranz {
    int64_t laenge;
    int64_t versatz;
};

Toleranz toleranz(Audioformat f) { return f == Audioformat::aac ? Toleranz{3000, 2400} : Toleranz{0, 0}; }

}  // namespace

Ergebnis formate(AppModell& modell) {
    Ergebnis e;
    const std::filesystem::path ordner = arbeitsordner("vindora-formate-");
    std::error_code fc;
    const std::vector<float> ton = testton();
    bool alle = true;

    for (const Audioformat format : Audioformate::alle) {
        const std::string roh(Audioformate::rohwert(format));
        const std::string schluessel = "format_" + roh;
        const std::filesystem::path datei = ordner / ("test-" + roh + "." + std::string(Audioformate::endung(format)));
        Audiodatei::Inhalt r;
        if (ordner.empty()) {
            // Never beside the working directory instead.
            e[schluessel] = std::string("fehler kein Arbeitsordner");
            alle = false;
            continue;
        }
        try {
            Audioformate::schreibe(ton, kRate, datei, format);
            r = Audiodatei::lese(datei);
        } catch (const std::exception& fehler) {
            e[schluessel] = "fehler " + std::string(fehler.what());
            alle = false;
            continue;
        }
        const int64_t anzahl = static_cast<int64_t>(r.werte.size());
        const Toleranz t = toleranz(format);
        const float beste = korrelation(ton, r.werte, t.versatz);
        e[schluessel] = "laenge " + std::to_string(anzahl) + " rate " + zahlText(r.abtastrate) + " korr " + zahlText(beste);
        const bool bestanden = std::llabs(anzahl - kAnzahl) <= t.laenge && beste > 0.98f && r.abtastrate == kRate;
        alle = alle && bestanden;
    }
    e["formateOk"] = alle;

    const std::filesystem::path flac = ordner / "Test Riff 100 BPM.flac";
    if (!ordner.empty()) std::filesystem::copy_file(ordner / "test-flac.flac", flac, fc);

    // A free slot of turntable 4's crate; a full crate is left alone, its
    // records are the player's, and so is any crate not named by
    // VINDORA_ASSIGN.
    std::optional<int64_t> fach;
    if (!ordner.empty() && kisteFreigegeben() && modell.kiste().size() > 3) {
        const auto& reihe = modell.kiste()[3];
        for (int64_t f = 0; f < Plattenkiste::kFaecher && !fach; ++f)
            if (!reihe[static_cast<size_t>(f)]) fach = f;
    }
    const bool zugewiesen = fach && modell.platteZuweisen(3, *fach, flac);
    const std::optional<std::filesystem::path> abgelegt = fach ? Plattenkiste::datei(3, *fach) : std::nullopt;
    e["kisteFlac"] = abgelegt ? abgelegt->filename().string() : std::string("-");
    bool ok = false;
    if (zugewiesen && abgelegt && std::filesystem::exists(*abgelegt, fc) && abgelegt->extension() == ".wav") {
        try {
            ok = WavDatei::lese(*abgelegt).werte.size() == static_cast<size_t>(kAnzahl);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    e["kisteFlacOk"] = ok;
    if (zugewiesen) modell.platteLeeren(3, *fach);
    return e;
}

}  // namespace Selbsttest
