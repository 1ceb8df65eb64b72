/*
 * Checks Dehnleser, which stretches a loop without changing its pitch or plays it in slices, both
 * alone and inside a Schleifenspur. Expected values come from plain helpers: a literal grain
 * search, linear interpolation, and a twin reader or track that differs in one respect. A caller
 * of wert passes the play head, the rate and the plainly interpolated sample, and the reader
 * blends between that sample and its own output. The blend is state, so where it would disturb a
 * comparison the tests let it settle or call sofort() first.
 */
#include "Zeitdehnung.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Schleifenspur.h"
#include "SpurHilfen.h"
#include "Zahlen.h"

namespace {

constexpr double kZeitdehnungTestRaten[] = {48000.0, 44100.0};

// The grain search as written out plainly, every index wrapped on its own.
int64_t einfacheSuche(const std::vector<float>& p, int64_t l, int64_t c, int64_t q, int64_t sprung, int64_t suche) {
    // Correlates the candidate start x with the passage at q over every fourth sample of one hop.
    // Only the candidate's energy n is divided out, because the energy at q is the same for all
    // candidates and cannot change their order. The 1e-9 keeps silence from dividing by zero.
    auto wertung = [&](int64_t x) {
        float z = 0.0f, n = 0.0f;
        for (int64_t j = 0; j < sprung; j += 4) {
            const float a = p[static_cast<size_t>(Zahl::modulo(x + j, l))];
            const float b = p[static_cast<size_t>(Zahl::modulo(q + j, l))];
            z += a * b;
            n += a * a;
        }
        return z / std::sqrt(1e-9f + n);
    };
    float best = -3.4028235e38f;
    int64_t pos = c;
    // Coarse pass: at 48 kHz suche is 480, so 121 starts from c - 480 to c + 480 are scored. The
    // strict comparison keeps the first of equal scores, which makes the scan order part of the
    // result.
    for (int64_t k = -suche; k <= suche; k += 8) {
        const float w = wertung(c + k);
        if (w > best) {
            best = w;
            pos = c + k;
        }
    }
    // The fine pass must stay centred on the coarse winner although pos moves while it runs. Its
    // 14 offsets fill the gaps of the 8-step grid; offset 0 is already scored.
    const int64_t grob = pos;
    for (int64_t k = -7; k <= 7; ++k) {
        if (k == 0) continue;
        const float w = wertung(grob + k);
        if (w > best) {
            best = w;
            pos = grob + k;
        }
    }
    // pos may be negative or beyond l, because c itself can lie outside the loop.
    return Zahl::modulo(pos, l);
}

// Linear interpolation at play head s, which must lie in [0, p.size()), as only the right
// neighbour is wrapped. With 4000 samples, s = 3999.5 gives half of p[3999] plus half of p[0].
float einfach(const std::vector<float>& p, double s) {
    const int64_t i = static_cast<int64_t>(s);
    const float f = static_cast<float>(s - static_cast<double>(i));
    const size_t j = static_cast<size_t>(i + 1) % p.size();
    return (1.0f - f) * p[static_cast<size_t>(i)] + f * p[j];
}

// Slices lie end to end with target equal to source, so at rate 1 the plan moves nothing and the
// output can be compared with the loop itself.
Schnittplan gleichmaessig(int64_t stuecke, int64_t laenge) {
    Schnittplan plan;
    for (int64_t k = 0; k < stuecke; ++k) {
        plan.ziele.push_back(k * laenge);
        plan.quellen.push_back(k * laenge);
        plan.laengen.push_back(laenge);
    }
    return plan;
}

std::vector<float> zeitdehnungTestSpiele(Schleifenspur& s, int64_t n) {
    std::vector<float> aus(static_cast<size_t>(n));
    for (auto& v : aus) v = s.naechsterWert();
    return aus;
}

}  // namespace

