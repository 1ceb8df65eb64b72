// Set folders through the model on the offline engine: the round trip of
// every field, and sets that must fail without touching the turntables.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "DateiHilfen.h"
#include "ModellHilfen.h"
#include "WavDatei.h"

using modell::Aufbau;
namespace fs = std::filesystem;

namespace {

// Settings are emptied around each test, because a test may start several models and what they
// store must not reach the next test.
class AppModellSetTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// Builds a started model without the preset start tempo, so bpm stays empty until a test or a set
// gives one; OhneTempoUndNurEineSpur relies on that. `anpassen` can change the surroundings, such
// as the save dialog, and is handed over before the model starts. The introduction is closed so
// that it is out of the way.
std::unique_ptr<Aufbau> appModellSetTestGestartet(double rate = 48000.0,
                                  const std::function<void(AppModell::Umfeld&)>& anpassen = {}) {
    auto a = std::make_unique<Aufbau>(rate, std::map<std::string, std::string>{{"VINDORA_OHNE_STARTTEMPO", "1"}},
                                      anpassen);
    a->starten();
    a->m->einfuehrungSchliessen();
    return a;
}

// What a set carries of one track, as the model shows it.
struct Stand {
    Spurzustand zustand;
    float lautstaerke, effektAnteil;
    EffektArt art;
    bool normalisieren;
    double tempoFaktor;
    bool autoslice;
    std::optional<std::vector<int64_t>> taktstriche;
    float filter;
    double platte;
    std::vector<float> werte;
};

// Settings come from the model's display, samples from the engine, and both are copied, so a later
// load cannot change a Stand already taken. The values are listed in the order of the struct's
// fields: two floats swapped here would still compile and compare the wrong things.
Stand stand(Aufbau& a, int64_t i) {
    const SpurAnzeige& s = a.m->spur(i);
    return {s.zustand,     s.lautstaerke, s.effektAnteil, s.effektArt, s.normalisieren,
            s.tempoFaktor, s.autoslice,   s.taktstriche,  s.filter,    s.platte,
            a.m->tonmaschine().abtastwerte(i).werte};
}

// Uses EXPECT throughout, so one run shows each field that differs. For the samples only the two
// sizes are printed, not thousands of floats.
void gleich(const Stand& a, const Stand& b, const std::string& wo) {
    SCOPED_TRACE(wo);
    EXPECT_EQ(a.zustand, b.zustand);
    EXPECT_EQ(a.lautstaerke, b.lautstaerke);
    EXPECT_EQ(a.effektAnteil, b.effektAnteil);
    EXPECT_EQ(a.art, b.art);
    EXPECT_EQ(a.normalisieren, b.normalisieren);
    EXPECT_EQ(a.tempoFaktor, b.tempoFaktor);
    EXPECT_EQ(a.autoslice, b.autoslice);
    EXPECT_EQ(a.taktstriche, b.taktstriche);
    EXPECT_EQ(a.filter, b.filter);
    EXPECT_EQ(a.platte, b.platte);
    EXPECT_TRUE(modell::gleicheBits(a.werte, b.werte)) << a.werte.size() << " / " << b.werte.size();
}

// Text that is not JSON gives an empty object, so the caller's comparison or key check fails
// instead of the test crashing.
QJsonObject jsonVon(const fs::path& datei) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(dateien::inhalt(datei))).object();
}

// A model with two playing loops and a few settings, to see that a failed
// load leaves everything as it was.
struct Vorher {
    std::vector<Stand> spuren;
    std::optional<double> bpm;
    QString setName;
    QString rueckgaengig;
};

// Each loop has its own seed and length, and volume and effect are moved on one track each, so a
// track that was swapped, reset or half loaded shows up. Tracks 1 and 2 play, track 4 ends up
// empty again.
void vorbereiten(Aufbau& a) {
    a.m->bpmSetzen(100.0, "Feld");
    a.m->werteLaden(0, modell::rauschen(24000, 11), false);
    a.m->werteLaden(1, modell::rauschen(36000, 12), true);
    a.m->lautstaerke(0, 0.3f);
    a.m->effektArt(1, EffektArt::hall);
    a.m->werteLaden(3, modell::rauschen(4800, 13), false);
    a.m->loeschen(3);  // an undo step that a failed load must keep
}

// Has to be taken directly before the load under test. It covers the five tracks and also what
// belongs to no track: tempo, set name and the text of the undo step.
Vorher vorher(Aufbau& a) {
    Vorher v;
    for (int64_t i = 0; i < 5; ++i) v.spuren.push_back(stand(a, i));
    v.bpm = a.m->bpm();
    v.setName = a.m->setName();
    v.rueckgaengig = a.m->rueckgaengigText();
    return v;
}

