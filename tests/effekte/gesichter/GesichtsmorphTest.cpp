// The face morph: its target store, the template files (checked as outside
// input), the morph's progress, mesh and bulges, and its frames.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "Goldbild.h"
#include "GesichtsHilfen.h"
#include "FOGesichtsfinder.h"
#include "Gesichtsmorph.h"
#include "NativMatrixAgent.h"
#include "Sehprotokoll.h"
#include "Videoeffekte.h"

namespace fs = std::filesystem;

void familie_gesichter(Effektliste&);

namespace {

using gesichtstest::Gesichtsstand;

// A private folder, removed again also when the test fails.
struct Ordner {
    fs::path pfad;
    Ordner() {
        std::string muster = (fs::temp_directory_path() / "vindora-morph-XXXXXX").string();
        pfad = mkdtemp(muster.data());
    }
    ~Ordner() {
        std::error_code f;
        fs::remove_all(pfad, f);
    }
    void schreiben(const std::string& name, const std::string& text) const {
        std::ofstream(pfad / name, std::ios::binary) << text;
    }
};

// Catches the log lines of the vision layer.
struct Protokoll {
    std::vector<std::string> zeilen;
    Sehprotokoll::Ziel alt;
    Protokoll() {
        alt = Sehprotokoll::zielSetzen([this](std::string_view z) { zeilen.emplace_back(z); });
    }
    ~Protokoll() { Sehprotokoll::zielSetzen(std::move(alt)); }
};

// Puts the store's drama switch back.
struct DramaZurueck {
    ~DramaZurueck() { Gesichtsmorph::dramatikSetzen(false); }
};

// An RGBA PNG (optionally with an Exif orientation tag) written with libpng.
bool pngSchreiben(const fs::path& datei, int w, int h, const std::vector<uint8_t>& rgba, int ausrichtung = 0) {
    std::FILE* f = std::fopen(datei.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Little-endian TIFF header, one IFD entry: orientation (SHORT).
    png_byte exif[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                       static_cast<png_byte>(ausrichtung), 0, 0, 0, 0, 0, 0, 0};
    if (ausrichtung) png_set_eXIf_1(png, info, sizeof exif, exif);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * w * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

std::string punkteJson(int n, double skala = 1.0) {
    std::string s = "[";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of `+`.
    for (int i = 0; i < n; ++i) {
        if (i) s += ',';
        s += '[';
        s += std::to_string(100 + 40 * std::cos(i) * skala);
        s += ',';
        s += std::to_string(120 + 50 * std::sin(i) * skala);
        s += ']';
    }
    s += ']';
    return s;
}

TEST(Gesichtsmorph, MitgelieferteVorlageIstDasStandardziel) {
    const auto ordner = NativeBildeffekte::vorlagen();
    ASSERT_TRUE(ordner.has_value()) << "the build draws the templates into share/vindora/Bildeffekte";
    const auto z = Gesichtsmorph::standard();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->breite, 512);
    EXPECT_EQ(z->hoehe, 512);
    EXPECT_EQ(z->rgba.size(), 512u * 512u * 4u);
    ASSERT_EQ(z->punkte.size(), 28u);
    EXPECT_GE(z->dreiecke.size(), 30u);
    // The eyes lie left and right of the nose, the mouth below it.
    EXPECT_LT(z->punkte[20].x, z->punkte[22].x);
    EXPECT_GT(z->punkte[21].x, z->punkte[22].x);
    EXPECT_GT(z->punkte[24].y, z->punkte[22].y);
    EXPECT_EQ(Gesichtsmorph::standard(), z);  // made once
}

TEST(Gesichtsmorph, GueltigeVorlageWirdSkaliert) {
    Ordner o;
    std::vector<uint8_t> rgba(256 * 256 * 4, 200);
    ASSERT_TRUE(pngSchreiben(o.pfad / "matrix_agent.png", 256, 256, rgba));
    // 30 points: only the layout's 28 are kept; extra keys are ignored; integers and fractions.
    o.schreiben("matrix_agent.json", "{\"size\": [256, 256.0], \"name\": 3, \"points\": " + punkteJson(30) + "}");
    Protokoll log;
    const auto z = Gesichtsmorph::laden(o.pfad);
    ASSERT_TRUE(z.has_value());
    EXPECT_TRUE(log.zeilen.empty());
    ASSERT_EQ(z->punkte.size(), 28u);
    for (int i = 0; i < 28; ++i) {
        EXPECT_NEAR(z->punkte[static_cast<size_t>(i)].x, 2.0 * (100 + 40 * std::cos(i)), 1e-3) << i;
        EXPECT_NEAR(z->punkte[static_cast<size_t>(i)].y, 2.0 * (120 + 50 * std::sin(i)), 1e-3) << i;
    }
    for (const Dreieck& d : z->dreiecke)
        for (int32_t k : d) EXPECT_LT(k, 28);
}

TEST(Gesichtsmorph, KaputteVorlagenWerdenStillAbgelehnt) {
    struct Fall {
        const char* was;
        std::string json;
        int bildBreite;
        bool bildKaputt;
    };
    const std::string gut = punkteJson(28);
    const std::vector<Fall> faelle{
        {"kein JSON", "{\"size\": [512, 512], \"points\": ", 64, false},
        {"kein Objekt", "[1, 2]", 64, false},
        {"size fehlt", "{\"points\": " + gut + "}", 64, false},
        {"size mit drei Zahlen", "{\"size\": [1, 2, 3], \"points\": " + gut + "}", 64, false},
        {"size kein Feld", "{\"size\": 512, \"points\": " + gut + "}", 64, false},
        {"size null", "{\"size\": [0, 512], \"points\": " + gut + "}", 64, false},
        {"size negativ", "{\"size\": [512, -1], \"points\": " + gut + "}", 64, false},
        {"size Text", "{\"size\": [\"512\", 512], \"points\": " + gut + "}", 64, false},
        {"size winzig", "{\"size\": [1e-300, 512], \"points\": " + gut + "}", 64, false},
        {"points Text", "{\"size\": [512, 512], \"points\": \"abc\"}", 64, false},
        {"points mit Text", "{\"size\": [512, 512], \"points\": [[1, 2], \"x\"]}", 64, false},
        {"Punkt mit einer Zahl", "{\"size\": [512, 512], \"points\": [[1]," + gut.substr(1) + "}", 64, false},
        {"27 Punkte", "{\"size\": [512, 512], \"points\": " + punkteJson(27) + "}", 64, false},
        {"points fehlt", "{\"size\": [512, 512]}", 64, false},
        {"Bild zu breit", "{\"size\": [512, 512], \"points\": " + gut + "}", 5000, false},
        {"Bild kein PNG", "{\"size\": [512, 512], \"points\": " + gut + "}", 64, true},
        {"JSON zu gross", "{\"size\": [512, 512], \"points\": " + gut + ", \"x\": \"" + std::string(1 << 20, 'a') + "\"}",
         64, false},
    };
    for (const Fall& f : faelle) {
        Ordner o;
        if (f.bildKaputt) o.schreiben("matrix_agent.png", "\x89PNG\r\n\x1a\nkaputt");
        else ASSERT_TRUE(pngSchreiben(o.pfad / "matrix_agent.png", f.bildBreite, 2, std::vector<uint8_t>(static_cast<size_t>(f.bildBreite) * 8, 90)));
        o.schreiben("matrix_agent.json", f.json);
        Protokoll log;
        EXPECT_FALSE(Gesichtsmorph::laden(o.pfad).has_value()) << f.was;
        EXPECT_EQ(log.zeilen.size(), 1u) << f.was;
    }
    // Missing files.
    Ordner leer;
    Protokoll log;
    EXPECT_FALSE(Gesichtsmorph::laden(leer.pfad).has_value());
    EXPECT_EQ(log.zeilen.size(), 1u);
}

TEST(Gesichtsmorph, BildLadenUndSkalieren) {
    Ordner o;
    // 3 x 2 with an orientation tag 6 (turn clockwise): loaded upright as 2 x 3.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 6; ++i) rgba.insert(rgba.end(), {static_cast<uint8_t>(10 * i), 0, 0, 255});
    rgba[5 * 4 + 3] = 128;  // half transparent: premultiplied
    ASSERT_TRUE(pngSchreiben(o.pfad / "a.png", 3, 2, rgba, 6));
    const auto b = Gesichtsmorph::bildLaden(o.pfad / "a.png");
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->breite, 2);
    EXPECT_EQ(b->hoehe, 3);
    const auto rot = [&](int x, int y) { return b->rgba[(static_cast<size_t>(y) * 2 + x) * 4]; };
    // Row 0 of the file becomes the right column, top to bottom.
    EXPECT_EQ(rot(1, 0), 0);
    EXPECT_EQ(rot(1, 1), 10);
    EXPECT_EQ(rot(1, 2), 20);
    EXPECT_EQ(rot(0, 0), 30);
    EXPECT_EQ(rot(0, 2), (50 * 128 + 127) / 255);

    // A 1 x 1 picture becomes one colour with alpha 255.
    const auto eins = Gesichtsmorph::linearSkalieren({9, 99, 199, 7}, 1, 1, 512, 512);
    for (size_t i = 0; i < eins.size(); i += 4) ASSERT_EQ((std::vector<uint8_t>(eins.begin() + i, eins.begin() + i + 4)), (std::vector<uint8_t>{9, 99, 199, 255}));
    // 4 wide to 2: column 0 samples x = 0.5, the mean of columns 0 and 1 (halves away from zero).
    const auto halb = Gesichtsmorph::linearSkalieren({10, 0, 0, 0, 21, 0, 0, 0, 100, 0, 0, 0, 200, 0, 0, 0}, 4, 1, 2, 1);
    EXPECT_EQ(halb[0], 16);
    EXPECT_EQ(halb[4], 150);
    EXPECT_EQ(halb[3], 255);
}

TEST(Gesichtsmorph, FortschrittNetzUndBeulen) {
    struct Fall {
        double t;
        bool drama;
        double p;
    };
    for (const Fall& f : {Fall{0.5, false, 0}, Fall{2.3, false, 0.5}, Fall{5.0, false, 1}, Fall{7.3, false, 0.5},
                          Fall{9.0, false, 0}, Fall{12.3, false, 0.5}, Fall{3.1, true, 0.5}, Fall{6.0, true, 1},
                          Fall{8.0, true, 0.5}, Fall{9.5, true, 0}})
        EXPECT_NEAR(NativMatrixAgent::fortschritt(f.t, f.drama), f.p, 1e-12) << f.t;

    // At p = 1 (s2 = 0) the mesh is the aligned target: outline and eyes the
    // person's, nose and mouth halfway.
    const std::vector<Punkt> C = GesichtsPunkte::aus({20, 30, 80, 96}, {});
    std::vector<Punkt> T = GesichtsPunkte::aus({0, 0, 200, 240}, {{"nose", {100, 150}}, {"outerLips", {100, 200}}});
    const auto D = NativMatrixAgent::zielNetz(C, T, 1.0, false).value();
    for (size_t j = 0; j < 22; ++j) EXPECT_LT(laenge(D[j] - C[j]), 1e-3f) << j;
    // The target scaled by 0.4 onto the tracked eyes.
    const Punkt nase = C[20] + (T[22] - T[20]) * 0.4f;
    EXPECT_LT(laenge(D[22] - (C[22] + nase) / 2.0f), 1e-3f);
    // At p = 0.5 the outline breathes: point 0 moves by 0.045 W (1 + 0.3 sin 2.5) across.
    const auto M = NativMatrixAgent::zielNetz(C, T, 0.5, false).value();
    const float W = laenge(C[0] - C[10]);
    EXPECT_NEAR(laenge(M[0] - C[0]), 0.045f * W * (1.0f + 0.3f * std::sin(2.5f)), 1e-3f);
    // Coinciding target eyes cannot be aligned.
    T[21] = T[20];
    EXPECT_FALSE(NativMatrixAgent::zielNetz(C, T, 0.5, false).has_value());

    // Bulge 3 is active only for 0.05 < p < 0.45 and pulls inwards.
    for (double p : {0.05, 0.3, 0.45, 0.6}) {
        const std::vector<float> b = NativMatrixAgent::beulenPuffer(p);
        ASSERT_EQ(b.size(), 32u);
        const bool aktiv = p > 0.05 && p < 0.45;
        EXPECT_EQ(b[31], aktiv ? 1.0f : 0.0f) << p;
        if (aktiv) EXPECT_LT(b[27], 0.0f);
        else EXPECT_EQ(std::vector<float>(b.begin() + 24, b.end()), (std::vector<float>{0, 0, 1, 0, 0, 0, 0, 0}));
    }
}

TEST(Gesichtsmorph, VerborgenAberGebaut) {
    EXPECT_TRUE(Videoeffekte::weggelassen().count("Matrix-Agent – Gesichtsmorph"));
    Effektliste l;
    familie_gesichter(l);
    FOGesichtsfinder::setzen(nullptr);  // the film family's tests expect no finder
    Videoeffekte v(l);
    EXPECT_TRUE(v.nativ().hat("Matrix-Agent – Gesichtsmorph"));
    const auto gruppen = Videoeffekte::gruppieren(v.liste());
    ASSERT_EQ(gruppen.size(), 1u);
    EXPECT_EQ(gruppen[0].kategorie, "Gesichter");
    std::vector<std::string> namen;
    for (const auto& e : gruppen[0].eintraege) namen.push_back(e.name);
    EXPECT_EQ(namen, (std::vector<std::string>{"Zeitversetztes Ich", "Alterungs-Zeitraffer", "Gesichts-Hologramm",
                                               "Kubistisches Gesicht"}));
    EXPECT_EQ(v.nativ().optionen("Matrix-Agent – Gesichtsmorph"),
              (EffektOptionen{{"dramatik", {"Aus", "An"}}}));
}

TEST(Gesichtsmorph, MorphUndDramatik) {
    DramaZurueck zurueck;
    const Gesichtsrechteck r{30.0f, 10.0f, 36.0f, 44.0f};
    Gesichtsstand<NativMatrixAgent> st({gesichtstest::fund(r)});
    const BGRABild bild = gesichtstest::gesicht(96, 72, r);
    constexpr double kSchritt = 0.125;
    BGRABild aus;
    int i = 0;
    const auto bis = [&](double t) {
        for (; i * kSchritt <= t + kSchritt + 1e-9; ++i) aus = st.rendern(bild, i * kSchritt);
    };
    bis(0.875);  // progress 0: unchanged
    EXPECT_EQ(aus, bild);
    bis(5.0);  // the target face fully over the face
    const int anders = gesichtstest::verschieden(aus, bild, 12);
    EXPECT_GT(anders, 300);
    EXPECT_TRUE(goldbild::gleich(aus, "gesichter/morph-voll", st.p.gpu.beschreibung()));
    EXPECT_FLOAT_EQ(st.effekt->rand(), 0.2f);

    // "dramatik" "An": the loop restarts with the next detection, the crop margin grows.
    st.effekt->option("dramatik", "An");
    EXPECT_TRUE(Gesichtsmorph::zustand().dramatik);
    st.rendern(bild, ++i * kSchritt);
    EXPECT_TRUE(st.effekt->drama());
    EXPECT_FLOAT_EQ(st.effekt->rand(), 0.45f);
    const double neu = *st.effekt->verfolger.seit();
    EXPECT_GT(neu, 5.0);
    for (int k = 0; k < 24; ++k) aus = st.rendern(bild, ++i * kSchritt);  // 3 s into the drama: bulges travel
    EXPECT_NEAR(st.effekt->schleifenzeit(st.jetzt).value(), st.jetzt - neu, 1e-9);
    EXPECT_GT(gesichtstest::verschieden(aus, bild, 12), 100);
    st.effekt->option("dramatik", "Aus");
    st.rendern(bild, ++i * kSchritt);
    EXPECT_FALSE(st.effekt->drama());
    EXPECT_FLOAT_EQ(st.effekt->rand(), 0.2f);
}

}  // namespace
