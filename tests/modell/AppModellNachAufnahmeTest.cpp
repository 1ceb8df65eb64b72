// The after-recording pipeline through the model on the offline engine: a
// recording ends, the next tick runs the pipeline.

#include <gtest/gtest.h>

#include "Normalisierung.h"
#include "Schlagraster.h"
#include "SchlagHilfen.h"

using schlag::inhalt;
using schlag::trommel;

namespace {

// The model's settings outlive a single model, so they are emptied before and after each test;
// otherwise a switch stored by one test would change the start of the next.
class AppModellNachAufnahmeTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// A recording of `werte` on track `i` ends; the tick runs the pipeline.
// Recordings start at once (with a tempo they would wait for the beat).
void aufgenommen(modell::Aufbau& a, int64_t i, const std::vector<float>& werte) {
    a.m->quantisierenSetzen(false);
    // The samples arrive as a finished recording. One tick is enough: the callers read message,
    // tempo and samples straight after it, without waiting.
    a.m->tonmaschine().aufnahmeSimulieren(i, werte);
    a.m->tick();
}

}  // namespace

TEST_F(AppModellNachAufnahmeTest, ErsteSchleifeAusgerichtetUndNormalisiert) {
    // 2 s, 8 beats at 120 BPM, 8 ms late, peak at half the target level.
    for (const double rate : {48000.0, 44100.0}) {
        auto a = schlag::gestartet(rate);
        const auto n = static_cast<int64_t>(2 * rate);
        // 8 ms are 384 samples at 48000 Hz. At 44100 Hz they are 352.8, rounded to 353, which is
        // still reported as -8 ms.
        const auto spaet = static_cast<int64_t>(std::llround(0.008 * rate));
        const std::vector<float> w = trommel(n, 8, spaet, Normalisierung::ziel / 2);
        a->m->normalisierenSetzen(0, true);
        aufgenommen(*a, 0, w);
        EXPECT_EQ(a->meldung(),
                  "Spur 1: Tempo aus der Schleife: 120 BPM, an Schlägen ausgerichtet (-8 ms), normalisiert (+6.0 dB).")
            << rate;
        EXPECT_EQ(a->m->bpm(), 120.0);
        EXPECT_FALSE(a->m->tempoIstVorgabe());
        // 2 s at 120 BPM are 4 beats, so the 8 hits fall two to a beat. The dash stands for having
        // had no tempo before.
        EXPECT_TRUE(a->protokolliert("Tempo 120 BPM (erste Schleife, 4 Schläge), vorher —"));
        // The peak lies at half the target, so the gain is exactly 2, or 20·log10(2) = 6.02 dB.
        // Doubling a float loses nothing, which is why the samples can be compared for equality.
        std::vector<float> erwartet = Schlaganalyse::drehen(w, spaet);
        for (float& x : erwartet) x *= 2.0f;
        EXPECT_EQ(inhalt(*a, 0), erwartet) << "shifted onto the beats, then scaled";
        EXPECT_EQ(a->m->tonmaschine().aufnahmeTempo(0), 120.0);
    }
}