// The counterpart to vorher(): takes the state again and compares it. Tracks are named from 1 in
// the output, as in the model's messages, while the index starts at 0.
void unveraendert(Aufbau& a, const Vorher& v, const std::string& wo) {
    for (int64_t i = 0; i < 5; ++i) gleich(stand(a, i), v.spuren[static_cast<size_t>(i)], wo + ", Spur " + std::to_string(i + 1));
    EXPECT_EQ(a.m->bpm(), v.bpm) << wo;
    EXPECT_EQ(a.m->setName(), v.setName) << wo;
    EXPECT_EQ(a.m->rueckgaengigText(), v.rueckgaengig) << wo;
}

// Counts bytes, as strlen does for the expected text; umlauts and German quotes take more than
// one. A shorter message comes back whole and then simply fails the comparison.
std::string satzAnfang(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }

}  // namespace

TEST_F(AppModellSetTest, RundreiseMitJedemFeld) {
    for (const double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        dateien::Ordner o;
        const auto r = static_cast<int64_t>(rate);
        const int64_t q = r / 4;
        // The source set, written by hand: every key of a track record, the
        // files at the engine rate so the audio must come back bit for bit.
        const fs::path quelle = o.basis / "Quelle.vindora";
        // Three different lengths and seeds, so a file that lands on the wrong track is noticed.
        const std::vector<float> w1 = modell::rauschen(r, 3), w2 = modell::rauschen(r / 2, 5), w5 = modell::rauschen(r / 4, 9);
        fs::create_directories(quelle);
        WavDatei::schreibe(w1, rate, quelle / "spur1.wav");
        WavDatei::schreibe(w2, rate, quelle / "spur2.wav");
        WavDatei::schreibe(w5, rate, quelle / "spur5.wav");
        // The first mark lies 100 samples before the loop start, which is allowed. At 48000 Hz the
        // list is -100, 12000, 24000, 36000: it spans 36100 samples and so stays shorter than the
        // loop of 48000.
        const std::string striche = "[-100," + std::to_string(q) + "," + std::to_string(2 * q) + "," + std::to_string(3 * q) + "]";
        // Tracks 3 and 4 have no "datei": they must stay empty and still take over their settings.
        // The reference tempo differs from bpm, so mixing up the two would show.
        dateien::legen(quelle / "set.json",
                       R"({"bpm":123.5,"referenzTempo":110,"spuren":[)"
                       R"({"lautstaerke":0.3,"effektAnteil":0.45,"effektArt":"hall","datei":"spur1.wav","normalisieren":true,)"
                       R"("tempoFaktor":1.05,"autoslice":true,"taktstriche":)" + striche + R"(,"filter":0.2,"platte":1.35},)"
                       R"({"lautstaerke":1,"effektAnteil":0,"effektArt":"delay","datei":"spur2.wav","normalisieren":false,)"
                       R"("tempoFaktor":1,"autoslice":false,"filter":0.5,"platte":0.5},)"
                       R"({"lautstaerke":0.8,"effektAnteil":0.25,"effektArt":"hall","normalisieren":false,)"
                       R"("tempoFaktor":0.9,"autoslice":false,"filter":0.75,"platte":1},)"
                       R"({"lautstaerke":0.55,"effektAnteil":0.1,"effektArt":"delay","normalisieren":true,)"
                       R"("tempoFaktor":1,"autoslice":false,"filter":0.5,"platte":1},)"
                       R"({"lautstaerke":0.6,"effektAnteil":0.3,"effektArt":"delay","datei":"spur5.wav","normalisieren":false,)"
                       R"("tempoFaktor":1,"autoslice":false,"filter":0.5,"platte":1}]})");

        auto a = appModellSetTestGestartet(rate);
        a->m->setLaden(quelle);
        ASSERT_EQ(a->meldung(), "Geladen: Quelle.vindora");
        EXPECT_EQ(a->m->setName(), QStringLiteral("Quelle"));
        a->m->tick();
        EXPECT_EQ(a->m->bpm(), 123.5);
        EXPECT_EQ(a->m->referenzTempo(), 110.0);
        // Compared exactly: 0.3 in the text becomes the same 32-bit value as 0.3f. Track 2 carries
        // no marks, which has to arrive as no value, not as an empty list.
        const Stand erwartet[] = {
            {Spurzustand::wiedergabe, 0.3f, 0.45f, EffektArt::hall, true, 1.05, true,
             std::vector<int64_t>{-100, q, 2 * q, 3 * q}, 0.2f, 1.35, w1},
            {Spurzustand::wiedergabe, 1.0f, 0.0f, EffektArt::delay, false, 1.0, false, std::nullopt, 0.5f, 0.5, w2},
            {Spurzustand::leer, 0.8f, 0.25f, EffektArt::hall, false, 0.9, false, std::nullopt, 0.75f, 1.0, {}},
            {Spurzustand::leer, 0.55f, 0.1f, EffektArt::delay, true, 1.0, false, std::nullopt, 0.5f, 1.0, {}},
            {Spurzustand::wiedergabe, 0.6f, 0.3f, EffektArt::delay, false, 1.0, false, std::nullopt, 0.5f, 1.0, w5},
        };
        for (int64_t i = 0; i < 5; ++i) gleich(stand(*a, i), erwartet[i], "geladen, Spur " + std::to_string(i + 1));

        // Saved again: the same record (keys, values, shortest numbers) and
        // the same bytes in every WAV.
        const fs::path kopie = o.basis / "Kopie.vindora";
        a->m->setSchreiben(kopie);
        // Compares keys and values whatever their order in the text. A 32-bit 0.3 widened to
        // double would be written as 0.300000012 or so and already differ from the source here.
        EXPECT_EQ(jsonVon(kopie / "set.json"), jsonVon(quelle / "set.json"));
        EXPECT_NE(dateien::inhalt(kopie / "set.json").find(R"("lautstaerke":0.3,)"), std::string::npos)
            << "a 32-bit value is written in its shortest form";
        for (const char* name : {"spur1.wav", "spur2.wav", "spur5.wav"})
            EXPECT_EQ(dateien::inhalt(kopie / name), dateien::inhalt(quelle / name)) << name;
        EXPECT_FALSE(fs::exists(kopie / "spur3.wav"));
        EXPECT_FALSE(fs::exists(kopie / "spur4.wav"));
        // The keys a track record may have. Not each record has all of them: "datei" and
        // "taktstriche" are left out where there is nothing to name.
        const std::set<QString> erlaubt = {"lautstaerke", "effektAnteil", "effektArt",   "datei",  "normalisieren",
                                           "tempoFaktor", "autoslice",    "taktstriche", "filter", "platte"};
        const QJsonObject wurzel = jsonVon(kopie / "set.json");
        // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about
        // the order in the file.
        EXPECT_EQ(wurzel.keys(), (QStringList{"bpm", "referenzTempo", "spuren"}));
        for (const QJsonValue& v : wurzel.value("spuren").toArray())
            for (const QString& k : v.toObject().keys()) EXPECT_TRUE(erlaubt.count(k)) << k.toStdString();

        // And loaded into another model, it is the same again.
        auto b = appModellSetTestGestartet(rate);
        b->m->setLaden(kopie);
        b->m->tick();
        // Checked against the same expected values as the first load, not against model `a`, so an
        // error that both models share would still be found.
        for (int64_t i = 0; i < 5; ++i) gleich(stand(*b, i), erwartet[i], "wieder geladen, Spur " + std::to_string(i + 1));
        EXPECT_EQ(b->m->bpm(), 123.5);
        EXPECT_EQ(b->m->referenzTempo(), 110.0);
    }
}

