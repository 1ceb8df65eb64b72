// Makes the crate's start records and example loops at build time: short
// mono loops synthesised from nothing but arithmetic, written as the core's
// 32-bit float WAV. Every voice is a few lines of plain synthesis (sine and
// additive partials, plucked strings, filtered noise from one fixed
// generator), so the output is the same on every build.
//
// All loops share one key (A minor: Am, then F and G) and, unless their name
// says otherwise, 96 BPM, so any of them plays along with the others. Notes
// wrap around the loop end, so every loop is seamless.
//
// Usage: vindora_plattenmacher <folder> <file name>...
// The file names must be exactly the ones made here; a build whose list has
// drifted stops with an error.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "WavDatei.h"

namespace {

constexpr double sr = 48000.0;
constexpr double kPlattenmacherPi = 3.14159265358979323846;

// Peaks with the headroom of a real record, below −6 dBFS: −8 dBFS, the
// sustained voices a little lower. The four start records together at their
// default volume then stay below full scale (their hits meet on the one),
// and the output clamp remains a last resort.
constexpr double kSpitze = 0.4;
constexpr double kSpitzeLeise = 0.36;

// One loop being built; every write wraps around its end.
struct Schleife {
    std::vector<double> w;
    double bpm;

    Schleife(double bpm, int takte) : w(static_cast<size_t>(std::llround(takte * 4 * 60.0 / bpm * sr)), 0.0), bpm(bpm) {}

    int64_t laenge() const { return static_cast<int64_t>(w.size()); }
    // Start of eighth note i in samples.
    int64_t achtel(double i) const { return std::llround(i * 30.0 / bpm * sr); }
    void add(int64_t pos, double v) {
        const int64_t n = laenge();
        w[static_cast<size_t>(((pos % n) + n) % n)] += v;
    }

    std::vector<float> fertig(double spitze) const {
        double m = 0;
        for (double x : w) m = std::max(m, std::fabs(x));
        std::vector<float> aus(w.size());
        const double faktor = m > 0 ? spitze / m : 0.0;
        for (size_t i = 0; i < w.size(); ++i) aus[i] = static_cast<float>(w[i] * faktor);
        return aus;
    }
};

// 32-bit linear congruential noise in [-1, 1), one fixed seed per loop.
struct Rauschen {
    int32_t x = 12345;
    double naechster() {
        x = static_cast<int32_t>(static_cast<uint32_t>(x) * 1664525u + 1013904223u);
        return static_cast<double>(x) / 2147483648.0;
    }
};

// RBJ biquad, direct form I.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad bandpass(double f, double q) { return aus(f, q, 0); }
    static Biquad hochpass(double f, double q) { return aus(f, q, 1); }