TEST(Dehnleser, GroessenFolgenDerAbtastrate) {
    struct Fall {
        double rate;
        int64_t sprung, suche, ausblenden, einblenden;
    };
    // The first two rows are 20, 10, 4 and 0.5 ms in whole samples: 4 ms at 44.1 kHz is 176.4,
    // giving 176. At 2000 Hz a 20 ms hop would be 40, but 64 is expected, so the hop has a lower
    // bound and the search range follows it at half.
    for (const Fall f : {Fall{48000.0, 960, 480, 192, 24}, Fall{44100.0, 882, 441, 176, 22}, Fall{2000.0, 64, 32, 8, 1}}) {
        Dehnleser d(f.rate, 8);
        EXPECT_EQ(d.sprung(), f.sprung) << f.rate;
        EXPECT_EQ(d.suche(), f.suche) << f.rate;
        EXPECT_EQ(d.ausblenden(), f.ausblenden) << f.rate;
        EXPECT_EQ(d.einblenden(), f.einblenden) << f.rate;
        // The two overlapping windows sum to 1.
        const auto w = d.fenster();
        ASSERT_EQ(static_cast<int64_t>(w.size()), 2 * f.sprung);
        for (int64_t i = 0; i < f.sprung; ++i) ASSERT_NEAR(w[i] + w[i + f.sprung], 1.0f, 1e-6f) << i;
    }
}

TEST(Dehnleser, SucheGleichtDerEinfachenSuche) {
    for (const double rate : kZeitdehnungTestRaten) {
        Dehnleser d(rate, 2);
        // Lengths 700 and 3 are shorter than one hop, so indices wrap within a single score, while
        // c = -250 and l + 999 start outside the loop.
        for (const int64_t l : {int64_t{5000}, int64_t{30011}, int64_t{700}, int64_t{3}}) {
            const std::vector<float> p = SpurHilfen::rauschen(l, static_cast<uint32_t>(l));
            for (const int64_t c : {int64_t{0}, int64_t{17}, l / 2, l - 3, int64_t{-250}, l + 999}) {
                for (const int64_t q : {int64_t{0}, l / 3, l - 1}) {
                    ASSERT_EQ(d.besterStart(p, l, c, q), einfacheSuche(p, l, c, q, d.sprung(), d.suche()))
                        << rate << " L " << l << " c " << c << " q " << q;
                }
            }
        }
    }
}

TEST(Dehnleser, KoernerHaltenTonhoeheUndPegelEinesSinusBeiRateAnderthalb) {
    for (const double rate : kZeitdehnungTestRaten) {
        Schleifenspur s(0, rate, 4.0);
        s.setzeInhalt(SpurHilfen::sinus(static_cast<int64_t>(2.0 * rate), 440.0, rate, 0.5f));
        s.antrieb().sollSetzen(1.5);
        // At rate 1.5, 1.2 s of output moves the play head through at most 1.8 s, so it does not
        // reach the end of the 2 s loop.
        const std::vector<float> aus = zeitdehnungTestSpiele(s, static_cast<int64_t>(1.2 * rate));
        const size_t von = static_cast<size_t>(0.1 * rate);
        const size_t bis = aus.size();
        EXPECT_NEAR(SpurHilfen::frequenz(aus, von, bis, rate), 440.0, 4.0) << rate;  // plain would be 660
        // Level in windows of 20 periods stays that of the sine.
        const size_t fenster = static_cast<size_t>(20.0 * rate / 440.0);
        for (size_t a = von; a + fenster <= bis; a += fenster)
            ASSERT_NEAR(SpurHilfen::effektivwert(aus, a, a + fenster), 0.5 / std::sqrt(2.0), 0.005) << rate << " bei " << a;
    }
}