TEST_F(AppModellSetTest, OhneTempoUndNurEineSpur) {
    dateien::Ordner o;
    std::vector<std::pair<QString, QString>> gefragt;
    // The dialog's answer, held by reference in the lambda, so the test can change it between two
    // saves. Empty means cancelled. It is declared before the model and therefore outlives it.
    std::optional<fs::path> antwort;
    auto a = appModellSetTestGestartet(48000.0, [&](AppModell::Umfeld& u) {
        u.setDialog = [&](const QString& titel, const QString& name) {
            gefragt.emplace_back(titel, name);
            return antwort;
        };
    });
    a->m->werteLaden(1, modell::rauschen(12000, 4), false);

    a->m->setSichern();  // cancelled: nothing happens
    ASSERT_EQ(gefragt.size(), 1u);
    // As long as the set has no name, the panel proposes "Loops.vindora".
    EXPECT_EQ(gefragt[0], std::make_pair(QStringLiteral("Set sichern"), QStringLiteral("Loops.vindora")));
    EXPECT_EQ(a->meldung(), "");

    antwort = o.basis / "Zwei.vindora";
    a->m->setSichern();
    EXPECT_EQ(a->meldung(), "Gesichert: Zwei.vindora");
    EXPECT_EQ(a->m->setName(), QStringLiteral("Zwei"));
    const QJsonObject json = jsonVon(*antwort / "set.json");
    // A missing tempo is left out altogether. The model loaded from this folder below must then
    // have no tempo either.
    EXPECT_FALSE(json.contains("bpm"));
    EXPECT_FALSE(json.contains("referenzTempo"));
    const QJsonArray spuren = json.value("spuren").toArray();
    ASSERT_EQ(spuren.size(), 5);
    // Five records are written even though one track has sound, since the position in the list is
    // the track. The file is called spur2.wav after its track, not spur1.wav as the first file
    // written.
    for (qsizetype i = 0; i < 5; ++i)
        EXPECT_EQ(spuren[i].toObject().value("datei").toString(), i == 1 ? QStringLiteral("spur2.wav") : QString()) << i;
    // The folder must hold exactly these two entries, so a leftover temporary file or a WAV for an
    // empty track would fail here.
    std::set<std::string> namen;
    for (const auto& e : fs::directory_iterator(*antwort)) namen.insert(e.path().filename().string());
    EXPECT_EQ(namen, (std::set<std::string>{"set.json", "spur2.wav"}));

    a->m->setSichern();
    EXPECT_EQ(gefragt.back().second, QStringLiteral("Zwei.vindora")) << "the set's name is proposed next time";

    auto b = appModellSetTestGestartet();
    b->m->setLaden(*antwort);
    EXPECT_FALSE(b->m->bpm().has_value());
    EXPECT_EQ(b->m->spur(1).zustand, Spurzustand::wiedergabe);
    EXPECT_EQ(b->m->spur(0).zustand, Spurzustand::leer);
}

