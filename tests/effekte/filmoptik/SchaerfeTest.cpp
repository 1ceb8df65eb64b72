// Depth of field: tilt-shift's sharp band, bokeh's sharp disc, the frame
// hold at 8 pictures a second, and the face focus.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "FilmOptikHilfen.h"
#include "Goldbild.h"
#include "NativFOBokeh.h"
#include "NativFOTiltShift.h"
#include "Zeit.h"

namespace {

using namespace filmtest;

// Pixels whose circle of confusion stays under 0.4 target pixels show only
// the tone step (saturation, then an S-curve of strength `kurve`).
int abweichungImScharfen(const BGRABild& ein, const BGRABild& aus, double saett, double kurve,
                         const std::function<double(double, double)>& coc, int& geprueft) {
    int groesste = 0;
    geprueft = 0;
    for (int y = 0; y < ein.hoehe; ++y)
        for (int x = 0; x < ein.breite; ++x) {
            if (coc((x + 0.5) / ein.breite, (y + 0.5) / ein.hoehe) > 0.38) continue;
            ++geprueft;
            const Farbe f = saettigen(linearePixel(ein, x, y), saett);
            const double l[3] = {f.b, f.g, f.r};
            for (int k = 0; k < 3; ++k) {
                const double d = kodiert(l[k]);
                const double s = d + (d * d * (3 - 2 * d) - d) * kurve;
                groesste = std::max(groesste, std::abs(static_cast<int>(std::lround(s * 255)) - aus.pixel(x, y)[k]));
            }
        }
    return groesste;
}

TEST(Bokeh, ScharferKreisZeigtNurDenTonschritt) {
    const std::string n = "Optik Bokeh";
    Pruefstand p{nur<NativFOBokeh>()};
    const int w = 48, h = 36;
    const BGRABild ein = testbild::rauschen(w, h, 21);
    const BGRABild a = p.rendern(ein, {n}, 0.0);
    const auto coc = [&](double u, double v) {
        const double d = std::hypot((u - 0.5) * w / h, v - 0.42);
        double t = std::clamp((d - 0.24) / 0.38, 0.0, 1.0);
        t = t * t * (3 - 2 * t);
        return h * 0.022 * t;
    };
    int geprueft = 0;
    EXPECT_LE(abweichungImScharfen(ein, a, 1.04, 0.0, coc, geprueft), 1);
    EXPECT_GT(geprueft, w * h / 4);
    // Far from the focus the noise is smoothed (the largest circle of
    // confusion is 0.022 of the height, under a pixel here).
    double sAus = 0, sEin = 0;
    for (int x = 0; x < 6; ++x)
        for (int y = h - 6; y < h; ++y) {
            sAus += std::abs(a.pixel(x, y)[1] - a.pixel(x + 1, y)[1]);
            sEin += std::abs(ein.pixel(x, y)[1] - ein.pixel(x + 1, y)[1]);
        }
    EXPECT_LT(sAus, sEin * 0.95);
}

TEST(TiltShift, ScharfesBandZeigtNurDenTonschritt) {
    const std::string n = "Optik Tilt-Shift";
    Pruefstand p{nur<NativFOTiltShift>()};
    const int w = 48, h = 40;
    const BGRABild ein = testbild::rauschen(w, h, 5);
    const BGRABild a = p.rendern(ein, {n}, 0.0);
    const auto coc = [&](double u, double v) {
        const double d = std::abs(v - 0.55 - (u - 0.5) * 0.04);
        return h * 0.016 * std::clamp((d - 0.06) / 0.36, 0.0, 1.0);
    };
    int geprueft = 0;
    EXPECT_LE(abweichungImScharfen(ein, a, 1.25, 0.35, coc, geprueft), 1);
    EXPECT_GE(geprueft, w * 4);
}

TEST(TiltShift, AchtBilderProSekunde) {
    const std::string n = "Optik Tilt-Shift";
    Pruefstand p{nur<NativFOTiltShift>()};
    p.nativ.option(n, "bildrate", "8 B/s");
    BGRABild vorher;
    int wechsel = 0;
    for (int i = 0; i < 30; ++i) {
        const BGRABild ein = testbild::flach(16, 12, static_cast<uint8_t>(10 + 7 * i), 90, 30);
        const BGRABild a = p.rendern(ein, {n}, i / 30.0);
        if (i > 0 && a != vorher) ++wechsel;
        vorher = a;
    }
    EXPECT_EQ(wechsel, 7);  // floor(zeit * 8) runs from 0 to 7 within 29/30 s
}

TEST(TiltShift, WieImGoldbild) {
    const std::string n = "Optik Tilt-Shift";
    Pruefstand p{nur<NativFOTiltShift>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/tiltshift", p.gpu.beschreibung()));
}

TEST(Bokeh, WieImGoldbild) {
    const std::string n = "Optik Bokeh";
    Pruefstand p{nur<NativFOBokeh>()};
    EXPECT_TRUE(goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/bokeh", p.gpu.beschreibung()));
    p.nativ.option(n, "form", "Katzenauge");
    EXPECT_TRUE(
        goldbild::gleich(p.rendern(szene(64, 48), {n}, 0.0), "filmoptik/bokeh-katzenauge", p.gpu.beschreibung()));
}

// A finder that reports one face once it is let go, so a test knows which
// frame sees the result.
class EinGesicht : public FOGesichtsfinder {
public:
    std::vector<FOGesichtsrechteck> finden(const BGRABild&) const override {
        std::unique_lock<std::mutex> l(m_);
        frei_.wait(l, [&] { return los_; });
        return {{0.1f, 0.1f, 0.2f, 0.3f}};
    }
    void loslassen() {
        {
            std::lock_guard<std::mutex> l(m_);
            los_ = true;
        }
        frei_.notify_all();
    }

private:
    mutable std::mutex m_;
    mutable std::condition_variable frei_;
    bool los_ = false;
};

struct FinderZurueck {
    std::shared_ptr<EinGesicht> finder = std::make_shared<EinGesicht>();
    ~FinderZurueck() {
        finder->loslassen();
        NativFOFokusSuche::abwarten();
        FOGesichtsfinder::setzen(nullptr);
    }
};

TEST(Bokeh, GesichtsfokusZiehtDenScharfenKreisZumGesicht) {
    const std::string n = "Optik Bokeh";
    Zeit::Ersatz uhr(10.0);
    FinderZurueck zurueck;
    Pruefstand p{nur<NativFOBokeh>()};
    p.nativ.option(n, "fokus", "Gesicht");
    const BGRABild ein = szene(32, 24);

    // Without a vision layer nothing is found: the centre focus stays.
    for (int i = 0; i < 3; ++i) {
        p.rendern(ein, {n}, i / 30.0);
        NativFOFokusSuche::abwarten();
        uhr.weiter(0.5);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(effekt<NativFOBokeh>(p, n)->fokus()[i], NativFOBokeh::mitte[i], 1e-6);

    // A face appears: the next search finds it while the frame that started
    // it renders on, and later frames ease towards it.
    FOGesichtsfinder::setzen(zurueck.finder);
    p.rendern(ein, {n}, 0.1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(effekt<NativFOBokeh>(p, n)->fokus()[i], NativFOBokeh::mitte[i], 1e-6);
    zurueck.finder->loslassen();
    NativFOFokusSuche::abwarten();
    const NativFOBokeh::Fokus ziel{0.2f, 0.25f, 0.225f};
    NativFOBokeh::Fokus soll = NativFOBokeh::mitte;
    for (int i = 0; i < 4; ++i) {
        p.rendern(ein, {n}, 0.133 + i / 30.0);
        for (int k = 0; k < 3; ++k) soll[k] += 0.15f * (ziel[k] - soll[k]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(effekt<NativFOBokeh>(p, n)->fokus()[k], soll[k], 1e-5) << i;
    }
}

}  // namespace