TEST(Dehnleser, SprungVonMehrAlsZweiSetztNeuAn) {
    const int64_t l = 48000;
    const std::vector<float> p = SpurHilfen::rauschen(l);
    struct Fall {
        double abweichung;
        bool neu;
    };
    for (const Fall f : {Fall{3.0, true}, Fall{-3.0, true}, Fall{2.0, false}, Fall{-2.0, false}}) {
        Dehnleser x(48000.0, 2);
        Dehnleser frisch(48000.0, 2);
        // Both readers start at full blend. Otherwise the fresh one would still be fading from the
        // plain sample when x had long finished, and they could not match.
        x.sofort();
        frisch.sofort();
        // The head moves evenly from 1000 to 8500, then jumps by abweichung. A reader that keeps
        // its old grains differs from the fresh one, so equality shows that it re-anchored: a
        // deviation of 3 does that, exactly 2 does not.
        double s = 1000.0;
        for (int i = 0; i < 5000; ++i) {
            x.wert(p, l, s, 1.5, einfach(p, s), true);
            s += 1.5;
        }
        s += f.abweichung;
        bool gleich = true;
        for (int i = 0; i < 2000; ++i) {
            const float a = x.wert(p, l, s, 1.5, einfach(p, s), true);
            const float b = frisch.wert(p, l, s, 1.5, einfach(p, s), true);
            gleich = gleich && a == b;
            s += 1.5;
        }
        EXPECT_EQ(gleich, f.neu) << f.abweichung;  // re-anchored = exactly a fresh reader
    }
}

TEST(Dehnleser, KurzeSchleifenSpielenSchlicht) {
    for (const double rate : kZeitdehnungTestRaten) {
        // Below four hops the track plays plainly, at exactly four it stretches. ohne has the
        // stretch off, so a difference between the two outputs means that mit stretched.
        const int64_t grenze = 4 * Dehnleser(rate, 2).sprung();  // 3840 at 48 kHz
        struct Fall {
            int64_t laenge;
            bool gedehnt;
        };
        for (const Fall f : {Fall{3000, false}, Fall{grenze - 1, false}, Fall{grenze, true}}) {
            Schleifenspur mit(0, rate, 1.0), ohne(1, rate, 1.0);
            for (Schleifenspur* s : {&mit, &ohne}) {
                s->setzeInhalt(SpurHilfen::rauschen(f.laenge));
                s->antrieb().sollSetzen(1.5);
            }
            ohne.zeitdehnenSetzen(false);
            EXPECT_EQ(zeitdehnungTestSpiele(mit, 5000) != zeitdehnungTestSpiele(ohne, 5000), f.gedehnt) << rate << " L " << f.laenge;
        }
    }
}

TEST(Dehnleser, DehnungBlendetIn10msAus) {
    for (const double rate : kZeitdehnungTestRaten) {
        Schleifenspur mit(0, rate, 1.0), ohne(1, rate, 1.0);
        for (Schleifenspur* s : {&mit, &ohne}) {
            s->setzeInhalt(SpurHilfen::rauschen(20000));
            s->antrieb().sollSetzen(1.3);
        }
        ohne.zeitdehnenSetzen(false);
        zeitdehnungTestSpiele(mit, 3000);
        zeitdehnungTestSpiele(ohne, 3000);
        EXPECT_EQ(mit.leser().misch(), 1.0f);
        mit.zeitdehnenSetzen(false);
        // 480 samples at 48 kHz. Halfway through, the stretched part must still be audible; two
        // samples past the fade, the outputs must be exactly equal, which also needs both play
        // heads to have run in step.
        const int64_t blende = static_cast<int64_t>(0.01 * rate);
        const std::vector<float> a = zeitdehnungTestSpiele(mit, blende + 2), b = zeitdehnungTestSpiele(ohne, blende + 2);
        EXPECT_NE(a[blende / 2], b[blende / 2]);
        EXPECT_EQ(a.back(), b.back()) << rate;
        EXPECT_EQ(mit.leser().misch(), 0.0f);
    }
}