// The name typed into the save panel: without an extension the set folder
// gets ".vindora", the one the panel proposes; another extension and a
// folder that is there already stay as they are.
TEST_F(AppModellSetTest, GetippterNameBekommtDieEndung) {
    dateien::Ordner o;
    // This folder has to exist before the first save: that is the only thing that sets "Alt" apart
    // from "meinset", which gets the extension.
    fs::create_directories(o.basis / "Alt");
    struct Fall {
        const char* getippt;
        const char* ordner;  // the folder written
        const char* name;    // the set's name afterwards
    };
    const Fall faelle[] = {
        {"meinset", "meinset.vindora", "meinset"},
        {"Abend.set", "Abend.set", "Abend"},
        {"Zwei.vindora", "Zwei.vindora", "Zwei"},
        {"Alt", "Alt", "Alt"},
    };
    std::optional<fs::path> antwort;
    auto a = appModellSetTestGestartet(48000.0, [&](AppModell::Umfeld& u) {
        u.setDialog = [&](const QString&, const QString&) { return antwort; };
    });
    a->m->werteLaden(0, modell::rauschen(4800, 8), false);
    // One model saves four times in a row, so each round also shows that the name of the previous
    // set does not leak into the next. The set name drops the extension, whichever it is:
    // "Abend.set" becomes "Abend".
    for (const auto& f : faelle) {
        antwort = o.basis / f.getippt;
        a->m->setSichern();
        EXPECT_EQ(a->meldung(), std::string("Gesichert: ") + f.ordner) << f.getippt;
        EXPECT_EQ(a->m->setName().toStdString(), f.name) << f.getippt;
        EXPECT_TRUE(fs::exists(o.basis / f.ordner / "set.json")) << f.getippt;
        EXPECT_TRUE(fs::exists(o.basis / f.ordner / "spur1.wav")) << f.getippt;
    }
    // The sound must be in the folder with the extension only; a second folder under the bare name
    // would be a stray copy.
    EXPECT_FALSE(fs::exists(o.basis / "meinset"));
}