    static Biquad aus(double f, double q, int art) {
        const double w0 = 2 * kPlattenmacherPi * f / sr, alpha = std::sin(w0) / (2 * q), c = std::cos(w0);
        const double a0 = 1 + alpha;
        Biquad b;
        if (art == 0) {
            b.b0 = alpha / a0;
            b.b1 = 0;
            b.b2 = -alpha / a0;
        } else {
            b.b0 = (1 + c) / 2 / a0;
            b.b1 = -(1 + c) / a0;
            b.b2 = (1 + c) / 2 / a0;
        }
        b.a1 = -2 * c / a0;
        b.a2 = (1 - alpha) / a0;
        return b;
    }
    double schritt(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

double frequenz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }
int64_t proben(double sekunden) { return static_cast<int64_t>(sekunden * sr); }

// ---- drums ----

void hihat(Schleife& s, int64_t t, Rauschen& r, double staerke) {
    for (int64_t j = 0; j < proben(0.03); ++j) s.add(t + j, r.naechster() * 0.22 * staerke * std::exp(-j / (0.004 * sr)));
}

void kick(Schleife& s, int64_t t) {
    for (int64_t j = 0; j < proben(0.25); ++j)
        s.add(t + j, 0.9 * std::sin(2 * kPlattenmacherPi * 55 * j / sr) * std::exp(-j / (0.08 * sr)));
}

void snare(Schleife& s, int64_t t, Rauschen& r) {
    for (int64_t j = 0; j < proben(0.15); ++j) s.add(t + j, r.naechster() * 0.6 * std::exp(-j / (0.035 * sr)));
}

// A deeper kick whose pitch falls from 120 to 48 Hz.
void tiefeKick(Schleife& s, int64_t t) {
    double phase = 0;
    for (int64_t j = 0; j < proben(0.35); ++j) {
        const double z = j / sr;
        phase += 2 * kPlattenmacherPi * (48 + 72 * std::exp(-z / 0.03)) / sr;
        s.add(t + j, std::sin(phase) * std::exp(-z / 0.18));
    }
}

// Three quick bursts and a short tail through a band-pass around 1.2 kHz.
void klatscher(Schleife& s, int64_t t, Rauschen& r, double staerke) {
    Biquad bp = Biquad::bandpass(1200, 0.8);
    for (int64_t j = 0; j < proben(0.2); ++j) {
        const double z = j / sr;
        double env = std::exp(-z / 0.06) * 0.7;
        for (double start : {0.0, 0.01, 0.02})
            if (z >= start) env += std::exp(-(z - start) / 0.004);
        s.add(t + j, bp.schritt(r.naechster()) * env * 1.4 * staerke);
    }
}

void shaker(Schleife& s, int64_t t, Rauschen& r, double staerke) {
    Biquad hp = Biquad::hochpass(6000, 0.7);
    for (int64_t j = 0; j < proben(0.08); ++j) {
        const double z = j / sr;
        const double env = std::min(1.0, z / 0.005) * std::exp(-z / 0.025);
        s.add(t + j, hp.schritt(r.naechster()) * env * 0.5 * staerke);
    }
}

// The classic test beat: hi-hat on every eighth, kick on 1 and 3, snare on 2 and 4.
std::vector<float> schlagzeug(double bpm, int takte) {
    Schleife s(bpm, takte);
    Rauschen r;
    for (int i = 0; i < takte * 8; ++i) {
        const int64_t t = s.achtel(i);
        hihat(s, t, r, 1.0);
        if (i % 4 == 0) kick(s, t);
        if (i % 4 == 2) snare(s, t, r);
    }
    return s.fertig(kSpitze);
}

std::vector<float> halbesTempo() {
    Schleife s(96, 1);
    Rauschen r;
    for (int i = 0; i < 8; ++i) hihat(s, s.achtel(i), r, i % 2 == 0 ? 1.0 : 0.6);
    kick(s, s.achtel(0));
    kick(s, s.achtel(3));
    snare(s, s.achtel(4), r);
    return s.fertig(kSpitze);
}

// The second beat: falling kick, claps on 2 and 4, sixteenth shaker.
std::vector<float> zweiterBeat() {
    Schleife s(96, 2);
    Rauschen r;
    const double kicks[2][4] = {{0, 3, 5, -1}, {0, 3, 4, 7}};
    for (int takt = 0; takt < 2; ++takt) {
        for (double k : kicks[takt])
            if (k >= 0) tiefeKick(s, s.achtel(takt * 8 + k));
        klatscher(s, s.achtel(takt * 8 + 2), r, 1.0);
        klatscher(s, s.achtel(takt * 8 + 6), r, 1.0);
        for (int i = 0; i < 16; ++i) shaker(s, s.achtel(takt * 8 + i * 0.5), r, i % 2 == 1 ? 1.0 : 0.55);
    }
    return s.fertig(kSpitze);
}

std::vector<float> klatschen() {
    Schleife s(96, 1);
    Rauschen r;
    klatscher(s, s.achtel(2), r, 1.0);
    klatscher(s, s.achtel(6), r, 1.0);
    klatscher(s, s.achtel(7.5), r, 0.45);
    return s.fertig(kSpitze);
}

std::vector<float> shakerSchleife() {
    Schleife s(96, 1);
    Rauschen r;
    for (int i = 0; i < 16; ++i) shaker(s, s.achtel(i * 0.5), r, i % 2 == 1 ? 1.0 : 0.5);
    return s.fertig(kSpitze);
}

// ---- tones ----

struct Note {
    double start, dauer;  // in eighths
    int midi;
};

// Additive saw with rounded partials; short attack, soft decay, released before the next note.
void bassNote(Schleife& s, const Note& n) {
    const double f = frequenz(n.midi);
    const int64_t t0 = s.achtel(n.start);
    const int64_t dauer = s.achtel(n.start + n.dauer) - t0;
    const int64_t gate = dauer * 9 / 10;
    for (int64_t j = 0; j < gate; ++j) {
        const double z = j / sr;
        double v = 0;
        for (int k = 1; k <= 10 && k * f < 4000; ++k)
            v += std::sin(2 * kPlattenmacherPi * k * f * z) / std::pow(k, 1.3);
        const double anschlag = std::min(1.0, z / 0.004);
        const double abklingen = 0.6 + 0.4 * std::exp(-z / 0.12);
        const double ende = std::min(1.0, static_cast<double>(gate - j) / proben(0.015));
        s.add(t0 + j, v * anschlag * abklingen * ende);
    }
}

std::vector<float> bass(const std::vector<Note>& noten, int takte) {
    Schleife s(96, takte);
    for (const Note& n : noten) bassNote(s, n);
    return s.fertig(kSpitze);
}

// Karplus-Strong string, damped `bis` samples after its start.
void saite(Schleife& s, int64_t t0, int64_t bis, int midi, double staerke, Rauschen& r) {
    const int64_t laenge = std::max<int64_t>(2, std::llround(sr / frequenz(midi)));
    std::vector<double> puffer(static_cast<size_t>(laenge));
    double vorher = 0;
    for (double& x : puffer) {  // a softer pick: smoothed noise
        const double neu = r.naechster();
        x = 0.5 * (neu + vorher);
        vorher = neu;
    }
    const int64_t daempfen = proben(0.01);
    for (int64_t j = 0, i = 0; j < bis; ++j) {
        const size_t a = static_cast<size_t>(i), b = static_cast<size_t>((i + 1) % laenge);
        const double y = puffer[a];
        puffer[a] = 0.996 * 0.5 * (puffer[a] + puffer[b]);
        i = (i + 1) % laenge;
        const double ende = std::min(1.0, static_cast<double>(bis - j) / daempfen);
        s.add(t0 + j, y * staerke * ende);
    }
}

const std::vector<int> kAMoll = {45, 52, 57, 60, 64};
const std::vector<int> kFDur = {41, 48, 53, 57, 60, 65};
const std::vector<int> kGDur = {43, 47, 50, 55, 59, 67};

// Down, down-up, up, down-up per bar; bar 1 A minor, bar 2 F then G.
std::vector<float> gitarre() {
    Schleife s(96, 2);
    Rauschen r;
    struct Anschlag {
        double achtel;
        bool ab;
    };
    const Anschlag muster[] = {{0, true}, {2, true}, {3, false}, {5, false}, {6, true}, {7, false}};
    std::vector<std::pair<double, bool>> anschlaege;
    for (int takt = 0; takt < 2; ++takt)
        for (const Anschlag& a : muster) anschlaege.push_back({takt * 8 + a.achtel, a.ab});
    for (size_t k = 0; k < anschlaege.size(); ++k) {
        const auto [achtel, ab] = anschlaege[k];
        const double naechster = k + 1 < anschlaege.size() ? anschlaege[k + 1].first : 16.0;
        const std::vector<int>& akkord = achtel < 8 ? kAMoll : (achtel < 12 ? kFDur : kGDur);
        const int64_t t = s.achtel(achtel);
        const int64_t bis = s.achtel(naechster) - t;
        for (size_t i = 0; i < akkord.size(); ++i) {
            const size_t saitenNummer = ab ? i : akkord.size() - 1 - i;
            const int64_t versatz = static_cast<int64_t>(i) * proben(ab ? 0.010 : 0.007);
            saite(s, t + versatz, bis - versatz, akkord[saitenNummer], ab ? 1.0 : 0.6, r);
        }
    }
    return s.fertig(kSpitze);
}

// Organ chords from four drawbar partials.
std::vector<float> orgel() {
    Schleife s(96, 2);
    struct Akkord {
        double start, dauer;
        std::vector<int> toene;
    };
    const Akkord akkorde[] = {{0, 8, {57, 60, 64}}, {8, 4, {53, 57, 60}}, {12, 4, {55, 59, 62}}};
    for (const Akkord& a : akkorde) {
        const int64_t t0 = s.achtel(a.start), dauer = s.achtel(a.start + a.dauer) - t0;
        for (int midi : a.toene) {
            const double f = frequenz(midi);
            for (int64_t j = 0; j < dauer; ++j) {
                const double z = j / sr;
                const double v = std::sin(2 * kPlattenmacherPi * f * z) + 0.5 * std::sin(4 * kPlattenmacherPi * f * z) +
                                 0.3 * std::sin(6 * kPlattenmacherPi * f * z) +
                                 0.2 * std::sin(8 * kPlattenmacherPi * f * z);
                const double env = std::min(1.0, z / 0.02) * std::min(1.0, static_cast<double>(dauer - j) / proben(0.03));
                s.add(t0 + j, v * env);
            }
        }
    }
    return s.fertig(kSpitzeLeise);
}

// Sixteenth notes up and down an A minor chord, plucked and bright.
std::vector<float> arpeggio() {
    Schleife s(96, 1);
    const int toene[] = {57, 60, 64, 69, 72, 69, 64, 60};
    for (int i = 0; i < 16; ++i) {
        const double f = frequenz(toene[i % 8]);
        const int64_t t0 = s.achtel(i * 0.5), dauer = s.achtel(i * 0.5 + 0.5) - t0;
        for (int64_t j = 0; j < dauer; ++j) {
            const double z = j / sr;
            const double v = std::sin(2 * kPlattenmacherPi * f * z) + 0.25 * std::sin(6 * kPlattenmacherPi * f * z);
            const double env = std::min(1.0, z / 0.002) * std::exp(-z / 0.09) *
                               std::min(1.0, static_cast<double>(dauer - j) / proben(0.005));
            s.add(t0 + j, v * env * (i % 4 == 0 ? 1.0 : 0.7));
        }
    }
    return s.fertig(kSpitzeLeise);
}

const std::map<std::string, std::function<std::vector<float>()>>& platten() {
    static const std::map<std::string, std::function<std::vector<float>()>> tabelle = {
        // Start records: slot 1 of turntables 1 to 4.
        {"1 Schlagzeug 96 BPM.wav", [] { return schlagzeug(96, 2); }},
        {"2 Bass 96 BPM.wav",
         [] {
             return bass({{0, 3, 33}, {3, 1, 33}, {4, 2, 36}, {6, 2, 40}, {8, 3, 29}, {11, 1, 29}, {12, 3, 31},
                          {15, 1, 43}},
                         2);
         }},
        {"3 Gitarre 96 BPM.wav", [] { return gitarre(); }},
        {"4 Beat 96 BPM.wav", [] { return zweiterBeat(); }},
        // Example loops: turntable-slot.
        {"1-2 Schlagzeug 120 BPM.wav", [] { return schlagzeug(120, 2); }},
        {"1-3 Halbes Tempo 96 BPM.wav", [] { return halbesTempo(); }},
        {"2-2 Bass Achtel 96 BPM.wav",
         [] {
             std::vector<Note> n;
             for (int i = 0; i < 8; ++i) n.push_back({static_cast<double>(i), 0.7, 33});
             return bass(n, 1);
         }},
        {"2-3 Bass Oktaven 96 BPM.wav",
         [] {
             std::vector<Note> n;
             for (int i = 0; i < 8; ++i) n.push_back({static_cast<double>(i), 1, i % 2 == 0 ? 33 : 45});
             return bass(n, 1);
         }},
        {"3-2 Orgel 96 BPM.wav", [] { return orgel(); }},
        {"3-3 Arpeggio 96 BPM.wav", [] { return arpeggio(); }},
        {"4-2 Klatschen 96 BPM.wav", [] { return klatschen(); }},
        {"4-3 Shaker 96 BPM.wav", [] { return shakerSchleife(); }},
    };
    return tabelle;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Aufruf: vindora_plattenmacher <Ordner> <Dateiname>...\n", stderr);
        return 2;
    }
    std::set<std::string> verlangt(argv + 2, argv + argc);
    std::set<std::string> bekannt;
    for (const auto& [name, _] : platten()) bekannt.insert(name);
    if (verlangt != bekannt) {
        std::fputs("vindora_plattenmacher: die Liste der Platten passt nicht zu den gebauten:\n", stderr);
        for (const auto& name : bekannt) std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    try {
        const std::filesystem::path ordner = argv[1];
        std::filesystem::create_directories(ordner);
        for (const auto& [name, machen] : platten()) WavDatei::schreibe(machen(), sr, ordner / name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vindora_plattenmacher: %s\n", e.what());
        return 1;
    }
    return 0;
}