TEST(Dehnleser, SchnitteSpielenBeiRateEinsNahtlos) {
    for (const double rate : kZeitdehnungTestRaten) {
        Schleifenspur s(0, rate, 1.0);
        const std::vector<float> inhalt = SpurHilfen::rauschen(4000);
        s.setzeInhalt(inhalt);
        const Schnittplan plan = gleichmaessig(4, 1000);
        s.schnittplanSetzen(&plan);
        ASSERT_TRUE(s.leser().hatPlan());
        // A slice's start fades in over this many samples, so the comparison begins after them.
        // The rest of the three passes must match exactly, which rules out fades where one slice
        // follows on from the last.
        const int64_t ein = s.leser().einblenden();
        const std::vector<float> aus = zeitdehnungTestSpiele(s, 12000);
        for (size_t k = static_cast<size_t>(ein); k < aus.size(); ++k) ASSERT_EQ(aus[k], inhalt[k % 4000]) << rate << " " << k;
    }
}

TEST(Dehnleser, SchnitteBeiRateZweiWerdenGekapptUndGeblendet) {
    for (const double rate : kZeitdehnungTestRaten) {
        Schleifenspur s(0, rate, 1.0);
        const std::vector<float> inhalt = SpurHilfen::rauschen(4000);
        s.setzeInhalt(inhalt);
        const Schnittplan plan = gleichmaessig(4, 1000);
        s.schnittplanSetzen(&plan);
        s.antrieb().sollRateSetzen(2.0);
        // The expected values below take the play head at 2 * k, so the drive has to run at
        // exactly 2 from the first sample.
        s.antrieb().starten();
        const std::vector<float> aus = zeitdehnungTestSpiele(s, 4000);  // two passes; the second at full blend
        const double ein = static_cast<double>(s.leser().einblenden());
        const double ausb = static_cast<double>(s.leser().ausblenden());
        for (int64_t k = 2000; k < 4000; ++k) {
            // At 48 kHz, k = 2505 puts the head at 1010: slice 1, 5 samples played, gain 5/24 on
            // inhalt[1005]. k = 2400 gives 400 played and 100 to go, so the gain is 100/192 on
            // inhalt[400].
            const int64_t stellung = (2 * k) % 4000;
            const int64_t stueck = stellung / 1000;
            const int64_t gespielt = (stellung - 1000 * stueck) / 2;  // each slice is cut after 500 samples
            const double bisNaechstes = static_cast<double>(500 - gespielt);
            double gain = gespielt < ein ? static_cast<double>(gespielt) / ein : 1.0;
            if (bisNaechstes < ausb) gain *= bisNaechstes / ausb;
            const float soll = static_cast<float>(gain) * inhalt[static_cast<size_t>(1000 * stueck + gespielt)];
            ASSERT_NEAR(aus[static_cast<size_t>(k)], soll, 1e-6f) << rate << " " << k;
        }

        // Offline rendering plays the same once the live blend is full.
        const std::vector<float> offline = s.gerendert(2.0, 4000);
        for (size_t k = 2000; k < 4000; ++k) ASSERT_EQ(offline[k], aus[k]) << rate << " " << k;
    }
}

TEST(Dehnleser, NeuAnsetzenMittenImStueckBlendetNurAmAnfangEin) {
    const int64_t l = 4000;
    const std::vector<float> p = SpurHilfen::rauschen(l);
    const Schnittplan plan = gleichmaessig(4, 1000);
    struct Fall {
        double stellung;
        float gain;
    };
    // The fade-in gain follows the distance from the slice's start, not the time since
    // re-anchoring: 1010 is 10 samples into slice 1 and gets 10/24, while 1500 is past the 24
    // samples. 3999 keeps full gain one sample before its slice ends, so no fade-out applies at
    // rate 1.
    for (const Fall f : {Fall{1010.0, 10.0f / 24.0f}, Fall{1023.0, 23.0f / 24.0f}, Fall{1024.0, 1.0f}, Fall{1500.0, 1.0f},
                         Fall{3999.0, 1.0f}, Fall{0.0, 0.0f}}) {
        Dehnleser d(48000.0, 8);
        d.planSetzen(&plan);
        d.sofort();
        const float u = d.wert(p, l, f.stellung, 1.0, einfach(p, f.stellung), true);
        EXPECT_NEAR(u, f.gain * p[static_cast<size_t>(f.stellung)], 1e-6f) << f.stellung;
    }
}