TEST_F(AppModellSetTest, WerteAusDerDateiWerdenBegrenzt) {
    // One track record with a file, some keys varied; the rest as given.
    const struct {
        const char* schluessel;  // replaces the record's tail
        EffektArt art;
        float lautstaerke, anteil, filter;
        double platte, tempoFaktor;
    } faelle[] = {
        {R"("effektArt":"hall")", EffektArt::hall, 0.5f, 0.5f, 0.5f, 1.0, 1.0},
        {R"("effektArt":"Hall")", EffektArt::delay, 0.5f, 0.5f, 0.5f, 1.0, 1.0},
        {R"("effektArt":"reverb")", EffektArt::delay, 0.5f, 0.5f, 0.5f, 1.0, 1.0},
        {R"("effektArt":"delay","filter":0.1,"platte":0.5)", EffektArt::delay, 0.5f, 0.5f, 0.1f, 0.5, 1.0},
        {R"("effektArt":"delay","lautstaerke":7,"effektAnteil":-2)", EffektArt::delay, 1.0f, 0.0f, 0.5f, 1.0, 1.0},
        {R"("effektArt":"delay","filter":-1,"platte":100)", EffektArt::delay, 0.5f, 0.5f, 0.0f, 1.35, 1.0},
        {R"("effektArt":"delay","filter":3,"platte":0.001)", EffektArt::delay, 0.5f, 0.5f, 1.0f, 0.5, 1.0},
        {R"("effektArt":"delay","platte":-1,"tempoFaktor":5)", EffektArt::delay, 0.5f, 0.5f, 0.5f, 0.5, 1.12},
        {R"("effektArt":"delay","tempoFaktor":0.1,"filter":null)", EffektArt::delay, 0.5f, 0.5f, 0.5f, 1.0, 0.88},
    };
    dateien::Ordner o;
    const fs::path ordner = o.basis / "Werte";
    fs::create_directories(ordner);
    WavDatei::schreibe(modell::rauschen(4800, 2), 48000.0, ordner / "spur1.wav");
    auto a = appModellSetTestGestartet();
    // The same model loads row after row, so a key that is not given must go back to its default:
    // the filter 0.1 and platte 0.5 of the fourth row may not survive into the fifth, which
    // expects 0.5 and 1.0.
    for (const auto& f : faelle) {
        // Keys given twice: the later one counts.
        dateien::legen(ordner / "set.json", std::string(R"({"spuren":[{"lautstaerke":0.5,"effektAnteil":0.5,"datei":"spur1.wav",)") +
                                               f.schluessel + "}]}");
        a->m->setLaden(ordner);
        ASSERT_EQ(a->meldung(), "Geladen: Werte") << f.schluessel;
        const SpurAnzeige& s = a->m->spur(0);
        EXPECT_EQ(s.effektArt, f.art) << f.schluessel;
        EXPECT_EQ(s.lautstaerke, f.lautstaerke) << f.schluessel;
        EXPECT_EQ(s.effektAnteil, f.anteil) << f.schluessel;
        EXPECT_EQ(s.filter, f.filter) << f.schluessel;
        EXPECT_EQ(s.platte, f.platte) << f.schluessel;
        EXPECT_EQ(s.tempoFaktor, f.tempoFaktor) << f.schluessel;
    }

    // Six records: the first five load, the sixth is ignored.
    std::string sechs = R"({"spuren":[)";
    // The records all name the same spur1.wav, so this also shows that several tracks may share
    // one file.
    for (int i = 0; i < 6; ++i)
        sechs += std::string(i ? "," : "") + R"({"lautstaerke":0.25,"effektAnteil":0,"effektArt":"delay","datei":"spur1.wav"})";
    dateien::legen(ordner / "set.json", sechs + "]}");
    a->m->setLaden(ordner);
    EXPECT_EQ(a->meldung(), "Geladen: Werte");
    for (int64_t i = 0; i < 5; ++i) EXPECT_EQ(a->m->spur(i).zustand, Spurzustand::wiedergabe) << i;
}

TEST_F(AppModellSetTest, TaktstricheMuessenZurSchleifePassen) {
    constexpr int64_t l = 48000;
    std::vector<int64_t> viele(8193);
    // 0 to 8192 is increasing and lies within the loop, so the number of marks is the only reason
    // left to reject the list.
    for (size_t i = 0; i < viele.size(); ++i) viele[i] = static_cast<int64_t>(i);
    // The first mark must lie above -l and below l, the marks must strictly increase, and from
    // first to last they must span less than l. {-l + 1, 0} spans 47999 and stays; {0, l} spans
    // 48000 and goes. The last mark itself may lie beyond the loop, as in {l - 1, l + 100}, and
    // neighbours may be a single sample apart.
    const struct {
        std::vector<int64_t> striche;
        bool bleiben;
    } faelle[] = {
        {{0, 12000, 24000, 36000}, true},
        {{-l + 1, 0}, true},
        {{l - 1, l + 100}, true},
        {{24000, 12000}, false},           // not increasing
        {{12000, 12000}, false},
        {{0, l}, false},                   // longer than a loop
        {{l, l + 10}, false},              // beyond the loop's reach
        {{-l, -l + 10}, false},
        {{}, false},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        {viele, false},                    // more than a loop can carry
    };
    dateien::Ordner o;
    const fs::path ordner = o.basis / "Striche";
    fs::create_directories(ordner);
    WavDatei::schreibe(modell::rauschen(l, 2), 48000.0, ordner / "spur1.wav");
    auto a = appModellSetTestGestartet();
    for (const auto& f : faelle) {
        std::string liste;
        for (const int64_t s : f.striche) {
            if (!liste.empty()) liste += ',';
            liste += std::to_string(s);
        }
        dateien::legen(ordner / "set.json", R"({"spuren":[{"lautstaerke":0.5,"effektAnteil":0.5,"effektArt":"delay",)"
                                            R"("datei":"spur1.wav","taktstriche":[)" + liste + "]}]}");
        // The log keeps growing over the rows, so the count is taken before each load. A rejected
        // list must add exactly one line, a kept one none.
        const int64_t verworfen = a->zaehle("Set: Taktstriche von Spur 1 passen nicht");
        a->m->setLaden(ordner);
        // Marks that do not fit are dropped, but the set still loads. The output is cut to 40
        // characters because the list of 8193 marks would flood it.
        ASSERT_EQ(a->meldung(), "Geladen: Striche") << liste.substr(0, 40);
        EXPECT_EQ(a->m->spur(0).taktstriche, f.bleiben ? std::optional(f.striche) : std::nullopt) << liste.substr(0, 40);
        EXPECT_EQ(a->zaehle("Set: Taktstriche von Spur 1 passen nicht"), verworfen + (f.bleiben ? 0 : 1));
    }
}

