// The camera with a fake source on the camera's own thread: scaling, the
// 65-second window of the collection, stop and restart; and the system
// camera layer without any camera device.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

#include "Kameraaufnahme.h"
#include "Testvideo.h"
#include "V4L2Kamera.h"

namespace {

// Delivers the pictures handed to it, each advancing a clock by its own
// step; with none left, `lesen` waits until more come or it is interrupted.
class Scheinkamera final : public Kameraquelle {
public:
    std::string einrichten() override {
        ++eingerichtet;
        if (keine) throw Videofehler::keineKamera();
        return "Scheinkamera";
    }
    bool oeffnen() override {
        ++geoeffnet;
        return true;
    }
    QImage lesen() override {
        std::unique_lock<std::mutex> l(m_);
        ++begonnen_;
        cv_.notify_all();
        cv_.wait(l, [&] { return unterbrochen_ || !warte_.empty(); });
        ++beendet_;
        if (unterbrochen_) {
            unterbrochen_ = false;
            return {};
        }
        auto [bild, schritt] = warte_.front();
        warte_.pop_front();
        uhr = uhr + schritt;
        return bild;
    }
    void unterbrechen() override {
        std::lock_guard<std::mutex> l(m_);
        unterbrochen_ = true;
        cv_.notify_all();
    }
    void schliessen() override { ++geschlossen; }

    void liefern(const QImage& bild, double schritt) {
        std::lock_guard<std::mutex> l(m_);
        warte_.emplace_back(bild, schritt);
        cv_.notify_all();
    }
    // Waits until the camera has taken every picture handed in: all are
    // gone and the camera is back in a read, so the last one was stored.
    bool abwarten() {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, std::chrono::seconds(20), [&] { return warte_.empty() && begonnen_ > beendet_; });
    }

    std::atomic<double> uhr{1000.0};
    std::atomic<int> eingerichtet{0}, geoeffnet{0}, geschlossen{0};
    bool keine = false;

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::pair<QImage, double>> warte_;
    bool unterbrochen_ = false;
    long begonnen_ = 0;
    long beendet_ = 0;
};

QImage flach(int w, int h, QColor c) {
    QImage q(w, h, QImage::Format_RGB32);
    q.fill(c);
    return q;
}

struct KameraTest : ::testing::Test {
    Scheinkamera* schein = new Scheinkamera;
    Kameraaufnahme kamera{std::unique_ptr<Kameraquelle>(schein), [this] { return schein->uhr.load(); }};

    // Hands in pictures and waits until the camera has taken every one.
    void liefern(const QImage& bild, double schritt = 1.0 / 30.0, int anzahl = 1) {
        for (int i = 0; i < anzahl; ++i) {
            schein->liefern(bild, schritt);
            // One at a time, so every picture meets the state of its moment.
            ASSERT_TRUE(schein->abwarten());
        }
    }
};

TEST(KameraGroesse, ZielgroessenNachTabelle) {
    struct Fall {
        int w, h, breite, hoehe;
    };
    const Fall faelle[] = {{640, 480, 384, 288}, {320, 240, 320, 240}, {1280, 720, 384, 216},
                           {384, 288, 384, 288}, {1920, 1080, 384, 216}, {0, 0, 1, 1}};
    for (const Fall& f : faelle) {
        int b = 0, h = 0;
        Kameraaufnahme::zielgroesse(f.w, f.h, b, h);
        EXPECT_EQ(b, f.breite) << f.w;
        EXPECT_EQ(h, f.hoehe) << f.w;
    }
}

TEST_F(KameraTest, BilderWerdenAufArbeitsgroesseVerkleinert) {
    EXPECT_TRUE(kamera.letztes().isNull());
    kamera.starten();
    EXPECT_EQ(kamera.geraetName(), "Scheinkamera");
    liefern(flach(640, 480, QColor(200, 40, 10)));
    QImage q = kamera.letztes();
    ASSERT_FALSE(q.isNull());
    EXPECT_EQ(q.size(), QSize(384, 288));
    EXPECT_EQ(q.pixelColor(190, 140), QColor(200, 40, 10));
    liefern(flach(320, 240, Qt::green));
    EXPECT_EQ(kamera.letztes().size(), QSize(320, 240));
    // Nothing is collected unless the model asks.
    EXPECT_EQ(kamera.gesammeltAnzahl(), 0u);
}

