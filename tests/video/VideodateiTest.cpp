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

}  // namespace