TEST_F(AppModellNachAufnahmeTest, FaelleDerSchritte) {
    struct Fall {
        const char* was;
        bool startTempo;             // the preset start tempo 140
        std::optional<double> feld;  // typed in before the recording ends
        bool andereSpielt;
        std::vector<float> werte;
        bool autoslice, normalisieren;
        std::string meldung;  // "alt": left as it was
        std::optional<double> bpm;
        std::string zeile;  // a log line that must be there, or ""
    };
    std::vector<int64_t> fuenf;
    // Clicks every 19200 samples are 0.4 s apart, which is 150 BPM at 48000 Hz. At the preset 140
    // the same 2 s would hold 4.67 beats; the log line expects 5 whole ones.
    for (int64_t k = 0; k < 5; ++k) fuenf.push_back(k * 19200);
    const auto fuenfKlicks = Testsignal::klicks(96000, fuenf);
    const std::vector<Fall> faelle = {
        {"preset, analysis finds nothing", true, std::nullopt, false, fuenfKlicks, false, false,
         "Spur 1: Tempo aus der Schleife: 150 BPM.", 150.0,
         "Tempo 150 BPM (Länge der ersten Schleife, 5 Schläge), vorher 140"},
        {"typed tempo stays", false, 120.0, false, trommel(96000, 8, 384), false, false,
         "Spur 1: an Schlägen ausgerichtet (-8 ms).", 120.0, ""},
        {"second loop keeps the preset", true, std::nullopt, true, trommel(96000, 8, 384), false, false,
         "alt", 140.0, ""},
        {"autoslice instead of alignment", false, 120.0, false, trommel(96000, 8, 384), true, false,
         "Spur 1: Autoslice: ", 120.0, ""},
        {"already at the target level", false, 120.0, false, trommel(96000, 8, 0, Normalisierung::ziel), false, true,
         "alt", 120.0, ""},
    };
    for (const Fall& f : faelle) {
        auto a = schlag::gestartet(48000.0, {}, f.startTempo);
        // With a loop already playing on another track, the recording is not the first loop and
        // must leave the tempo alone.
        if (f.andereSpielt) schlag::spielt(*a, 1, modell::rauschen(150000));
        a->m->autosliceSetzen(0, f.autoslice);
        a->m->normalisierenSetzen(0, f.normalisieren);
        // The marker is written after the switches, so whatever they report is overwritten. If
        // "alt" is still there after the tick, the pipeline said nothing.
        a->m->meldungSetzen(QStringLiteral("alt"));
        a->m->quantisierenSetzen(false);
        a->m->tonmaschine().aufnahmeSimulieren(0, f.werte);
        // The typed tempo arrives between the end of the recording and the tick, so the pipeline
        // already finds it and must not replace it with its own.
        if (f.feld) a->m->bpmSetzen(*f.feld, "Feld");
        a->m->tick();
        // Only the start is compared, as the rest depends on the slices found; rfind with position
        // 0 matches at the very beginning or not at all.
        if (f.meldung == "Spur 1: Autoslice: ") {
            EXPECT_EQ(a->meldung().rfind(f.meldung, 0), 0u) << f.was << ": " << a->meldung();
            EXPECT_EQ(a->meldung().find("ausgerichtet"), std::string::npos) << f.was;
            EXPECT_TRUE(a->m->tonmaschine().schnittplanAnzahl(0)) << f.was;
            EXPECT_EQ(inhalt(*a, 0), f.werte) << f.was << ": slicing leaves the samples alone";
        } else {
            EXPECT_EQ(a->meldung(), f.meldung) << f.was;
        }
        EXPECT_EQ(a->m->bpm(), f.bpm) << f.was;
        if (!f.zeile.empty()) {
            EXPECT_TRUE(a->protokolliert(f.zeile)) << f.was;
        }
    }
}

TEST_F(AppModellNachAufnahmeTest, TempoInnerhalbVonFuenfHundertstelnOhneTeil) {
    auto a = schlag::gestartet();
    a->m->meldungSetzen(QStringLiteral("alt"));
    a->m->tonmaschine().aufnahmeSimulieren(0, trommel(96000, 8));
    // The source "Start" marks the tempo as a preset, which the loop may still settle; a tempo
    // from "Feld" stays as typed. The loop measures the same 120, so the log gets its line but the
    // message has no tempo part.
    a->m->bpmSetzen(120.0, "Start");  // a preset that the loop confirms
    a->m->tick();
    EXPECT_TRUE(a->protokolliert("Tempo 120 BPM (erste Schleife, 4 Schläge), vorher 120"));
    EXPECT_FALSE(a->m->tempoIstVorgabe());
    EXPECT_EQ(a->meldung(), "alt") << "on the beat already and not normalised: nothing to say";
}

TEST_F(AppModellNachAufnahmeTest, VergisstDieTaktstricheDerSpur) {
    auto a = schlag::gestartet();
    a->m->bpmSetzen(120.0, "Feld");
    schlag::spielt(*a, 0, trommel(96000, 8));
    a->m->taktstricheSetzen(0, std::vector<int64_t>{0, 12000, 24000, 36000, 48000, 60000, 72000, 84000}, {});
    a->m->taktstricheOeffnen(0);
    // Without marks and an open sheet here, the checks at the end would pass without showing
    // anything.
    ASSERT_TRUE(a->m->spur(0).taktstriche);
    ASSERT_TRUE(a->m->taktstrichBlatt());
    // Deleted on the engine directly, past the model's own loeschen; the tick lets the model
    // follow before the new recording arrives.
    a->m->tonmaschine().loeschen(0);
    a->m->tick();
    aufgenommen(*a, 0, trommel(96000, 8));
    EXPECT_FALSE(a->m->spur(0).taktstriche);
    EXPECT_FALSE(a->m->taktstrichBlatt()) << "the sheet of the replaced loop closes";
}
