// The video show (VINDORA_VIDEOSHOW = caption file): a scripted
// demonstration of the video turntable for a screen recording. It waits for
// the playing video (and for a start file, VINDORA_VIDEOSHOW_START), then
// plays its scenes: an opening caption, a hand on the picture ring, on the
// sound ring and on the centre, five picture effects, a closing caption. At
// the start of every scene it notes the wall-clock time and the caption in
// the caption file, so captions can be laid over the recording later.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "AppModell.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

namespace fs = std::filesystem;
using SelbsttestVideoShowGriff = Videoantrieb::Griff;

constexpr int64_t kSelbsttestVideoShowSpur = 4;
constexpr double kSchritt = 0.016666666;  // 16,666,666 ns
constexpr const char* kEffekte[] = {"VHS Störung", "Comic", "Pop-Art", "Kaleidoskop-Tunnel", "Ölgemälde"};

double wanduhr() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The caption file: the lines so far, written anew with each caption.
class Marken {
public:
    explicit Marken(fs::path datei) : datei_(std::move(datei)) {}

    // One caption: its line added, the whole file written anew.
    void marke(const std::string& text) {
        zeilen_ += zahlText(wanduhr()) + "\t" + text + "\n";
        dateiSchreiben(datei_, zeilen_);
    }

private:
    fs::path datei_;
    std::string zeilen_;
};

Aufgabe showAblauf(AppModell& m, fs::path datei) {
    Marken s(std::move(datei));
    for (int i = 0; i < 300 && (!m.video() || m.spur(kSelbsttestVideoShowSpur).zustand != Spurzustand::wiedergabe); ++i)
        co_await warte(0.1);
    const char* start = std::getenv("VINDORA_VIDEOSHOW_START");
    const std::string startDatei = start ? start : "";
    std::error_code f;
    for (int i = 0; i < 1200 && !startDatei.empty() && !fs::exists(startDatei, f); ++i) co_await warte(0.05);

    s.marke("Vindora · video deck");
    co_await warte(3.0);
    struct Szene {
        const char* text;
        SelbsttestVideoShowGriff griff;
        double hub, takt;
    };
    for (const Szene& z : {Szene{"Outer ring: scratch only the picture", SelbsttestVideoShowGriff::video, 0.08, 1.2},
                           Szene{"Inner ring: scratch only the sound", SelbsttestVideoShowGriff::ton, 0.06, 1.5},
                           Szene{"Centre: picture and sound together", SelbsttestVideoShowGriff::beide, 0.07, 1.3}}) {
        // A hand swinging the platter out and back, 60 steps a second: on
        // the picture ring it turns the picture, elsewhere the sound.
        s.marke(z.text);
        m.videoAntrieb().greifen(z.griff, videoNennRate(m));
        const int64_t n = static_cast<int64_t>(4.0 * 60.0);
        const double beginn = jetzt();
        for (int64_t i = 0; i < n; ++i) {
            const double d = drehSchritt(z.hub, z.takt, i);
            if (z.griff == SelbsttestVideoShowGriff::video) {
                m.videoAntrieb().hand(d);
            } else {
                m.scratch(kSelbsttestVideoShowSpur, d, 1.0 / 60.0);
            }
            co_await warte(bisSchritt(beginn, i + 1));
        }
        if (z.griff != SelbsttestVideoShowGriff::video) m.tonmaschine().scratchEnde(kSelbsttestVideoShowSpur);
        m.videoAntrieb().loslassen(m.medienzeit());
        co_await warte(0.8);
    }

    s.marke("97 picture effects");
    m.videoEffekteVorbereiten();
    for (int i = 0; i < 100 && m.videoEffektListe().empty(); ++i) co_await warte(0.1);
    for (const char* name : kEffekte) {
        const auto& liste = m.videoEffektListe();
        if (std::none_of(liste.begin(), liste.end(), [&](const Videoeffekte::Eintrag& e) { return e.name == name; }))
            continue;
        m.videoEffektSetzen(std::string(name));
        co_await warte(1.2);
    }
    m.videoEffektSetzen(std::nullopt);
    s.marke("One turntable for picture and sound");
    co_await warte(3.0);
    s.marke("ENDE");
}

}  // namespace

double drehSchritt(double hub, double takt, int64_t i) {
    const double w = 2.0 * std::numbers::pi * takt;
    return hub * w * std::sin(w * static_cast<double>(i) / 60.0) / 60.0;
}

double bisSchritt(double beginn, int64_t k) {
    return std::max(0.0, beginn + static_cast<double>(k) * kSchritt - jetzt());
}

void videoShow(AppModell& modell, std::filesystem::path marken) { showAblauf(modell, std::move(marken)); }

}  // namespace Selbsttest