TEST_F(AppModellSetTest, NurDateienImSetOrdner) {
    dateien::Ordner o;
    const fs::path ordner = o.basis / "Fremd.vindora";
    fs::create_directories(ordner / "unter");
    // Readable audio everywhere a name could lead.
    const std::vector<float> fremd = modell::rauschen(4800, 77);
    WavDatei::schreibe(fremd, 48000.0, o.basis / "x.wav");
    WavDatei::schreibe(fremd, 48000.0, ordner / "unter" / "spur1.wav");
    WavDatei::schreibe(fremd, 48000.0, ordner / "spur1.wav");
    fs::create_symlink(o.basis / "x.wav", ordner / "draussen.wav");
    // A relative link is resolved from the folder it lies in, so it points to the set's own
    // spur1.wav.
    fs::create_symlink("spur1.wav", ordner / "innen.wav");
    // Stops the test if the pipe cannot be made; otherwise "rohr.wav" would merely be a missing
    // file and be refused for another reason.
    ASSERT_EQ(::mkfifo((ordner / "rohr.wav").c_str(), 0600), 0);

    // A name has to be a plain file name within the folder. "unter/spur1.wav" is refused although
    // it lies inside the set, while a link is judged by where it leads.
    const struct {
        std::string datei;
        bool geht;
    } faelle[] = {
        {"../x.wav", false},
        {(o.basis / "x.wav").string(), false},
        {"/etc/passwd", false},
        {"unter/spur1.wav", false},
        {"..", false},
        {".", false},
        {"", false},
        {"draussen.wav", false},  // a link that leads out of the folder
        {"rohr.wav", false},      // a pipe would block the reader
        {"innen.wav", true},      // a link to a file of the set itself
        {"spur1.wav", true},
    };
    auto a = appModellSetTestGestartet();
    vorbereiten(*a);
    for (const auto& f : faelle) {
        // Taken anew in each round, directly before the load, because a row that loads changes the
        // state.
        const Vorher v = vorher(*a);
        dateien::legen(ordner / "set.json", R"({"spuren":[{"lautstaerke":0.9,"effektAnteil":0,"effektArt":"delay","datei":")" +
                                                f.datei + R"("}]})");
        a->m->setLaden(ordner);
        if (f.geht) {
            EXPECT_EQ(a->meldung(), "Geladen: Fremd.vindora") << f.datei;
            EXPECT_TRUE(modell::gleicheBits(a->m->tonmaschine().abtastwerte(0).werte, fremd)) << f.datei;
            // The load replaced the tracks, so the loops, settings and undo step are set up again;
            // the rows after it need something that could be lost.
            vorbereiten(*a);
            continue;
        }
        // The name is quoted exactly as it stands in the set, path parts included, so the whole
        // message can be compared.
        EXPECT_EQ(a->meldung(), "Öffnen fehlgeschlagen: „" + f.datei + "“ ist keine Datei in diesem Set-Ordner.");
        unveraendert(*a, v, f.datei);
    }
}