TEST(Dehnleser, PlanRegeln) {
    Dehnleser d(48000.0, 8192);
    // A single slice is not taken as a plan.
    Schnittplan eins = gleichmaessig(1, 1000);
    d.planSetzen(&eins);
    EXPECT_FALSE(d.hatPlan());
    EXPECT_EQ(d.plan(), nullptr);

    const Schnittplan zwei = gleichmaessig(2, 1000);
    d.planSetzen(&zwei);
    EXPECT_TRUE(d.hatPlan());
    ASSERT_NE(d.plan(), nullptr);
    EXPECT_EQ(*d.plan(), zwei);

    // Of 10000 slices the first 8192 are kept, the count given to the constructor; as the slices
    // are 1 long, the last target is 8191.
    const Schnittplan viele = gleichmaessig(10000, 1);
    d.planSetzen(&viele);
    EXPECT_EQ(d.planAnzahl(), 8192);
    ASSERT_NE(d.plan(), nullptr);
    EXPECT_EQ(d.plan()->anzahl(), 8192);
    EXPECT_EQ(d.plan()->ziele.back(), 8191);

    d.planSetzen(std::optional<Schnittplan>{});
    EXPECT_FALSE(d.hatPlan());
    EXPECT_EQ(d.plan(), nullptr);
}

TEST(Dehnleser, GerendertMitPlanSpieltVonAnfangAnGedehnt) {
    Schleifenspur s(0, 48000.0, 1.0);
    const std::vector<float> inhalt = SpurHilfen::rauschen(4000);
    s.setzeInhalt(inhalt);
    const Schnittplan plan = gleichmaessig(4, 1000);
    s.schnittplanSetzen(&plan);
    // Rendering starts at full blend, so the slice's own fade-in shows: sample 0 is silent, sample
    // 12 has half gain.
    const std::vector<float> aus = s.gerendert(1.0);
    ASSERT_EQ(aus.size(), inhalt.size());
    for (size_t k = 0; k < 24; ++k) ASSERT_NEAR(aus[k], inhalt[k] * static_cast<float>(k) / 24.0f, 1e-6f) << k;
    for (size_t k = 24; k < aus.size(); ++k) ASSERT_EQ(aus[k], inhalt[k]) << k;
}

TEST(Schnittplan, Abbilden) {
    // The lists are targets, sources and lengths: slice 1 moves 1000 samples from 1000 to 1500,
    // slice 2 moves 100 samples from 3500 to 3000.
    const Schnittplan plan{{0, 1500, 3000}, {0, 1000, 3500}, {1000, 1000, 100}};
    struct Fall {
        int64_t toleranz, vorher, nachher;
    };
    const Fall faelle[] = {
        {0, 1010, 1510},   // 10 after the source of a slice whose target is 500 later
        {0, 20, 20},       // inside the first slice, which stays in place
        {0, 3550, 3050},   // moved back by 500
        {0, 3700, 3700},   // beyond the slice's length: stays
        {150, 3700, 3200}, // within the tolerance
        {0, 2500, 2500},   // in no slice
        {0, 2000, 2500},   // the slice's end is still inside
    };
    // An onset goes with the slice whose source holds it, and toleranz extends that slice's end:
    // 3700 is 200 after 3500, outside a length of 100 but inside 100 + 150.
    for (const Fall& f : faelle) {
        const std::vector<Einsatz> aus = plan.abbilden(std::vector<Einsatz>{{f.vorher, 0.7f}}, 4000, f.toleranz);
        ASSERT_EQ(aus.size(), 1u);
        EXPECT_EQ(aus[0].position, f.nachher) << f.vorher;
        EXPECT_EQ(aus[0].staerke, 0.7f);
    }
    // Order and length are kept; a target beyond the loop end wraps.
    const Schnittplan gedreht{{0, 2000}, {2000, 0}, {2000, 2000}};
    const std::vector<Einsatz> ein{{2100, 0.1f}, {100, 0.2f}, {1999, 0.3f}};
    const std::vector<Einsatz> soll{{100, 0.1f}, {2100, 0.2f}, {3999, 0.3f}};
    EXPECT_EQ(gedreht.abbilden(ein, 4000, 0), soll);
    const Schnittplan spaet{{0, 3000}, {0, 1000}, {1000, 2000}};
    // 2500 is 1500 into the slice from 1000, so it lands at 3000 + 1500 = 4500, which wraps to
    // 500.
    EXPECT_EQ(spaet.abbilden(std::vector<Einsatz>{{2500, 1.0f}}, 4000, 0)[0].position, 500);
    EXPECT_TRUE(plan.abbilden({}, 4000, 0).empty());
}

