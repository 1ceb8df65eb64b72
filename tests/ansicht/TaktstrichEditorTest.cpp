// The bar-line editor's rules without widgets: mapping, envelope, grab,
// drag with its limits, snapping and fine mode, marking, shifting, names,
// status line and what reaches the model.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

#include "SchlagHilfen.h"
#include "TaktstrichAnsicht.h"
#include "TaktstrichEditor.h"
#include "TaktstrichLeinwand.h"

namespace {

constexpr double B = 418.0;  // area width: 382 pt between the margins
constexpr double kEditorB = 382.0;
constexpr int64_t L = 96000;  // 2 s at 48 kHz, eight beats
// Samples per point, about 251.3. The tests use it to turn pointer distances into sample distances
// and back.
constexpr double SPP = L / kEditorB;

// Builds silent loop data in which every line sits on its suggestion. The suggestion is copied
// before striche is moved from; the other way round it would be empty.
TaktstrichDaten daten(std::vector<int64_t> striche, std::vector<Einsatz> einsaetze = {}, double rate = 48000.0,
                      int64_t laenge = L) {
    TaktstrichDaten d;
    d.werte.assign(static_cast<size_t>(laenge), 0.0f);
    d.abtastrate = rate;
    d.einsaetze = std::move(einsaetze);
    d.vorschlag = striche;
    d.striche = std::move(striche);
    return d;
}

// Eight even lines, 12000 samples or 250 ms apart at 48 kHz.
std::vector<int64_t> acht() { return {0, 12000, 24000, 36000, 48000, 60000, 72000, 84000}; }

double xVon(int64_t p) { return TaktstrichEditor::xVon(static_cast<double>(p), L, B); }

// A model without a loop: every write to it is refused and logged, which
// makes writes countable.
struct Leer {
    Leer() : a(schlag::gestartet()) {}
    int64_t schreibversuche() const { return a->zaehle("Taktstriche Spur 1"); }
    std::unique_ptr<modell::Aufbau> a;
};

class TaktstrichEditorTest : public ::testing::Test {
protected:
    // Each test starts and ends with empty settings, so no stored value reaches the model of
    // another test.
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

}  // namespace

// The margin of 18 points is taken off, then the rest is scaled: x 209 gives 191 / 382 of 48000,
// which is 24000. Positions in the margins are clamped, so 3 gives 0 and 410 gives 48000, the loop
// length itself and not a wrapped 0.
TEST_F(TaktstrichEditorTest, StelleUnterDemZeiger) {
    struct Fall {
        int64_t n;
        double x;
        int64_t stelle;
    };
    for (const Fall& f : {Fall{48000, 18, 0}, Fall{48000, 209, 24000}, Fall{48000, 3, 0}, Fall{48000, 410, 48000},
                          Fall{48000, 400, 48000}})
        EXPECT_EQ(TaktstrichEditor::stelle(f.n, f.x, B), f.stelle) << f.x;
    // Positions are read modulo the loop.
    EXPECT_DOUBLE_EQ(xVon(-24000), xVon(72000));
    // The loop end is the same place as its start and so maps to the left margin, not to x 400.
    EXPECT_DOUBLE_EQ(xVon(L), 18.0);
}

TEST_F(TaktstrichEditorTest, HuelleMitHoechstens1600Eimern) {
    Leer m;
    TaktstrichEditor e(*m.a->m, 0);
    TaktstrichDaten kurz = daten({0}, {}, 48000.0, 1000);
    kurz.werte[7] = -0.25f;
    e.zeigen(kurz);
    ASSERT_EQ(e.huelle().size(), 1000u);
    // A loop shorter than 1600 samples gets one bucket per sample. Minimum and maximum both
    // include zero, so a lone -0.25 gives the pair -0.25 and 0.
    EXPECT_EQ(e.huelle()[7], (TaktstrichEditor::Huellpaar{-0.25f, 0.0f}));

    TaktstrichDaten lang = daten({0}, {}, 48000.0, 3201);
    lang.werte[0] = 0.3f;
    lang.werte[1] = -0.5f;
    lang.werte[2] = 0.9f;
    e.zeigen(lang);
    // 3201 samples do not divide evenly into 1600 buckets. The count stays at 1600 and the bounds
    // are spread instead, so bucket 1 begins at sample 2.
    ASSERT_EQ(e.huelle().size(), 1600u);
    EXPECT_EQ(e.huelle()[0], (TaktstrichEditor::Huellpaar{-0.5f, 0.3f}));  // samples 0 and 1
    EXPECT_EQ(e.huelle()[1].maximum, 0.9f);

    // Without samples there are no buckets at all, rather than 1600 empty ones.
    e.zeigen(daten({0}, {}, 48000.0, 0));
    EXPECT_TRUE(e.huelle().empty());
}

TEST_F(TaktstrichEditorTest, GreifenOderMarkieren) {
    struct Fall {
        const char* was;
        double neben;  // points beside line 2
        double y;
        bool greift;
    };
    // The reach depends on the height of the press: in the top zone, where y is 10, a line can be
    // grabbed from much farther away than in the lower part. The pairs enclose each limit from
    // both sides.
    const Fall faelle[] = {
        {"3 pt beside, lower part", 3, 100, true},
        {"5 pt beside, lower part", 5, 100, false},
        {"13 pt beside, top zone", 13, 10, true},
        {"15 pt beside, top zone", 15, 10, false},
    };
    Leer m;
    for (const Fall& f : faelle) {
        TaktstrichEditor e(*m.a->m, 0);
        e.zeigen(daten(acht()));
        const QPointF start(xVon(24000) + f.neben, f.y);
        // The first call decides between grabbing and marking from its start point. Moving one
        // point straight down triggers that decision without shifting the line sideways.
        e.ziehen(start, start + QPointF(0, 1), B, false);
        if (f.greift) {
            EXPECT_EQ(e.gezogen(), 2) << f.was;
            EXPECT_EQ(e.gewaehlt(), 2) << f.was;
            EXPECT_FALSE(e.markierung()) << f.was;
        } else {
            EXPECT_FALSE(e.gezogen()) << f.was;
            EXPECT_TRUE(e.markierung()) << f.was;
        }
    }
    // Two lines equally near: the lower index.
    TaktstrichEditor e(*m.a->m, 0);
    e.zeigen(daten({0, 512, 32768}, {}, 48000.0, 65536));
    const double schmal = 36 + 256;  // 1 pt = 256 samples exactly: the press lies at 19, one point from each
    e.ziehen(QPointF(19, 10), QPointF(19, 11), schmal, false);
    EXPECT_EQ(e.gezogen(), 0);
}

TEST_F(TaktstrichEditorTest, ZiehenMitNachbargrenzeFeinmodusUndEinrasten) {
    struct Fall {
        const char* was;
        std::vector<Einsatz> einsaetze;
        int64_t strich;
        double um;  // pointer movement in points
        bool fein;
        int64_t erwartet;
    };
    // The pointer moves the line by 300 samples to 24300, and this onset lies six points beyond
    // that, at 25808. The snapping distance thus counts from the dragged position, not from where
    // the line began.
    const int64_t sechs = std::llround(24000 + 6 * SPP + 300);
    const Fall faelle[] = {
        {"first line far left stops at last - L + 960", {}, 0, -300, false, 84000 - L + 960},
        {"onto the neighbour stops 960 before", {}, 2, xVon(36000) - xVon(24000), false, 36000 - 960},
        {"plain move", {}, 2, 10, false, std::llround(24000 + 10 * SPP)},
        {"fine: 40 pt move 10 pt and ignore onsets", {{std::llround(24000 + 10 * SPP) + 200, 0.9f}}, 2, 40, true,
         std::llround(24000 + 0.25 * 40 * SPP)},
        {"onset 6 pt away captures", {{sechs, 0.9f}}, 2, 300 / SPP, false, sechs},
        {"onset 8 pt away does not", {{std::llround(24000 + 8 * SPP + 300), 0.9f}}, 2, 300 / SPP, false,
         std::llround(24000 + 300.0)},
        {"an onset at the loop end captures through its copy", {{L - 500, 0.9f}}, 0, -1000 / SPP, false, -500},
    };
    Leer m;
    for (const Fall& f : faelle) {
        TaktstrichEditor e(*m.a->m, 0);
        e.zeigen(daten(acht(), f.einsaetze));
        const QPointF start(xVon(acht()[static_cast<size_t>(f.strich)]), 100);
        e.ziehen(start, start + QPointF(f.um, 0), B, f.fein);
        EXPECT_EQ(e.daten()->striche[static_cast<size_t>(f.strich)], f.erwartet) << f.was;
    }
}

TEST_F(TaktstrichEditorTest, ZugUeberDenNachbarnSchreibtNichtsUndPiept) {
    // Lines 1 and 3 lie closer than the 20 ms gap: the clamp would put line 2
    // before line 1.
    Leer m;
    int piepser = 0;
    TaktstrichEditor e(*m.a->m, 0, [&] { ++piepser; });
    e.zeigen(daten({0, 12000, 12400, 12800, 36000}));
    const QPointF start(xVon(12400), 100);
    for (double um : {-1.0, -2.0, 1.0, 2.0}) e.ziehen(start, start + QPointF(um, 0), B, false);
    EXPECT_EQ(e.daten()->striche[2], 12400);
    EXPECT_EQ(piepser, 1);
    // Each attempt to write leaves a log entry in this model, so an unchanged count shows that
    // ending the drag did not even try.
    const int64_t vorher = m.schreibversuche();
    e.ziehenEnde();
    EXPECT_EQ(m.schreibversuche(), vorher);
    EXPECT_EQ(e.gewaehlt(), 2);
}

TEST_F(TaktstrichEditorTest, MarkierungUnterEinerMillisekundeVerschwindet) {
    Leer m;
    // At 48 kHz one millisecond is 48 samples: 47 is just too short and 48 is just enough.
    for (int64_t laenge : {47, 48}) {
        TaktstrichEditor e(*m.a->m, 0);
        e.zeigen(daten(acht()));
        // The line at 12000 sits at x 65.75, so the press at 60 is 5.75 points away and begins a
        // range instead of grabbing it.
        const QPointF start(60, 100);
        const int64_t anfang = TaktstrichEditor::stelle(L, 60, B);
        // The end point is computed backwards from the wanted sample, with fractions of a point,
        // because one whole point would already span about 251 samples.
        e.ziehen(start, QPointF(18 + static_cast<double>(anfang + laenge) / L * kEditorB, 100), B, false);
        ASSERT_EQ(e.markierung(), (TaktstrichEditor::Bereich{anfang, anfang + laenge}));
        // While the pointer is down even a short range is kept, since it may still grow; the
        // minimum length applies at the end of the drag.
        e.ziehenEnde();
        EXPECT_EQ(e.markierung().has_value(), laenge == 48) << laenge;
    }
}

TEST_F(TaktstrichEditorTest, AlleUmEineMillisekunde) {
    Leer m;
    struct Fall {
        double rate;
        double ms;
        int64_t um;
    };
    // The step follows the loop's own sample rate and is rounded to whole samples: 44.1 becomes
    // 44. The first line may go below zero, to -44, since all lines move together and their gaps
    // stay the same.
    for (const Fall& f : {Fall{44100, -1, -44}, Fall{48000, -1, -48}, Fall{44100, 1, 44}}) {
        TaktstrichEditor e(*m.a->m, 0);
        e.zeigen(daten(acht(), {}, f.rate));
        e.alleVerschieben(f.ms);
        for (size_t k = 0; k < 8; ++k) EXPECT_EQ(e.daten()->striche[k], acht()[k] + f.um) << f.rate;
    }
}

TEST_F(TaktstrichEditorTest, DoppelklickZurueckAufDenVorschlag) {
    Leer m;
    int piepser = 0;
    TaktstrichEditor e(*m.a->m, 0, [&] { ++piepser; });
    TaktstrichDaten d = daten(acht());
    d.striche[2] = 25000;
    e.zeigen(d);
    e.zuruecksetzen(xVon(25000) + 20, B);  // out of reach: nothing
    EXPECT_EQ(e.daten()->striche[2], 25000);
    // The reset takes no height, and its reach is wider than that of a grab in the lower part: 10
    // points are enough here, while a drag at y 100 already misses at 5.
    e.zuruecksetzen(xVon(25000) + 10, B);
    EXPECT_EQ(e.daten()->striche[2], 24000);
    EXPECT_EQ(e.gewaehlt(), 2);
    EXPECT_EQ(piepser, 0);

    // A suggestion behind the line's neighbour would make the list invalid.
    d = daten(acht());
    d.vorschlag[2] = 40000;
    e.zeigen(d);
    const int64_t vorher = m.schreibversuche();
    e.zuruecksetzen(xVon(24000), B);
    EXPECT_EQ(e.daten()->striche[2], 24000);
    EXPECT_EQ(piepser, 1);
    EXPECT_EQ(m.schreibversuche(), vorher);
}

TEST_F(TaktstrichEditorTest, NamenUndZustandszeile) {
    struct Name {
        int64_t i, von;
        const char* name;
    };
    // Up to four lines get plain numbers, more than four get bar and beat. Index 5 of 8 is in bar
    // 5 / 4 + 1 = 2, on beat 5 % 4 + 1 = 2.
    for (const Name& n : {Name{3, 4, "4"}, Name{3, 5, "1.4"}, Name{4, 5, "2.1"}, Name{5, 8, "2.2"}, Name{2, 4, "3"}})
        EXPECT_EQ(TaktstrichAnsicht::name(n.i, n.von).toStdString(), n.name);

    Leer m;
    TaktstrichEditor e(*m.a->m, 0);
    std::vector<int64_t> sechzehn;
    for (int64_t k = 0; k < 16; ++k) sechzehn.push_back(k * 6000);
    TaktstrichDaten d = daten(sechzehn);
    e.zeigen(d);
    EXPECT_EQ(e.zustandZeile(), "16 Taktstriche, alle von der Automatik.");
    d.striche[3] += 100;
    // One line is moved later and one earlier, so the status must count differing lines and not
    // add up their offsets.
    d.striche[9] -= 50;
    e.zeigen(d);
    EXPECT_EQ(e.zustandZeile(), "16 Taktstriche, 2 davon selbst gesetzt.");

    d = daten(acht());
    d.striche[2] = 24100;
    d.werte[30000] = -0.5f;
    e.zeigen(d);
    const QPointF start(xVon(24100), 100);
    e.ziehen(start, start + QPointF(0, 1), B, false);
    // 100 samples at 48 kHz are 2.08 ms. Both figures agree because the suggestion for this line
    // lies exactly on the even grid, at 24000.
    EXPECT_EQ(e.zustandZeile(), "Strich 1.3: +2.1 ms gegen das gleichmässige Raster, +2.1 ms gegen den Vorschlag");

    // The line's drag has to end first, so that the next call starts a new gesture and can mark a
    // range.
    e.ziehenEnde();
    const QPointF links(18 + 30000.0 / L * kEditorB - 10, 100);
    e.ziehen(links, links + QPointF(20, 0), B, false);
    e.ziehenEnde();
    ASSERT_TRUE(e.markierung());
    char erwartet[120];
    std::snprintf(erwartet, sizeof erwartet, "Markiert: %.0f ms, Spitze -6 dBFS. \u232B löscht den Bereich.",
                  static_cast<double>(e.markierung()->bis - e.markierung()->von) / 48.0);
    EXPECT_EQ(e.zustandZeile(), erwartet);
}

TEST_F(TaktstrichEditorTest, ZurueckAufDenVorschlagSchreibtAutomatik) {
    auto a = schlag::gestartet();
    a->m->bpmSetzen(240.0, "Feld");
    schlag::spielt(*a, 0, schlag::trommel(L, 8));
    TaktstrichEditor e(*a->m, 0);
    // Takes samples, onsets and lines from the model, where the other tests hand in made-up data
    // with zeigen. This loop is real, so writes are accepted and can be read back.
    e.laden();
    ASSERT_TRUE(e.daten());
    ASSERT_EQ(e.daten()->striche.size(), 8u);
    const int64_t vorschlag = e.daten()->vorschlag[2];

    const QPointF start(xVon(vorschlag), 100);
    e.ziehen(start, start + QPointF(20, 0), B, false);
    e.ziehenEnde();
    const int64_t weg = e.daten()->striche[2];
    EXPECT_NE(weg, vorschlag);
    EXPECT_EQ(a->m->taktstrichDaten(0)->striche[2], weg);
    // rfind with position 0 tests whether the text begins with this prefix.
    EXPECT_EQ(e.zustandZeile().rfind("Strich 1.3: ", 0), 0u);

    // Back within snapping distance of the onset under the suggestion.
    const QPointF zurueck(xVon(weg), 100);
    // Going back 19 of the 20 points leaves the line about one point off, and the onset has to
    // pull it in. Once all lines match their suggestions, ending the drag returns the track to
    // automatic lines instead of storing the same positions as hand-set ones.
    e.ziehen(zurueck, zurueck + QPointF(-19, 0), B, false);
    e.ziehenEnde();
    EXPECT_EQ(e.daten()->striche[2], vorschlag);
    EXPECT_TRUE(a->protokolliert("Taktstriche Spur 1: Automatik"));
    EXPECT_EQ(a->m->taktstrichDaten(0)->striche, a->m->taktstrichDaten(0)->vorschlag);
}

// The canvas keeps background, grid and envelope between frames: after each
// change it draws exactly what a new canvas drawing everything draws.
TEST_F(TaktstrichEditorTest, LeinwandZeichnetNachJederAenderungWieNeu) {
    Leer m;
    TaktstrichEditor e(*m.a->m, 0);
    // A sine whose height switches between 0.24 and 0.8 every 6000 samples, so that a shifted or
    // wrongly scaled envelope shows up in the pixels.
    auto mitWelle = [](TaktstrichDaten d) {
        for (size_t i = 0; i < d.werte.size(); ++i)
            d.werte[i] = static_cast<float>(0.8 * std::sin(0.01 * static_cast<double>(i)) * ((i / 6000) % 2 ? 1.0 : 0.3));
        return d;
    };
    e.zeigen(mitWelle(daten(acht(), {{6000, 0.8f}, {50000, 0.5f}})));
    TaktstrichLeinwand leinwand(e);
    leinwand.resize(static_cast<int>(B), 230);
    auto bild = [](TaktstrichLeinwand& l) {
        QImage ziel(l.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined memory. The fixed fill gives both pictures the same ground
        // wherever the canvas paints nothing or only partly covers it.
        ziel.fill(QColor(30, 60, 90));
        l.render(&ziel);
        return ziel;
    };
    // Compares the long-lived canvas with a fresh one on the same editor, pixel for pixel. The
    // steps below build on each other, so each starts from what the canvas kept from the step
    // before.
    auto wieNeu = [&](const char* schritt) {
        SCOPED_TRACE(schritt);
        const QImage behalten = bild(leinwand);
        TaktstrichLeinwand neu(e);
        neu.resize(leinwand.size());
        EXPECT_TRUE(behalten == bild(neu));
    };
    wieNeu("first frame");
    e.ziehen(QPointF(xVon(24000), 100), QPointF(xVon(24000) + 9, 100), B, false);
    wieNeu("line dragged");
    e.ziehenEnde();
    wieNeu("line selected");
    e.ziehen(QPointF(xVon(30000), 120), QPointF(xVon(33000), 120), B, false);
    e.ziehenEnde();
    wieNeu("range marked");
    // New width and height: everything kept for 418 by 230 points has to be drawn again.
    leinwand.resize(500, 261);
    wieNeu("resized");
    // Length and samples equal those of the first loop; only lines and onsets differ. A canvas
    // that compared just the waveform would keep the old grid.
    e.zeigen(mitWelle(daten({0, 20000, 40000, 60000, 80000}, {{41000, 0.7f}})));
    wieNeu("other loop");
}
