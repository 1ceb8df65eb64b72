// The PortAudio driver's device choice over a fake device list, and the
// output rate conversion. Real streams are tested in tests/geraet.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Ausgangswandler.h"
#include "PortAudioTreiber.h"

namespace {

class Liste final : public Geraetequelle {
public:
    std::optional<std::vector<Eintrag>> eintraege() override {
        return std::vector<Eintrag>{
            {0, "ALSA", "default", 32, 32},
            {1, "ALSA", "USB Interface: Audio (hw:1,0)", 8, 8},
            {2, "ALSA", "HDMI 0", 0, 2},
            {3, "JACK Audio Connection Kit", "system", 2, 2},
            {4, "ALSA", "stumm", 0, 0},
        };
    }
    std::optional<uint32_t> standardAusgang() override { return 0; }
    std::optional<uint32_t> standardEingang() override { return 0; }
    std::optional<int64_t> puffer(uint32_t) override { return std::nullopt; }
};

TEST(PortAudioTreiber, GeraetewahlAusUidUndEinstellungen) {
    const std::string echo = "Echo-Unterdrückung nicht möglich: unter Linux nicht verfügbar";
    struct Fall {
        const char* ausgang;
        const char* eingang;
        bool mitEingang;
        bool echo;
        int64_t puffer;
        PortAudioTreiber::Plan plan;
    };
    const Fall faelle[] = {
        // Empty UIDs: the system defaults; no input device without input.
        {"", "", false, false, 0, {{}, {}, 0u, {}, {}, {}}},
        {"", "", true, false, 0, {{}, {}, 0u, 0u, {}, {}}},
        // A listed device; the input UID counts only with input.
        {"ALSA:HDMI 0", "ALSA:USB Interface: Audio (hw:1,0)", true, false, 256, {2u, 1u, 0u, 0u, 256, {}}},
        {"JACK Audio Connection Kit:system", "JACK Audio Connection Kit:system", false, false, 0,
         {3u, {}, 0u, {}, {}, {}}},
        // Unknown, differing in case, without channels: the default stays.
        {"ALSA:Weg", "alsa:default", true, false, 0, {{}, {}, 0u, 0u, {}, {}}},
        {"ALSA:stumm", "", true, false, 0, {{}, {}, 0u, 0u, {}, {}}},
        // An output-only device named as input is still tried (opening it fails and is logged).
        {"", "ALSA:HDMI 0", true, false, 0, {{}, 2u, 0u, 0u, {}, {}}},
        // Echo cancellation with input: no UID applies, the buffer size does.
        {"ALSA:HDMI 0", "JACK Audio Connection Kit:system", true, true, 128, {{}, {}, 0u, 0u, 128, {echo}}},
        // Echo cancellation without input changes nothing.
        {"ALSA:HDMI 0", "", false, true, 0, {2u, {}, 0u, {}, {}, {}}},
        // Buffer sizes: only above 0 and within 32 bits.
        {"", "", false, false, -64, {{}, {}, 0u, {}, {}, {}}},
        {"", "", false, false, 4294967295, {{}, {}, 0u, {}, 4294967295, {}}},
        {"", "", false, false, 4294967296, {{}, {}, 0u, {}, {}, {}}},
    };
    for (const auto& f : faelle) {
        Liste liste;
        Geraetewahl w;
        w.ausgangUID = f.ausgang;
        w.eingangUID = f.eingang;
        w.mitEingang = f.mitEingang;
        w.echoUnterdruecken = f.echo;
        w.puffer = f.puffer;
        EXPECT_EQ(PortAudioTreiber::planen(w, liste), f.plan) << f.ausgang << " / " << f.eingang << " / " << f.puffer;
    }
}

TEST(PortAudioTreiber, EingangOeffnetDieGewaehltenKanaele) {
    struct Fall {
        int64_t vorhanden;
        std::vector<int64_t> gewaehlt;
        int64_t kanaele;
    };
    const Fall faelle[] = {
        {2, {0, 1}, 2}, {1, {0, 1}, 1}, {8, {0, 1}, 2}, {8, {2, 3}, 4}, {8, {6}, 7},
        {2, {2, 3}, 2},  // "3+4" on a two-channel device: the host records channel 1
        {32, {0}, 2},    {0, {0, 1}, 0},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(PortAudioTreiber::eingangKanalzahl(f.vorhanden, f.gewaehlt), f.kanaele) << f.vorhanden;
}

// Renders a sine at its rate, counting calls.
class Sinus final : public Audioverbraucher {
public:
    Sinus(double rate, double hz) : schritt_(2.0 * std::numbers::pi * hz / rate) {}
    void ausgabe(float* links, float* rechts, int64_t anzahl) noexcept override {
        for (int64_t i = 0; i < anzahl; ++i, ++n_) {
            links[i] = static_cast<float>(std::sin(schritt_ * static_cast<double>(n_)));
            if (rechts != nullptr) rechts[i] = -links[i];
        }
    }
    void eingabe(const float* const*, int64_t, int64_t, double) noexcept override {}

private:
    double schritt_;
    int64_t n_ = 0;
};

// The converted signal is the same sine at the device rate, whatever block
// sizes the device asks for,.
TEST(Ausgangswandler, SinusBleibtSinusBeiJederBlockgroesse) {
    struct Fall {
        double quelle, ziel;
    };
    for (const Fall f : {Fall{44100.0, 48000.0}, Fall{48000.0, 44100.0}, Fall{96000.0, 48000.0}}) {
        std::vector<float> erstes;
        for (const int64_t block : {1, 100, 128, 4096}) {
            Sinus sinus(f.quelle, 1000.0);
            Ausgangswandler w;
            w.einrichten(f.quelle, f.ziel);
            const int64_t n = 9000;
            std::vector<float> l(n), r(n);
            for (int64_t ab = 0; ab < n; ab += block) {
                const int64_t k = std::min(block, n - ab);
                w.fuellen(sinus, l.data() + ab, r.data() + ab, k);
            }
            double fehler = 0.0;
            for (int64_t j = 8; j < n; ++j) {
                const double soll = std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(j) / f.ziel);
                fehler = std::max(fehler, std::fabs(l[static_cast<size_t>(j)] - soll));
                ASSERT_EQ(r[static_cast<size_t>(j)], -l[static_cast<size_t>(j)]);
            }
            EXPECT_LT(fehler, 2e-3) << f.quelle << " -> " << f.ziel << ", Block " << block;
            if (erstes.empty()) erstes = l;
            else EXPECT_EQ(l, erstes) << "Block " << block;
        }
    }
}

}  // namespace
