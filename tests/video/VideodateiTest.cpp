// Video file reading on files made at test time: sizes, rates and counts,
// orientation, the pictures' times, the sound, and every refusal.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string_view>

#include "Testvideo.h"
#include "Videodatei.h"

namespace {

using Videodatei::Groesse;

// The mean (r, g, b) of a rectangle.
std::array<double, 3> mittel(const QImage& q, int x0, int y0, int w, int h) {
    std::array<double, 3> s{};
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const QRgb p = q.pixel(x, y);
            s[0] += qRed(p);
            s[1] += qGreen(p);
            s[2] += qBlue(p);
        }
    for (double& v : s) v /= static_cast<double>(w * h);
    return s;
}

double grau(const QImage& q) {
    const auto m = mittel(q, 0, 0, q.width(), q.height());
    return (m[0] + m[1] + m[2]) / 3.0;
}

double rms(const std::vector<float>& w, size_t von, size_t bis) {
    double s = 0;
    for (size_t i = von; i < bis; ++i) s += double(w[i]) * w[i];
    return std::sqrt(s / static_cast<double>(bis - von));
}

// Sets an environment variable for the life of the object.
class Umgebung {
public:
    Umgebung(const char* name, const char* wert) : name_(name) {
        if (const char* alt = std::getenv(name)) alt_ = alt;
        setenv(name, wert, 1);
    }
    ~Umgebung() {
        if (alt_) setenv(name_, alt_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> alt_;
};

Videofehler fehlerVon(const std::function<void()>& f) {
    try {
        f();
    } catch (const Videofehler& e) {
        return e;
    }
    ADD_FAILURE() << "no Videofehler";
    return Videofehler::keinLeser("(keiner)");
}

// The whole file as bytes, and back.
std::string dateiBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
void bytesSchreiben(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where `was` first occurs in the file; fails the test when it does not.
size_t stelle(const std::string& bytes, std::string_view was) {
    const size_t i = bytes.find(was);
    EXPECT_NE(i, std::string::npos) << "no " << was;
    return i == std::string::npos ? 0 : i;
}

struct VideodateiTest : ::testing::Test {
    testvideo::Ordner ordner;
    // One second at 10 pictures a second, grey levels 20 ... 220, with a 440 Hz tone.
    std::filesystem::path clip() {
        const auto p = ordner / "clip.avi";
        if (!std::filesystem::exists(p)) testvideo::schreiben(p, {});
        return p;
    }
};

TEST(VideodateiGroesse, AusgabegroessenNachTabelle) {
    struct Fall {
        double w, h;
        Groesse erwartet;
    };
    const Fall faelle[] = {
        {1920, 1080, {384, 216}}, {100, 50, {100, 50}},  {101, 51, {102, 52}}, {1080, 1920, {384, 682}},
        {384, 288, {384, 288}},   {640, 480, {384, 288}}, {1, 1, {2, 2}},       {0, 0, {2, 2}},
        // Tall pictures: the height is capped at 1024 rows too.
        {384, 8192, {48, 1024}},  {8192, 8192, {384, 384}}, {200, 4000, {52, 1024}}, {384, 1024, {384, 1024}},
        {100, 1030, {100, 1024}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Videodatei::ausgabegroesse(f.w, f.h), f.erwartet) << f.w << " x " << f.h;
}

TEST(VideodateiGroesse, Bildraten) {
    const std::pair<double, double> faelle[] = {{12, 30}, {30, 20}, {0.05, 30}, {20, 30}, {25, 24}, {0.1, 30}, {0, 30}};
    for (const auto& [sekunden, fps] : faelle) EXPECT_DOUBLE_EQ(Videodatei::bildrate(sekunden), fps) << sekunden;
}

TEST(VideodateiGleichmaessig, BeispieleDerAuswahl) {
    struct Fall {
        std::vector<double> zeiten;
        double sekunden, fps;
        std::vector<size_t> erwartet;
    };
    const Fall faelle[] = {
        {{0.00, 0.04, 0.08}, 0.1, 30, {0, 1, 2}},
        {{0.0, 0.1}, 0.1, 20, {0, 1}},                         // a tie takes the later picture
        {{0.5, 1.0}, 0.2, 10, {0, 0}},                         // before the first: the first
        {{0.0}, 1.0, 5, {0, 0, 0, 0, 0}},                      // after the last: the last again
        {{0.0, 0.01, 0.02, 0.03, 0.2}, 0.3, 10, {0, 3, 4}},    // pictures between targets are skipped
        {{0.0, 0.3}, 0.01, 30, {0}},                           // never fewer than one
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Videodatei::gleichmaessigeAuswahl(f.zeiten, f.sekunden, f.fps), f.erwartet) << f.sekunden;
    QImage a(2, 2, QImage::Format_RGB32), b(2, 2, QImage::Format_RGB32);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    const auto bilder = Videodatei::gleichmaessig({{0.0, a}, {0.04, b}}, 0.1, 30);
    ASSERT_EQ(bilder.size(), 3u);
    EXPECT_EQ(bilder[0], a);
    EXPECT_EQ(bilder[1], b);
    EXPECT_EQ(bilder[2], b);
}

TEST_F(VideodateiTest, BildgroessenAusDateien) {
    struct Fall {
        const char* name;
        const char* behaelter;
        AVCodecID codec;
        int w, h;
        std::optional<int> drehung;
        Groesse erwartet;
    };
    const Fall faelle[] = {
        {"breit.avi", "avi", AV_CODEC_ID_MJPEG, 1920, 1080, std::nullopt, {384, 216}},
        {"klein.avi", "avi", AV_CODEC_ID_MPEG4, 100, 50, std::nullopt, {100, 50}},
        {"ungerade.avi", "avi", AV_CODEC_ID_MJPEG, 101, 51, std::nullopt, {102, 52}},
        {"hochkant.mov", "mov", AV_CODEC_ID_MPEG4, 1920, 1080, 90, {384, 682}},
    };
    for (const Fall& f : faelle) {
        testvideo::Beschreibung b;
        b.behaelter = f.behaelter;
        b.bild = f.codec;
        b.breite = f.w;
        b.hoehe = f.h;
        b.bilder = 2;
        b.drehung = f.drehung;
        b.ton = AV_CODEC_ID_NONE;
        const auto datei = ordner / f.name;
        testvideo::schreiben(datei, b);
        EXPECT_NEAR(Videodatei::dauer(datei), 0.2, 0.01) << f.name;
        const auto e = Videodatei::lesen(datei, 0, 0.1, 48000);
        ASSERT_EQ(e.bilder.size(), 3u) << f.name;
        for (const QImage& q : e.bilder) {
            EXPECT_EQ(q.width(), f.erwartet.breite) << f.name;
            EXPECT_EQ(q.height(), f.erwartet.hoehe) << f.name;
            EXPECT_EQ(q.format(), QImage::Format_RGB32) << f.name;
        }
    }
}

TEST_F(VideodateiTest, DrehungStelltDasBildAufrecht) {
    // Natural 160 x 96, blue with a red top-left corner; after the player's
    // turn the corner is where the table says.
    struct Fall {
        int grad;
        int ecke;  // 0 top left, 1 top right, 2 bottom right, 3 bottom left
    };
    for (const Fall f : {Fall{0, 0}, Fall{90, 1}, Fall{180, 2}, Fall{270, 3}}) {
        testvideo::Beschreibung b;
        b.behaelter = "mov";
        b.breite = 160;
        b.hoehe = 96;
        b.bilder = 2;
        b.drehung = f.grad;
        b.ton = AV_CODEC_ID_NONE;
        b.malen = [](int, QImage& q) {
            q.fill(QColor(0, 0, 255));
            QPainter p(&q);
            p.fillRect(0, 0, 48, 32, QColor(255, 0, 0));
        };
        const auto datei = ordner / ("gedreht" + std::to_string(f.grad) + ".mov");
        testvideo::schreiben(datei, b);
        const QImage q = Videodatei::lesen(datei, 0, 0.1, 48000).bilder.at(0);
        const bool quer = f.grad % 180 == 0;
        EXPECT_EQ(q.width(), quer ? 160 : 96) << f.grad;
        EXPECT_EQ(q.height(), quer ? 96 : 160) << f.grad;
        const int x[4] = {4, q.width() - 12, q.width() - 12, 4};
        const int y[4] = {4, 4, q.height() - 12, q.height() - 12};
        for (int k = 0; k < 4; ++k) {
            const auto m = mittel(q, x[k], y[k], 8, 8);
            if (k == f.ecke) EXPECT_GT(m[0], 200) << f.grad << " corner " << k;
            else EXPECT_LT(m[0], 60) << f.grad << " corner " << k;
        }
    }
}

TEST_F(VideodateiTest, RatenUndAnzahlenNachTabelle) {
    struct Fall {
        double sekunden, fps;
        size_t bilder;
    };
    const Fall faelle[] = {{12, 30, 360}, {30, 20, 600}, {0.05, 30, 2}, {20, 30, 600}, {25, 24, 600}, {1, 30, 30}};
    for (const Fall& f : faelle)
        for (const double rate : {48000.0, 44100.0}) {
            const auto e = Videodatei::lesen(clip(), 0, f.sekunden, rate);
            EXPECT_DOUBLE_EQ(e.bilderJeSekunde, f.fps) << f.sekunden;
            EXPECT_EQ(e.bilder.size(), f.bilder) << f.sekunden;
            EXPECT_EQ(e.ton.size(), static_cast<size_t>(std::llround(f.sekunden * rate))) << f.sekunden << " " << rate;
        }
}

TEST_F(VideodateiTest, BilderFolgenIhrerZeit) {
    EXPECT_NEAR(Videodatei::dauer(clip()), 1.0, 0.01);
    // 10 pictures a second on 30 outputs: output i shows picture i / 3.
    const auto e = Videodatei::lesen(clip(), 0, 1.0, 48000);
    ASSERT_EQ(e.bilder.size(), 30u);
    for (size_t i = 0; i < 30; ++i) EXPECT_NEAR(grau(e.bilder[i]), testvideo::grauVon(int(i / 3), 10), 6) << i;
    // A section longer than the file repeats its last picture.
    const auto lang = Videodatei::lesen(clip(), 0, 2.0, 48000);
    ASSERT_EQ(lang.bilder.size(), 60u);
    for (size_t i = 30; i < 60; ++i) EXPECT_NEAR(grau(lang.bilder[i]), testvideo::grauVon(9, 10), 6) << i;
    // One picture stored once however often it is shown.
    EXPECT_EQ(e.bilder[0].cacheKey(), e.bilder[2].cacheKey());
}

TEST_F(VideodateiTest, TonIstMonoInDerMotorrate) {
    const auto e = Videodatei::lesen(clip(), 0, 1.0, 48000);
    ASSERT_EQ(e.ton.size(), 48000u);
    EXPECT_NEAR(rms(e.ton, 2000, 46000), 0.5 / std::sqrt(2.0), 0.02);
    // 440 Hz stays 440 Hz after the rate conversion from 8 kHz.
    int wechsel = 0;
    for (size_t i = 2001; i < 46000; ++i) wechsel += (e.ton[i - 1] < 0) != (e.ton[i] < 0);
    EXPECT_NEAR(wechsel, 2 * 440 * 44000 / 48000.0, 4);
}

TEST_F(VideodateiTest, KanaeleWerdenGemittelt) {
    testvideo::Beschreibung b;
    b.kanaele = 2;
    b.pegel = {0.5, 0.0};
    const auto datei = ordner / "stereo.avi";
    testvideo::schreiben(datei, b);
    const auto e = Videodatei::lesen(datei, 0, 1.0, 48000);
    EXPECT_NEAR(rms(e.ton, 2000, 46000), 0.25 / std::sqrt(2.0), 0.01);
}

TEST_F(VideodateiTest, KurzerTonEndetInStille) {
    testvideo::Beschreibung b;
    b.bilder = 20;  // 2 s of pictures
    b.tonSekunden = 0.5;
    const auto datei = ordner / "kurz.avi";
    testvideo::schreiben(datei, b);
    const auto e = Videodatei::lesen(datei, 0, 1.0, 48000);
    ASSERT_EQ(e.ton.size(), 48000u);
    EXPECT_GT(rms(e.ton, 1000, 23000), 0.3);
    EXPECT_EQ(rms(e.ton, 25000, 48000), 0.0);
}

TEST_F(VideodateiTest, StilleOhneTonspurUndMitSchalter) {
    testvideo::Beschreibung b;
    b.ton = AV_CODEC_ID_NONE;
    const auto stumm = ordner / "stumm.avi";
    testvideo::schreiben(stumm, b);
    auto e = Videodatei::lesen(stumm, 0, 0.5, 44100);
    EXPECT_EQ(e.ton, std::vector<float>(22050, 0.0f));
    EXPECT_EQ(e.bilder.size(), 15u);

    Umgebung ohneTon("VINDORA_OHNE_TON", "1");
    e = Videodatei::lesen(clip(), 0, 0.5, 44100);
    EXPECT_EQ(e.ton, std::vector<float>(22050, 0.0f));
    EXPECT_EQ(e.bilder.size(), 15u);
}

TEST_F(VideodateiTest, NurTonIstKeinVideo) {
    testvideo::Beschreibung b;
    b.behaelter = "wav";
    b.bild = AV_CODEC_ID_NONE;
    const auto datei = ordner / "nurton.wav";
    testvideo::schreiben(datei, b);
    for (const auto& versuch : {std::function<void()>([&] { Videodatei::dauer(datei); }),
                                std::function<void()>([&] { Videodatei::lesen(datei, 0, 1, 48000); })}) {
        const Videofehler f = fehlerVon(versuch);
        EXPECT_EQ(f.fall(), Videofehler::Fall::keinBild);
        EXPECT_EQ(f.beschreibung(), "Die Datei enthält kein Video.");
    }
}

TEST_F(VideodateiTest, KaputterKopfWirdAbgewiesen) {
    // The RIFF signature stays and the headers behind it are overwritten;
    // and a file of noise that no container claims.
    const auto kopf = ordner / "kaputt.avi";
    std::filesystem::copy_file(clip(), kopf);
    {
        std::fstream f(kopf, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(12);
        const std::string muell(2000, '\x5a');
        f.write(muell.data(), static_cast<std::streamsize>(muell.size()));
    }
    const auto rauschen = ordner / "rauschen.mp4";
    {
        std::ofstream f(rauschen, std::ios::binary);
        uint32_t s = 12345;
        for (int i = 0; i < 20000; ++i) {
            s = s * 1664525u + 1013904223u;
            f.put(static_cast<char>(s >> 24));
        }
    }
    const std::pair<std::filesystem::path, const char*> faelle[] = {
        {kopf, "Video nicht lesbar: beschädigter Dateikopf"},
        {rauschen, "Video nicht lesbar: unbekanntes oder beschädigtes Dateiformat"},
    };
    for (const auto& [datei, text] : faelle)
        for (const auto& versuch : {std::function<void()>([&] { Videodatei::dauer(datei); }),
                                    std::function<void()>([&] { Videodatei::lesen(datei, 0, 1, 48000); })}) {
            const Videofehler f = fehlerVon(versuch);
            EXPECT_EQ(f.fall(), Videofehler::Fall::keinLeser) << datei;
            EXPECT_EQ(f.beschreibung(), text) << datei;
        }
}

TEST_F(VideodateiTest, GrenzenWerdenEingehalten) {
    struct Fall {
        const char* was;
        Videodatei::Grenzen grenzen;
        bool nurLesen;
        const char* text;
    };
    Videodatei::Grenzen klein;
    klein.bytes = 1000;
    Videodatei::Grenzen kurz;
    kurz.sekunden = 0.5;
    Videodatei::Grenzen schmal;
    schmal.seite = 32;
    Videodatei::Grenzen wenige;
    wenige.quellbilder = 5;
    const Fall faelle[] = {
        {"Größe", klein, false, "Datei größer als 1000 Bytes"},
        {"Dauer", kurz, false, "länger als 0.5 s"},
        {"Bildgröße", schmal, false, "Bild größer als 32 Pixel"},
        {"Bilderzahl", wenige, true, "zu viele Bilder im Abschnitt"},
    };
    for (const Fall& f : faelle) {
        if (!f.nurLesen) {
            const Videofehler d = fehlerVon([&] { Videodatei::dauer(clip(), f.grenzen); });
            EXPECT_EQ(d.fall(), Videofehler::Fall::keinLeser) << f.was;
            EXPECT_EQ(d.text(), f.text) << f.was;
        }
        const Videofehler l = fehlerVon([&] { Videodatei::lesen(clip(), 0, 1.0, 48000, f.grenzen); });
        EXPECT_EQ(l.fall(), Videofehler::Fall::keinLeser) << f.was;
        EXPECT_EQ(l.text(), f.text) << f.was;
    }
    EXPECT_EQ(fehlerVon([&] { Videodatei::lesen(clip(), 0, 61, 48000); }).text(), "ungültiger Abschnitt");
    EXPECT_EQ(fehlerVon([&] { Videodatei::lesen(clip(), 0, 1, 0); }).text(), "ungültige Abtastrate");
}

TEST_F(VideodateiTest, UebergrosseDateiWirdNichtGeoeffnet) {
    // Sparse: nine gigabytes that take no room on the disk.
    const auto datei = ordner / "riesig.avi";
    std::ofstream(datei).put('x');
    std::filesystem::resize_file(datei, std::uintmax_t{9} << 30);
    const Videofehler f = fehlerVon([&] { Videodatei::dauer(datei); });
    EXPECT_EQ(f.beschreibung(), "Video nicht lesbar: Datei größer als 8 GB");
}

TEST_F(VideodateiTest, NurGewoehnlicheDateienVonHier) {
    EXPECT_EQ(fehlerVon([&] { Videodatei::dauer(ordner.pfad()); }).text(), "keine gewöhnliche Datei");
    EXPECT_EQ(fehlerVon([&] { Videodatei::dauer(ordner / "fehlt.mp4"); }).text(), "Datei nicht gefunden");
    // A playlist would make FFmpeg open other files or addresses: refused as a format.
    const auto liste = ordner / "liste.m3u8";
    std::ofstream(liste) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" << clip().string()
                         << "\n#EXT-X-ENDLIST\n";
    EXPECT_EQ(fehlerVon([&] { Videodatei::dauer(liste); }).text(), "unbekanntes oder beschädigtes Dateiformat");
    // A name that looks like a protocol is still the file of that name.
    const auto seltsam = ordner / "http:clip.avi";
    std::filesystem::copy_file(clip(), seltsam);
    EXPECT_EQ(Videodatei::lesen(seltsam, 0, 0.5, 48000).bilder.size(), 15u);
}

TEST_F(VideodateiTest, LesenImHintergrundAntwortetImHauptfaden) {
    const auto datei = clip();
    QThread* haupt = QThread::currentThread();
    int antworten = 0;
    auto kontext = std::make_unique<QObject>();
    Videodatei::lesenImHintergrund(datei, 0, 1.0, 48000, kontext.get(), [&](Videodatei::LeseAntwort a) {
        ++antworten;
        EXPECT_EQ(QThread::currentThread(), haupt);
        ASSERT_TRUE(std::holds_alternative<Videodatei::Ergebnis>(a));
        EXPECT_EQ(std::get<Videodatei::Ergebnis>(a).bilder.size(), 30u);
    });
    Videodatei::dauerImHintergrund(ordner / "fehlt.avi", kontext.get(), [&](Videodatei::DauerAntwort a) {
        ++antworten;
        ASSERT_TRUE(std::holds_alternative<Videofehler>(a));
        EXPECT_EQ(std::get<Videofehler>(a).text(), "Datei nicht gefunden");
    });
    QElapsedTimer uhr;
    uhr.start();
    while (antworten < 2 && uhr.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(antworten, 2);

    // Once the context is gone, nothing is handed over.
    Videodatei::dauerImHintergrund(datei, kontext.get(), [&](Videodatei::DauerAntwort) { ++antworten; });
    kontext.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(antworten, 2);
}

// A Matroska file that names no length and ends in zeros up to just under
// 8 GB (sparse, nothing on the disk): the reader stops when the section is
// complete, or after a bounded stretch without a picture, and a file whose
// pictures are all behind the zeros is damaged, not silent.
TEST_F(VideodateiTest, NullenHinterDemLetztenBildWerdenNichtGelesen) {
    testvideo::Beschreibung b;
    b.behaelter = "matroska";
    b.optionen = {{"live", "1"}};  // no length, no index
    b.fps = 30;
    b.bilder = 30;
    const auto clip = ordner / "clip.mkv";
    testvideo::schreiben(clip, b);
    const std::string bytes = dateiBytes(clip);
    const std::uintmax_t fastAcht = (std::uintmax_t{8} << 30) - 4096;

    const auto genullt = ordner / "genullt.mkv";
    bytesSchreiben(genullt, bytes);
    std::filesystem::resize_file(genullt, fastAcht);
    const double d = Videodatei::dauer(genullt);
    EXPECT_NEAR(d, 1.0, 0.05);
    // The default section and a longer one: the picture rows of the clip, the
    // last one standing on.
    for (const double sekunden : {std::min(8.0, d), 4.0}) {
        const auto e = Videodatei::lesen(genullt, 0, sekunden, 48000);
        ASSERT_EQ(e.bilder.size(), static_cast<size_t>(std::llround(sekunden * 30))) << sekunden;
        EXPECT_NEAR(grau(e.bilder.front()), testvideo::grauVon(0, 30), 6);
        // Matroska counts in milliseconds: the last picture (0.967 s) may come just after the last output.
        EXPECT_GE(grau(e.bilder.back()), testvideo::grauVon(28, 30) - 6) << sekunden;
        EXPECT_GT(rms(e.ton, 1000, 40000), 0.3) << sekunden;
    }

    // Only the headers, then zeros: no picture within the bound.
    const auto leer = ordner / "leer.mkv";
    bytesSchreiben(leer, bytes.substr(0, stelle(bytes, "\x1F\x43\xB6\x75")));  // up to the first cluster
    std::filesystem::resize_file(leer, fastAcht);
    Videodatei::Grenzen knapp;
    knapp.kopf = 12 << 20;
    for (const auto& versuch : {std::function<void()>([&] { Videodatei::dauer(leer, knapp); }),
                                std::function<void()>([&] { Videodatei::lesen(leer, 0, 1.0, 48000, knapp); })}) {
        const Videofehler f = fehlerVon(versuch);
        EXPECT_EQ(f.fall(), Videofehler::Fall::keinLeser);
        EXPECT_EQ(f.beschreibung(), "Video nicht lesbar: Datei beschädigt (kein Bild in 12 MB)");
    }
}

// The process's peak memory in MB since the last reset.
double videodateiSpitzeMB() {
    std::ifstream status("/proc/self/status");
    std::string zeile;
    while (std::getline(status, zeile))
        if (zeile.rfind("VmHWM:", 0) == 0) return std::stod(zeile.substr(6)) / 1024.0;
    return 0.0;
}
void videodateiSpitzeZuruecksetzen() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Headers that name what no file holds are refused while the file is
// opened, before the reader allocates for them: pictures of 16000 x 16000,
// 2^31 - 1 pictures, an MP4 index naming 50 million pictures of one size
// (FFmpeg's index alone would be 1.2 GB), a picture stream of size 0 x 0
// without pictures, an empty file.
TEST_F(VideodateiTest, FeindlicheKoepfeWerdenBilligAbgewiesen) {
    testvideo::Beschreibung b;
    b.bild = AV_CODEC_ID_MJPEG;
    b.bilder = 3;
    b.ton = AV_CODEC_ID_NONE;
    const auto mjpeg = ordner / "mjpeg.avi";
    testvideo::schreiben(mjpeg, b);
    const std::string avi = dateiBytes(mjpeg);
    b.bild = AV_CODEC_ID_MPEG4;
    b.behaelter = "mp4";
    b.optionen = {{"movflags", "faststart"}};
    const auto mp4 = ordner / "vorn.mp4";
    testvideo::schreiben(mp4, b);
    const std::string vorn = dateiBytes(mp4);

    auto u32le = [](std::string& s, size_t i, uint32_t v) {
        for (int k = 0; k < 4; ++k) s[i + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xff);
    };
    auto u32be = [](std::string& s, size_t i, uint32_t v) {
        for (int k = 0; k < 4; ++k) s[i + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * (3 - k))) & 0xff);
    };
    // Every picture's SOF0: height and width.
    std::string riesenbild = avi;
    for (size_t i = riesenbild.find("\xFF\xC0"); i != std::string::npos; i = riesenbild.find("\xFF\xC0", i + 2))
        for (const size_t stelle : {i + 5, i + 7}) {
            riesenbild[stelle] = static_cast<char>(16000 >> 8);
            riesenbild[stelle + 1] = static_cast<char>(16000 & 0xff);
        }
    // The main header's and the stream header's count of pictures.
    std::string bilderzahl = avi;
    u32le(bilderzahl, stelle(bilderzahl, "avih") + 8 + 16, 0x7fffffff);
    u32le(bilderzahl, stelle(bilderzahl, "strh") + 8 + 32, 0x7fffffff);
    // One size for all pictures, and 50 million of them.
    std::string index = vorn;
    const size_t stsz = stelle(index, "stsz");
    u32be(index, stsz + 8, 100);
    u32be(index, stsz + 12, 50000000);
    // The picture format's width and height, the main header's too, and no pictures.
    std::string nullgross = avi;
    u32le(nullgross, stelle(nullgross, "strf") + 8 + 4, 0);
    u32le(nullgross, stelle(nullgross, "strf") + 8 + 8, 0);
    u32le(nullgross, stelle(nullgross, "avih") + 8 + 32, 0);
    u32le(nullgross, stelle(nullgross, "avih") + 8 + 36, 0);
    nullgross.resize(stelle(nullgross, "movi") + 4);

    struct Fall {
        const char* name;
        std::string bytes;
        const char* dauerText;  // none: the headers name a duration
        const char* leseText;
    };
    const Fall faelle[] = {
        // The container names 64 x 48: only decoding finds the pictures' own size.
        {"riesenbild.avi", riesenbild, nullptr, "Datei beschädigt (kein Bild dekodierbar)"},
        {"bilderzahl.avi", bilderzahl, "länger als 24 Stunden", "länger als 24 Stunden"},
        {"index.mp4", index, "Datei beschädigt (Bildgröße unbekannt)", "Datei beschädigt (Bildgröße unbekannt)"},
        {"nullgross.avi", nullgross, "Datei beschädigt (Bildgröße unbekannt)",
         "Datei beschädigt (Bildgröße unbekannt)"},
        {"leer.avi", "", "unbekanntes oder beschädigtes Dateiformat", "unbekanntes oder beschädigtes Dateiformat"},
    };
    for (const Fall& f : faelle) {
        const auto datei = ordner / f.name;
        bytesSchreiben(datei, f.bytes);
        videodateiSpitzeZuruecksetzen();
        const double vorher = videodateiSpitzeMB();
        if (f.dauerText) {
            const Videofehler d = fehlerVon([&] { Videodatei::dauer(datei); });
            EXPECT_EQ(d.fall(), Videofehler::Fall::keinLeser) << f.name;
            EXPECT_EQ(d.text(), f.dauerText) << f.name;
        } else {
            EXPECT_GT(Videodatei::dauer(datei), 0.0) << f.name;
        }
        const Videofehler l = fehlerVon([&] { Videodatei::lesen(datei, 0, 8.0, 48000); });
        EXPECT_EQ(l.fall(), Videofehler::Fall::keinLeser) << f.name;
        EXPECT_EQ(l.text(), f.leseText) << f.name;
        EXPECT_LT(videodateiSpitzeMB() - vorher, 100.0) << f.name;
    }
}

// A 384 x 8192 clip: kept at 48 x 1024, not at full height.
TEST_F(VideodateiTest, HoheBilderWerdenAufIhreHoeheBegrenzt) {
    testvideo::Beschreibung b;
    b.bild = AV_CODEC_ID_MJPEG;
    b.breite = 384;
    b.hoehe = 8192;
    b.bilder = 3;
    b.ton = AV_CODEC_ID_NONE;
    b.malen = [](int, QImage& q) {
        q.fill(QColor(40, 40, 40));
        QPainter(&q).fillRect(0, 4096, 384, 4096, QColor(220, 220, 220));
    };
    const auto datei = ordner / "hoch.avi";
    testvideo::schreiben(datei, b);
    const auto e = Videodatei::lesen(datei, 0, 0.3, 48000);
    ASSERT_EQ(e.bilder.size(), 9u);
    for (const QImage& q : e.bilder) {
        EXPECT_EQ(q.size(), QSize(48, 1024));
        EXPECT_NEAR(grau(q.copy(0, 0, 48, 500)), 40, 6);
        EXPECT_NEAR(grau(q.copy(0, 524, 48, 500)), 220, 6);
    }
}

// Pictures a second times their size above the budget are refused before
// any decoding, with the reason; a file that lies about its rate is stopped
// by the same budget while it decodes; the decoder's reference pictures must
// fit its memory.
TEST_F(VideodateiTest, ZuAufwendigeDateienWerdenVorDerArbeitAbgewiesen) {
    struct Fall {
        const char* name;
        AVCodecID codec;
        int w, h, fps;
        const char* text;
    };
    const Fall faelle[] = {
        {"quadrat30.avi", AV_CODEC_ID_MJPEG, 4096, 4096, 30,
         "zu aufwendig (30 Bilder je Sekunde zu 4096 x 4096 Pixel, mehr als 498 Millionen Pixel je Sekunde)"},
        // Every picture of an inter-coded stream must be decoded.
        {"schnell250.avi", AV_CODEC_ID_MPEG4, 1920, 1088, 250,
         "zu aufwendig (250 Bilder je Sekunde zu 1920 x 1088 Pixel, mehr als 498 Millionen Pixel je Sekunde)"},
    };
    for (const Fall& f : faelle) {
        testvideo::Beschreibung b;
        b.bild = f.codec;
        b.breite = f.w;
        b.hoehe = f.h;
        b.fps = f.fps;
        b.bilder = 1;  // the header's rate and size decide
        b.ton = AV_CODEC_ID_NONE;
        const auto datei = ordner / f.name;
        testvideo::schreiben(datei, b);
        const Videofehler e = fehlerVon([&] { Videodatei::lesen(datei, 0, 8.0, 48000); });
        EXPECT_EQ(e.fall(), Videofehler::Fall::keinLeser) << f.name;
        EXPECT_EQ(e.text(), f.text) << f.name;
    }
    // The budget is the clip's own rate (10 pictures of 64 x 48 a second): it reads;
    // below it the clip is refused.
    Videodatei::Grenzen genau;
    genau.pixelJeSekunde = 64 * 48 * 10;
    EXPECT_EQ(Videodatei::lesen(clip(), 0, 1.0, 48000, genau).bilder.size(), 30u);
    Videodatei::Grenzen wenig;
    wenig.pixelJeSekunde = 64 * 48 * 5;
    EXPECT_EQ(fehlerVon([&] { Videodatei::lesen(clip(), 0, 1.0, 48000, wenig); }).text(),
              "zu aufwendig (10 Bilder je Sekunde zu 64 x 48 Pixel, mehr als 0.0154 Millionen Pixel je Sekunde)");
    // The decoder's pictures: one reference, one in work, one shown (4608 bytes each).
    Videodatei::Grenzen speicher;
    speicher.dekoderBytes = 3 * 4608 - 1;
    EXPECT_EQ(fehlerVon([&] { Videodatei::lesen(clip(), 0, 1.0, 48000, speicher); }).text(),
              "Bilder zu groß zum Dekodieren (13824 Bytes, höchstens 13823 Bytes)");
    speicher.dekoderBytes = 3 * 4608;
    EXPECT_EQ(Videodatei::lesen(clip(), 0, 1.0, 48000, speicher).bilder.size(), 30u);
}

// Motion JPEG at 250 pictures a second: only the pictures the section
// shows are decoded (a cap of 40 decoded pictures holds for 30 outputs),
// and they are the right ones.
TEST_F(VideodateiTest, EigenstaendigeBilderNurWennSieGezeigtWerden) {
    auto grauVon = [](int i) { return 20 + (i * 67) % 200; };  // neighbours far apart
    testvideo::Beschreibung b;
    b.bild = AV_CODEC_ID_MJPEG;
    b.fps = 250;
    b.bilder = 250;
    b.ton = AV_CODEC_ID_NONE;
    b.malen = [&](int i, QImage& q) { q.fill(QColor(grauVon(i), grauVon(i), grauVon(i))); };
    const auto datei = ordner / "schnell.avi";
    testvideo::schreiben(datei, b);
    Videodatei::Grenzen wenige;
    wenige.quellbilder = 40;
    const auto e = Videodatei::lesen(datei, 0, 1.0, 48000, wenige);
    ASSERT_EQ(e.bilder.size(), 30u);
    // Output i at i / 30 s shows picture floor(i * 250 / 30).
    for (size_t i = 0; i < 30; ++i) EXPECT_NEAR(grau(e.bilder[i]), grauVon(static_cast<int>(i * 25 / 3)), 3) << i;
    // An inter-coded stream decodes every picture: the cap holds it.
    b.bild = AV_CODEC_ID_MPEG4;
    const auto mpeg4 = ordner / "schnell4.avi";
    testvideo::schreiben(mpeg4, b);
    EXPECT_EQ(fehlerVon([&] { Videodatei::lesen(mpeg4, 0, 1.0, 48000, wenige); }).text(), "zu viele Bilder im Abschnitt");
}

// A damaged file says it is damaged: an MP4 whose index is cut short, one
// whose pictures were cut away, a MOV whose picture header lies. Only a file
// without a picture stream "contains no video".
TEST_F(VideodateiTest, BeschaedigteDateiEnthaeltNichtKeinVideo) {
    testvideo::Beschreibung b;
    b.behaelter = "mp4";
    b.bilder = 20;
    b.ton = AV_CODEC_ID_NONE;
    const auto mp4 = ordner / "ganz.mp4";
    testvideo::schreiben(mp4, b);
    const std::string bytes = dateiBytes(mp4);
    b.optionen = {{"movflags", "faststart"}};
    const auto vorn = ordner / "vorn.mp4";
    testvideo::schreiben(vorn, b);
    const std::string vornBytes = dateiBytes(vorn);
    b.behaelter = "mov";
    b.optionen = {};
    const auto mov = ordner / "ganz.mov";
    testvideo::schreiben(mov, b);
    std::string movBytes = dateiBytes(mov);

    const auto indexGekappt = ordner / "index.mp4";
    bytesSchreiben(indexGekappt, bytes.substr(0, stelle(bytes, "stsz") + 12));
    const auto bilderWeg = ordner / "bilderweg.mp4";
    bytesSchreiben(bilderWeg, vornBytes.substr(0, stelle(vornBytes, "mdat") + 4));
    const auto luegt = ordner / "luegt.mov";
    // The picture header (MPEG-4's VOL in the sample description) is overwritten.
    movBytes.replace(stelle(movBytes, std::string_view("\x00\x00\x01\x20", 4)) + 4, 8, std::string(8, '\xff'));
    bytesSchreiben(luegt, movBytes);

    for (const auto& datei : {indexGekappt, bilderWeg, luegt}) {
        std::string text;
        try {
            Videodatei::dauer(datei);
            Videodatei::lesen(datei, 0, 0.5, 48000);
            ADD_FAILURE() << datei << " read";
        } catch (const Videofehler& f) {
            text = f.beschreibung();
            EXPECT_EQ(f.fall(), Videofehler::Fall::keinLeser) << datei << ": " << text;
        }
        EXPECT_NE(text.find("beschädigt"), std::string::npos) << datei << ": " << text;
    }
}

}  // namespace