TEST_F(AppModellSetTest, KaputteSetsAendernNichts) {
    dateien::Ordner o;
    const fs::path ordner = o.basis / "Kaputt";
    // A first track that is in order, with a volume of 0.9 where the prepared model has 0.3. If
    // the second track fails and the first had already been taken over, unveraendert() would see
    // it.
    const std::string gut = R"({"lautstaerke":0.9,"effektAnteil":0,"effektArt":"delay","datei":"spur1.wav"})";
    const std::string zwei = R"({"lautstaerke":0.9,"effektAnteil":0,"effektArt":"delay","datei":"spur2.wav"})";
    std::string ganzeWav;
    {
        WavDatei::schreibe(modell::rauschen(4800, 3), 48000.0, o.basis / "ganz.wav");
        ganzeWav = dateien::inhalt(o.basis / "ganz.wav");
    }
    // Some values are valid JSON but do not fit their field: 1e39 is above the largest 32-bit
    // float (about 3.4e38), 1.5 is no sample position and 1 is no switch. A WAV needs 12 bytes for
    // RIFF, 24 for the format and 8 for the data header before its first sample, so a file cut at
    // 44 bytes cannot contain any sound.
    const struct {
        const char* name;
        std::optional<std::string> json;     // none: no set.json
        std::optional<std::string> spur2;    // the second track's file; none: missing
        const char* meldung;                 // the start of the message
    } faelle[] = {
        {"ohne set.json", std::nullopt, ganzeWav, "Öffnen fehlgeschlagen: „set.json“ lässt sich nicht lesen"},
        {"kein JSON", "{", ganzeWav, "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei (JSON"},
        {"Liste statt Objekt", "[]", ganzeWav, "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei"},
        {"ohne spuren", R"({"bpm":120})", ganzeWav, "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei (\u201Espuren\u201C fehlt)"},
        {"ohne lautstaerke", R"({"spuren":[{"effektAnteil":0,"effektArt":"delay"}]})", ganzeWav,
         "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei (\u201Elautstaerke\u201C in Spur 1 fehlt)"},
        {"Text statt Zahl", R"({"spuren":[{"lautstaerke":"laut","effektAnteil":0,"effektArt":"delay"}]})", ganzeWav,
         "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei"},
        {"zu gross fuer 32 Bit", R"({"spuren":[{"lautstaerke":1e39,"effektAnteil":0,"effektArt":"delay"}]})", ganzeWav,
         "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei"},
        {"unendlich", R"({"bpm":1e999,"spuren":[]})", ganzeWav, "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei"},
        {"Bruch als Taktstrich", R"({"spuren":[{"lautstaerke":1,"effektAnteil":0,"effektArt":"delay","taktstriche":[1.5]}]})",
         ganzeWav, "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei"},
        {"Zahl als Schalter", R"({"spuren":[{"lautstaerke":1,"effektAnteil":0,"effektArt":"delay","normalisieren":1}]})",
         ganzeWav, "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei"},
        {"kaputter sechster Eintrag", "{\"spuren\":[" + gut + "," + zwei + ",{},{},{},{\"lautstaerke\":true}]}", ganzeWav,
         "Öffnen fehlgeschlagen: „set.json“ ist keine gültige Set-Datei"},
        {"zweite Datei fehlt", "{\"spuren\":[" + gut + "," + zwei + "]}", std::nullopt, "Öffnen fehlgeschlagen: "},
        {"zweite Datei im Kopf abgeschnitten", "{\"spuren\":[" + gut + "," + zwei + "]}", ganzeWav.substr(0, 30),
         "Öffnen fehlgeschlagen: „spur2.wav“ ist keine lesbare Audiodatei."},
        {"zweite Datei ohne Daten", "{\"spuren\":[" + gut + "," + zwei + "]}", ganzeWav.substr(0, 44),
         "Öffnen fehlgeschlagen: „spur2.wav“ ist keine lesbare Audiodatei."},
        {"zweite Datei Unsinn", "{\"spuren\":[" + gut + "," + zwei + "]}", std::string(5000, 'x'),
         "Öffnen fehlgeschlagen: „spur2.wav“ ist keine lesbare Audiodatei."},
    };
    auto a = appModellSetTestGestartet();
    vorbereiten(*a);
    for (const auto& f : faelle) {
        // The folder is built from nothing for each row; a set.json or spur2.wav left from the row
        // before would hide that this one has none.
        fs::remove_all(ordner);
        fs::create_directories(ordner);
        WavDatei::schreibe(modell::rauschen(4800, 5), 48000.0, ordner / "spur1.wav");
        if (f.json) dateien::legen(ordner / "set.json", *f.json);
        if (f.spur2) dateien::legen(ordner / "spur2.wav", *f.spur2);
        const Vorher v = vorher(*a);
        a->m->setLaden(ordner);
        // Only the beginning must match, so a row can leave the details of a reading error open.
        // The full message is printed if it fails.
        EXPECT_EQ(satzAnfang(a->meldung(), std::strlen(f.meldung)), f.meldung) << f.name << ": " << a->meldung();
        unveraendert(*a, v, f.name);
    }
}

