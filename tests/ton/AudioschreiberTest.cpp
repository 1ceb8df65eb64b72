/*
 * Test signals are written to temporary files in each format, either in one call or piece by piece
 * through a writer, and read back with Audiodatei to compare samples, rate and length. The
 * lossless formats must return exactly what went in, while AAC is judged by alignment, correlation
 * and level. Other cases look at the raw WAV header during writing, clamping, size limits,
 * symbolic links and the kind of error thrown. A piecewise writer is created, fed and then
 * finished with abschliessen(), in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "Audiodatei.h"
#include "Audioschreiber.h"
#include "TestHilfen.h"

namespace {

using F = Audioformat;

// ALAC and AAC both yield "probe.m4a", so within one folder the later one writes over the earlier.
std::string dateiname(F f) { return "probe." + std::string(Audioformate::endung(f)); }

// Writes in uneven runs, as the session export and odd callers would.
void stueckweise(F f, std::span<const float> w, double rate, const std::filesystem::path& ziel) {
    auto s = Audioformate::stueckSchreiber(f, rate, ziel);
    const size_t laengen[] = {1, 1000, 7, 65536, 4095, 33333};
    size_t i = 0, k = 0;
    while (i < w.size()) {
        // The lengths repeat in a cycle and the last run is cut to what is left: 57331 samples go
        // out as 1, 1000, 7 and 56323.
        const size_t n = std::min(laengen[k++ % std::size(laengen)], w.size() - i);
        s->schreibe(w.subspan(i, n));
        i += n;
    }
    s->schreibe({});  // an empty run writes nothing
    EXPECT_EQ(s->geschrieben(), static_cast<int64_t>(w.size()));
    // Finishing is an explicit call, so a failure in the last bytes can still reach the caller as
    // an exception.
    s->abschliessen();
}

// The root mean square; the input must not be empty, since the sum is divided by its length.
double effektiv(std::span<const float> w) {
    double s = 0;
    for (float x : w) s += static_cast<double>(x) * x;
    return std::sqrt(s / static_cast<double>(w.size()));
}

// The lag (in samples) at which `b` best matches `a`, and the normalised
// correlation there.
std::pair<int, double> besterVersatz(std::span<const float> a, std::span<const float> b, int weite) {
    int bester = 0;
    // A correlation lies between -1 and 1, so the first lag with a valid value replaces this.
    double besteKorrelation = -2;
    for (int v = -weite; v <= weite; ++v) {
        double ab = 0, aa = 0, bb = 0;
        // Leaving out weite samples at both ends keeps i + v within 0 and a.size() - 1 for each
        // lag, provided b is at least as long as a. Using every third sample cuts the cost of
        // trying 2 * weite + 1 lags.
        for (size_t i = static_cast<size_t>(weite); i + static_cast<size_t>(weite) < a.size(); i += 3) {
            const double x = a[i], y = b[static_cast<size_t>(static_cast<long>(i) + v)];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        const double k = ab / std::sqrt(aa * bb);
        // With equal values the smallest lag stays. A silent stretch gives 0/0, and a comparison
        // with NaN is false, so that lag is passed over.
        if (k > besteKorrelation) {
            besteKorrelation = k;
            bester = v;
        }
    }
    return {bester, besteKorrelation};
}

TEST(Audioschreiber, RundreiseDurchAlleFormate) {
    testhilfe::Ordner ordner;
    for (const double rate : {44100.0, 48000.0}) {
        const auto signal = testhilfe::signal24(57331, rate);  // no multiple of any frame size
        for (const F f : Audioformate::alle) {
            for (const bool ganz : {true, false}) {
                SCOPED_TRACE(std::string(Audioformate::rohwert(f)) + " " + std::to_string(rate) +
                             (ganz ? " ganz" : " stueckweise"));
                const auto ziel = ordner / dateiname(f);
                if (ganz)
                    Audioformate::schreibe(signal, rate, ziel, f);
                else
                    stueckweise(f, signal, rate, ziel);
                const auto gelesen = Audiodatei::lese(ziel);
                EXPECT_EQ(gelesen.abtastrate, rate);
                // This must stop the test on a mismatch, because besterVersatz indexes the samples
                // read by the length of the original.
                ASSERT_EQ(gelesen.werte.size(), signal.size());
                if (f != F::aac) {
                    // Lossless at 24 bits (WAV is float and exact anyway).
                    EXPECT_EQ(gelesen.werte, signal);
                    continue;
                }
                // AAC: priming removed and padding trimmed, so the signal
                // lines up sample for sample (a loop stays seamless); within
                // the codec's delay no other lag fits better, and the level stays.
                const auto [versatz, korrelation] = besterVersatz(signal, gelesen.werte, 1024);
                EXPECT_EQ(versatz, 0);
                EXPECT_GT(korrelation, 0.999);
                // The ratio of the two levels in decibels; the tolerance of 0.5 dB allows a factor
                // of about 1.06 either way.
                const double db = 20 * std::log10(effektiv(gelesen.werte) / effektiv(signal));
                EXPECT_NEAR(db, 0.0, 0.5);
            }
        }
    }
}

TEST(Audioschreiber, WavKopfStimmtNachJedemStueck) {
    testhilfe::Ordner ordner;
    const auto ziel = ordner / "laufend.wav";
    auto s = Audioformate::stueckSchreiber(F::wav, 48000.9, ziel);  // the whole-number part is the rate
    const auto signal = testhilfe::signal24(5000, 48000);
    size_t n = 0;
    // The running total n goes through 0, 3, 1000 and 5000, so the header is also checked before
    // any sample is written.
    for (const size_t laenge : {0, 3, 997, 4000}) {
        s->schreibe(std::span<const float>(signal).subspan(n, laenge));
        n += laenge;
        const auto b = testhilfe::bytes(ziel);  // read while still open, as after a crash
        // The header takes 44 bytes and each mono float sample 4. With n = 3 the file has 56
        // bytes, the RIFF size at offset 4 is 48 (all but the first 8 bytes) and the data size at
        // offset 40 is 12. The byte rate at offset 28 is 48000 * 4 = 192000.
        ASSERT_EQ(b.size(), 44 + 4 * n);
        EXPECT_EQ(testhilfe::u32(b, 4), 36 + 4 * n);
        EXPECT_EQ(testhilfe::u32(b, 24), 48000u);
        EXPECT_EQ(testhilfe::u32(b, 28), 192000u);
        EXPECT_EQ(testhilfe::u32(b, 40), 4 * n);
        if (n > 0) {
            const auto gelesen = Audiodatei::lese(ziel);
            EXPECT_EQ(gelesen.werte, std::vector<float>(signal.begin(), signal.begin() + static_cast<long>(n)));
        }
    }
    s->abschliessen();
    s->abschliessen();  // a second finish does nothing
}

TEST(Audioschreiber, GanzzahligeFormateKlemmenUndTilgenNichtEndliches) {
    testhilfe::Ordner ordner;
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> ein = {std::nanf(""), inf, -inf, 2.0f, -2.0f, 0.5f, -0.5f};
    // The largest 24-bit value, 2^23 - 1, as a fraction of 2^23. The range is lopsided: -1.0 can
    // be stored exactly but +1.0 cannot, so 2.0 and infinity end here, while -2.0 and -infinity
    // end at -1.0. NaN becomes silence.
    const float oben = 8388607.0f / 8388608.0f;
    const std::vector<float> aus = {0.0f, oben, -1.0f, oben, -1.0f, 0.5f, -0.5f};
    for (const F f : {F::aiff, F::flac, F::alac}) {
        const auto ziel = ordner / dateiname(f);
        Audioformate::schreibe(ein, 48000, ziel, f);
        EXPECT_EQ(Audiodatei::lese(ziel).werte, aus) << Audioformate::rohwert(f);
    }
}

TEST(Audioschreiber, JederSchreibfehlerWirdGemeldet) {
    // The file may grow to just short of its finished size: the last bytes
    // fail, whether they are data (WAV, AIFF, FLAC) or the trailer (M4A).
    testhilfe::Ordner ordner;
    const auto signal = testhilfe::signal24(96000, 48000);
    for (const F f : Audioformate::alle) {
        SCOPED_TRACE(Audioformate::rohwert(f));
        const auto ziel = ordner / dateiname(f);
        // A first run without a limit finds out how large the finished file is.
        stueckweise(f, signal, 48000, ziel);
        const auto groesse = std::filesystem::file_size(ziel);
        bool gemeldet = false;
        {
            // The limit lives only in this block, so the next format can again write its whole
            // file.
            testhilfe::Dateigrenze grenze(groesse - 10);
            try {
                stueckweise(f, signal, 48000, ziel);
            } catch (const AudioschreibFehler& e) {
                gemeldet = true;
                EXPECT_EQ(e.art(), AudioschreibFehler::Art::schreiben);
                EXPECT_NE(e.beschreibung().find(ziel.filename().string()), std::string::npos);
            }
        }
        // Checked outside the handler, because a writer that swallowed the failure would never get
        // there.
        EXPECT_TRUE(gemeldet);
    }
}

TEST(Audioschreiber, FehlerBeimAnlegenUndBeiDerAbtastrate) {
    testhilfe::Ordner ordner;
    const std::vector<float> eins = {0.1f};
    for (const F f : Audioformate::alle) {
        try {
            // The folder "fehlt" does not exist. Either kind of error is accepted, since a format
            // may notice this on opening or only on writing.
            Audioformate::schreibe(eins, 48000, ordner / "fehlt" / dateiname(f), f);
            ADD_FAILURE() << Audioformate::rohwert(f);
        } catch (const AudioschreibFehler& e) {
            EXPECT_TRUE(e.art() == AudioschreibFehler::Art::anlegen || e.art() == AudioschreibFehler::Art::schreiben);
        }
        // Only the whole-number part of a rate counts, so 0.5 amounts to 0 and is refused like NaN
        // and a negative rate.
        for (const double rate : {std::nan(""), 0.5, -48000.0}) {
            try {
                Audioformate::schreibe(eins, rate, ordner / dateiname(f), f);
                ADD_FAILURE() << Audioformate::rohwert(f) << " " << rate;
            } catch (const AudioschreibFehler& e) {
                EXPECT_EQ(e.art(), AudioschreibFehler::Art::abtastrate);
            }
        }
    }
    // AAC knows only its standard rates.
    try {
        Audioformate::schreibe(eins, 12345, ordner / "x.m4a", F::aac);
        ADD_FAILURE();
    } catch (const AudioschreibFehler& e) {
        EXPECT_EQ(e.art(), AudioschreibFehler::Art::abtastrate);
    }
}

TEST(Audioschreiber, GrenzenDerGroessenfelder) {
    // The RIFF size, 36 + 4 * n, must fit into 32 bits. With this n it is 4294967292; one more
    // sample would make it 2^32.
    EXPECT_EQ(Audioformate::hoechsteAnzahl(F::wav), 1073741814);
    // At three bytes a sample, 2^31 samples would need over 6 GB, more than a 32-bit size field
    // can hold.
    EXPECT_LT(Audioformate::hoechsteAnzahl(F::aiff), int64_t{1} << 31);
    for (const F f : {F::flac, F::alac, F::aac})
        EXPECT_EQ(Audioformate::hoechsteAnzahl(f), std::numeric_limits<int64_t>::max());
    const auto text = AudioschreibFehler::zuLang(F::wav).beschreibung();
    EXPECT_NE(text.find("WAV"), std::string::npos);
    // The message must name FLAC too, a format without this limit.
    EXPECT_NE(text.find("FLAC"), std::string::npos);
}

TEST(Audioschreiber, EinGelegterLinkWirdErsetztNichtVerfolgt) {
    testhilfe::Ordner ordner;
    const auto fremd = ordner / "fremd.txt";
    testhilfe::textDatei(fremd, "bleibt");
    for (const F f : {F::wav, F::flac}) {
        const auto ziel = ordner / dateiname(f);
        std::filesystem::create_symlink(fremd, ziel);
        auto s = Audioformate::stueckSchreiber(f, 48000, ziel);
        // The vector is gone after this statement, so the samples are valid only during the call.
        s->schreibe(std::vector<float>(100, 0.25f));
        s->abschliessen();
        EXPECT_FALSE(std::filesystem::is_symlink(ziel));
        EXPECT_EQ(Audiodatei::lese(ziel).werte.size(), 100u);
        std::filesystem::remove(ziel);
    }
    // The file behind the link must still hold the six bytes of "bleibt"; following the link would
    // have changed its size.
    EXPECT_EQ(testhilfe::bytes(fremd).size(), 6u);
}

}  // namespace