TEST_F(KameraTest, SammlungHaeltDieLetzten65Sekunden) {
    kamera.starten();
    kamera.sammlungSetzen(true, true);
    EXPECT_TRUE(kamera.sammelt());
    const QImage bild = flach(32, 24, Qt::gray);
    size_t vorher = 0;
    // 70 s at 30 pictures a second; each picture removes at most one old one.
    for (int i = 0; i < 70 * 30; ++i) {
        liefern(bild);
        const size_t jetzt = kamera.gesammeltAnzahl();
        EXPECT_GE(jetzt, vorher) << i;
        vorher = jetzt;
    }
    const auto gesammelt = kamera.sammlungNehmen();
    EXPECT_FALSE(kamera.sammelt());
    EXPECT_EQ(kamera.gesammeltAnzahl(), 0u);
    ASSERT_FALSE(gesammelt.empty());
    const double spanne = gesammelt.back().zeit - gesammelt.front().zeit;
    EXPECT_LE(spanne, 65.0 + 1e-9);
    EXPECT_GT(spanne, 65.0 - 2.0 / 30.0);
    EXPECT_NEAR(static_cast<double>(gesammelt.size()), 65.0 * 30.0 + 1.0, 2.0);
    for (size_t i = 1; i < gesammelt.size(); ++i) EXPECT_LT(gesammelt[i - 1].zeit, gesammelt[i].zeit);
    EXPECT_DOUBLE_EQ(gesammelt.back().zeit, schein->uhr.load());
}

TEST_F(KameraTest, StoppLeertUndNeustartRichtetNichtNeuEin) {
    kamera.starten();
    kamera.sammlungSetzen(true, true);
    liefern(flach(640, 480, Qt::red), 1.0 / 30.0, 3);
    EXPECT_EQ(kamera.gesammeltAnzahl(), 3u);
    kamera.stoppen();
    EXPECT_TRUE(kamera.letztes().isNull());
    EXPECT_FALSE(kamera.sammelt());
    EXPECT_EQ(kamera.gesammeltAnzahl(), 0u);

    kamera.starten();
    EXPECT_EQ(schein->eingerichtet.load(), 1);
    EXPECT_TRUE(kamera.letztes().isNull());  // none until the first picture after the start
    liefern(flach(640, 480, Qt::blue));
    EXPECT_EQ(kamera.letztes().pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(kamera.gesammeltAnzahl(), 0u);  // collecting stayed off
    EXPECT_EQ(kamera.geraetName(), "Scheinkamera");
}

TEST(KameraOhneGeraet, StartMeldetKeineKamera) {
    auto* schein = new Scheinkamera;
    schein->keine = true;
    Kameraaufnahme kamera(std::unique_ptr<Kameraquelle>(schein), {});
    try {
        kamera.starten();
        FAIL() << "started without a camera";
    } catch (const Videofehler& f) {
        EXPECT_EQ(f.fall(), Videofehler::Fall::keineKamera);
        EXPECT_EQ(f.beschreibung(), "Keine Kamera gefunden.");
    }
    EXPECT_TRUE(kamera.geraetName().empty());
    EXPECT_TRUE(kamera.letztes().isNull());
}

TEST(KameraOhneGeraet, SystemkameraOhneVideogeraete) {
    // A device folder with no video device, and one whose "video0" is a
    // plain file: neither is a camera.
    testvideo::Ordner ordner;
    for (int runde = 0; runde < 2; ++runde) {
        if (runde == 1) std::ofstream(ordner / "video0") << "kein Gerät";
        Kameraaufnahme kamera(std::make_unique<V4L2Kamera>(ordner.pfad()), {});
        try {
            kamera.starten();
            FAIL() << "started without a camera";
        } catch (const Videofehler& f) {
            EXPECT_EQ(f.fall(), Videofehler::Fall::keineKamera) << runde;
        }
    }
    std::ofstream(ordner / "video10") << "";
    std::ofstream(ordner / "video2") << "";
    std::ofstream(ordner / "videoX") << "";
    const auto dateien = V4L2Kamera::geraetedateien(ordner.pfad());
    ASSERT_EQ(dateien.size(), 3u);
    EXPECT_EQ(dateien[0].filename(), "video0");
    EXPECT_EQ(dateien[1].filename(), "video2");
    EXPECT_EQ(dateien[2].filename(), "video10");
}

}  // namespace