// Until sets load their video, a save leaves a "video" folder as it is,
// whether the folder was a set before or not: its pictures could not be
// brought back.
TEST_F(AppModellSetTest, SichernErsetztUndLegtAltesVideoInDenPapierkorb) {
    dateien::Ordner o;
    auto a = appModellSetTestGestartet();
    a->m->werteLaden(0, modell::rauschen(4800, 6), false);

    // A folder's own "video" folder goes to the Trash: the set has no video.
    const fs::path ordner = o.basis / "Mein Ordner";
    // The folder starts out as an ordinary one with something of its own in it, not as a set.
    dateien::legen(ordner / "video" / "urlaub.jpg", "jpg");
    // A link planted under a track's name is replaced, never written through.
    dateien::legen(o.basis / "wichtig.txt", "bleibt");
    fs::create_symlink(o.basis / "wichtig.txt", ordner / "spur1.wav");
    a->m->setSchreiben(ordner);
    EXPECT_FALSE(fs::exists(ordner / "video"));
    bool imKorb = false;
    // Looks for the picture by its content in each entry of the Trash, so it does not matter under
    // which name the folder was put there.
    for (const auto& e : fs::directory_iterator(dateien::papierkorb()))
        imKorb = imKorb || (fs::exists(e.path() / "urlaub.jpg") && dateien::inhalt(e.path() / "urlaub.jpg") == "jpg");
    EXPECT_TRUE(imKorb);
    EXPECT_EQ(dateien::inhalt(o.basis / "wichtig.txt"), "bleibt");
    EXPECT_FALSE(fs::is_symlink(ordner / "spur1.wav"));
    // Reading the file back gives the engine's samples bit for bit, so saving neither rounds nor
    // scales them.
    EXPECT_TRUE(modell::gleicheBits(WavDatei::lese(ordner / "spur1.wav").werte, a->m->tonmaschine().abtastwerte(0).werte));

    // Saved again over the set, through the panel.
    std::optional<fs::path> antwort = ordner;
    auto b = appModellSetTestGestartet(48000.0, [&](AppModell::Umfeld& u) {
        u.setDialog = [&](const QString&, const QString&) { return antwort; };
    });
    // Different noise from the first save: if the old spur1.wav stayed in place, the comparison
    // below would fail.
    b->m->werteLaden(0, modell::rauschen(4800, 7), false);
    b->m->setSichern();
    EXPECT_EQ(b->meldung(), "Gesichert: Mein Ordner");
    EXPECT_TRUE(modell::gleicheBits(WavDatei::lese(ordner / "spur1.wav").werte, b->m->tonmaschine().abtastwerte(0).werte));
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(ordner))
        EXPECT_NE(e.path().filename().string().rfind(".neu-", 0), 0u) << e.path();
}

// A track file with NaN in every third sample: the samples are replaced when
// the set loads, so every track is heard and normalising names a real gain.
TEST_F(AppModellSetTest, NichtEndlicheWerteStillenDieMischungNicht) {
    dateien::Ordner o;
    const fs::path set = o.basis / "Kaputt.vindora";
    fs::create_directories(set);
    std::vector<float> kaputt = modell::rauschen(24000, 31, 0.3f);
    // Hits samples 0, 3, 6 and so on, 8000 of 24000. Sample 1 becomes infinite on the next line,
    // and sample 2 stays an ordinary value between broken ones.
    for (size_t i = 0; i < kaputt.size(); i += 3) kaputt[i] = std::numeric_limits<float>::quiet_NaN();
    kaputt[1] = std::numeric_limits<float>::infinity();
    WavDatei::schreibe(kaputt, 48000, set / "spur1.wav");
    WavDatei::schreibe(modell::rauschen(24000, 32, 0.2f), 48000, set / "spur2.wav");
    dateien::legen(set / "set.json",
                   "{\"spuren\":[{\"lautstaerke\":1,\"effektAnteil\":0,\"effektArt\":\"delay\",\"datei\":\"spur1.wav\"},"
                   "{\"lautstaerke\":1,\"effektAnteil\":0,\"effektArt\":\"delay\",\"datei\":\"spur2.wav\"}]}");

    auto a = appModellSetTestGestartet();
    a->m->setLaden(set);
    ASSERT_EQ(a->meldung(), "Geladen: Kaputt.vindora");
    const std::vector<float> eins = a->m->tonmaschine().abtastwerte(0).werte;
    // Stops here if the length differs, since the lines below access the first samples directly.
    ASSERT_EQ(eins.size(), kaputt.size());
    EXPECT_TRUE(std::all_of(eins.begin(), eins.end(), [](float x) { return std::isfinite(x); }));
    // NaN and infinity both become silence, and the sample next to them keeps its value: nothing
    // is smoothed, shifted or cut out.
    EXPECT_EQ(eins[0], 0.0f);
    EXPECT_EQ(eins[1], 0.0f);
    EXPECT_EQ(eins[2], kaputt[2]);

    const std::vector<float> aus = a->spielen(9600);
    // Root mean square of the output. A single NaN in the mix would make the sum NaN, and a
    // comparison with NaN is false, so this fails for a broken mix as well as for a silent one.
    double summe = 0.0;
    for (const float x : aus) summe += static_cast<double>(x) * x;
    EXPECT_GT(std::sqrt(summe / static_cast<double>(aus.size())), 0.05) << "the mix must not fall silent";

    a->m->normalisierenSetzen(0, true);
    // The gain has to be a signed number with one decimal, such as +3.5. A gain worked out from
    // NaN or infinity would be printed as "nan" or "inf" and not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Spur 1 normalisiert \\([+-][0-9]+\\.[0-9] dB\\)\\.$"))
                    .match(a->m->meldung())
                    .hasMatch())
        << a->meldung();
}