// The block form gives `wert`'s samples bit for bit and leaves the same
// state: grains and slices, steady runs, jumps of the play head inside a
// block, the blend towards and away from the stretch, and rates that
// differ from block to block.
TEST(Dehnleser, BloeckeGleichenEinzelnenWerten) {
    const double rate = 48000.0;
    const int64_t l = 3 * 48000 + 17;
    const auto p = SpurHilfen::rauschen(l, 21);
    for (const bool mitPlan : {false, true}) {
        Dehnleser a(rate, 512), b(rate, 512);
        if (mitPlan) {
            // This plan goes out of scope before the readers play, so the test relies on
            // planSetzen not holding on to the pointer.
            const Schnittplan plan = SpurHilfen::gemischterPlan(l, 97);
            a.planSetzen(&plan);
            b.planSetzen(&plan);
        }
        double s = 1234.5;
        int64_t geprueft = 0;
        const double raten[] = {1.3, 0.8, 1.0, 2.5, 0.07, 1.21};
        for (int block = 0; block < 400; ++block) {
            const double r = raten[block % 6];
            const bool gedehnt = block % 37 < 30;  // the blend runs both ways
            const int64_t n = 1 + (block * 53) % 300;
            std::vector<double> stellungen(static_cast<size_t>(n));
            std::vector<float> einzeln(static_cast<size_t>(n)), bloecke(static_cast<size_t>(n));
            for (int64_t k = 0; k < n; ++k) {
                if (block % 9 == 4 && k == n / 2) s = Zahl::modulo(s + 5000.25, static_cast<double>(l));  // a jump
                stellungen[static_cast<size_t>(k)] = s;
                // Both buffers start with the plain sample: wert gets it as an argument,
                // werteBlock takes it from the buffer and overwrites it.
                einzeln[static_cast<size_t>(k)] = bloecke[static_cast<size_t>(k)] = einfach(p, s);
                s += r;
                if (s >= static_cast<double>(l)) s -= static_cast<double>(l);
            }
            for (int64_t k = 0; k < n; ++k)
                einzeln[static_cast<size_t>(k)] =
                    a.wert(p, l, stellungen[static_cast<size_t>(k)], r, einzeln[static_cast<size_t>(k)], gedehnt);
            b.werteBlock(p, l, stellungen.data(), r, bloecke.data(), n, gedehnt);
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as
            // different.
            ASSERT_EQ(std::memcmp(einzeln.data(), bloecke.data(), sizeof(float) * static_cast<size_t>(n)), 0)
                << mitPlan << " " << block;
            ASSERT_EQ(a.misch(), b.misch());
            ASSERT_EQ(a.aktiv(), b.aktiv());
            geprueft += n;
        }
        EXPECT_GT(geprueft, 50000);
    }
}
