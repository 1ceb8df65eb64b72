#pragma once
// Helpers of the transformation tests: queues that run when the test says,
// fake person analyses on a private plate, a frame driver that hands an
// effect its steps with chosen frame numbers, and a small scene with a
// "person" (a bright figure on a textured room).

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Arbeiter.h"
#include "Befehlspuffer.h"
#include "EffektSchritt.h"
#include "GpuTestHilfen.h"
#include "NativVerwandlungen.h"
#include "VwDienste.h"
#include "VwFigur.h"
#include "VwPlatte.h"
#include "VwVerwandlung.h"
#include "Zeit.h"
#include "verwandlungen_shader.h"

namespace vwtest {

// Jobs wait until `alle` or `erste` runs them on the test's thread.
class HandArbeiter final : public Arbeiter {
public:
    void einreihen(std::function<void()> arbeit) override {
        std::lock_guard<std::mutex> l(m_);
        jobs_.push_back(std::move(arbeit));
    }
    size_t offen() {
        std::lock_guard<std::mutex> l(m_);
        return jobs_.size();
    }
    // Runs the oldest job; false when none waits.
    bool erste() {
        std::function<void()> j;
        {
            std::lock_guard<std::mutex> l(m_);
            if (jobs_.empty()) return false;
            j = std::move(jobs_.front());
            jobs_.pop_front();
        }
        j();
        return true;
    }
    void alle() {
        while (erste()) {
        }
    }
    void verwerfen() {
        std::lock_guard<std::mutex> l(m_);
        jobs_.clear();
    }

private:
    std::mutex m_;
    std::deque<std::function<void()>> jobs_;
};

// The fake outside world of one test: what the analysis and the live checks
// answer, and how often they were asked.
struct Welt {
    std::shared_ptr<HandArbeiter> analyse = std::make_shared<HandArbeiter>();
    std::shared_ptr<HandArbeiter> live = std::make_shared<HandArbeiter>();
    VwPlatte platte;
    std::function<VwVision::Ergebnis(int b, int h)> portrait = [](int, int) { return VwVision::Ergebnis::niemand(); };
    // None: no mask could be made.
    std::function<std::optional<std::vector<uint8_t>>(int b, int h)> maske = [](int b, int h) {
        return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(size_t(b) * h, 0));
    };
    int portraits = 0;
    int masken = 0;
    bool letztesMitNiemand = false;

    ~Welt() {
        // Jobs hold the effect only weakly; dropping them is enough.
        analyse->verwerfen();
        live->verwerfen();
    }

    std::shared_ptr<const VwDienste> dienste() {
        auto d = std::make_shared<VwDienste>();
        d->analyse = analyse;
        d->live = live;
        d->portrait = [this](const std::vector<uint8_t>&, int b, int h, bool mitNiemand) {
            ++portraits;
            letztesMitNiemand = mitNiemand;
            return portrait(b, h);
        };
        d->personMaske = [this](const std::vector<uint8_t>&, int b, int h) {
            ++masken;
            return maske(b, h);
        };
        d->platte = &platte;
        return d;
    }
};

// A mask of b x h bytes: 255 inside the rectangle.
inline std::vector<uint8_t> rechteckMaske(int b, int h, int x0, int y0, int x1, int y1) {
    std::vector<uint8_t> m(size_t(b) * h, 0);
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(b, x1); ++x) m[size_t(y) * b + x] = 255;
    return m;
}

// The mean channel difference of two pictures within [x0, x1) x [y0, y1).
inline double mittelAbweichungIm(const BGRABild& a, const BGRABild& b, int x0, int y0, int x1, int y1) {
    double s = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) s += std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c]));
    return s / (3.0 * std::max(n, 1));
}

// A room of soft stripes with a bright figure (head and body) in the middle.
inline BGRABild szenenBild(int w, int h) {
    BGRABild b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.pixel(x, y);
            if (inFigur(x, y, w, h)) {
                p[0] = 60; p[1] = 120; p[2] = 220;
            } else {
                p[0] = static_cast<uint8_t>(40 + (x * 3) % 50);
                p[1] = static_cast<uint8_t>(70 + (y * 5) % 40);
                p[2] = static_cast<uint8_t>(50 + ((x + y) * 2) % 30);
            }
            p[3] = 255;
        }
    return b;
}

// The scene picture as the RGB bytes that the analysis receives.
inline std::vector<uint8_t> szenenRGB(int w, int h) {
    const BGRABild bild = szenenBild(w, h);
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = bild.pixel(x, y);
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    return rgb;
}

// Drives one effect with hand-made steps on the real engine's kernels.
class Lauf {
public:
    explicit Lauf(const Effektliste& l) : p(l) {}

    // One frame with frame number `nr` (the step's u.bild); returns the target.
    BGRABild bild(NativerEffekt& e, const BGRABild& eingang, int32_t nr) {
        p.gpu.aktivieren();
        if (!ein.passt(eingang.breite, eingang.hoehe)) ein = p.gpu.zielTextur(eingang.breite, eingang.hoehe);
        if (!ziel.passt(eingang.breite, eingang.hoehe)) ziel = p.gpu.zielTextur(eingang.breite, eingang.hoehe, true);
        ein.hochladen(eingang);
        EffektUniforms u;
        u.groesse = {float(eingang.breite), float(eingang.hoehe)};
        u.bild = nr;
        Befehlspuffer cb;
        EffektSchritt s(cb, p.gpu, ein, ziel, u, p.nativ, nullptr);
        e.rendern(s);
        cb.abschliessen();
        return ziel.auslesen();
    }

    Pruefstand p;
    Textur ein, ziel;
};

// One transformation E alone on the engine in a fake world. With a half
// width above 0 the analysis finds a standing rectangle of that half width
// in the middle (from h / 8 to h - h / 10); else nobody.
template <class E>
struct Buehne {
    Welt welt;
    Lauf lauf{nurEffekte<E>()};
    E* e = nullptr;
    int32_t nr = 1;

    Buehne(const std::string& name, int halbeBreite) { besetzen(name, halbeBreite); }
    // With the given factories (for a type registered under several names).
    Buehne(const std::string& name, int halbeBreite, const Effektliste& l) : lauf(l) { besetzen(name, halbeBreite); }

    void besetzen(const std::string& name, int halbeBreite) {
        if (halbeBreite > 0)
            welt.portrait = [halbeBreite](int b, int h) {
                VwVision::Portrait p;
                p.maske = rechteckMaske(b, h, b / 2 - halbeBreite, h / 8, b / 2 + halbeBreite, h - h / 10);
                return VwVision::Ergebnis::person(std::move(p));
            };
        e = effektVon<E>(lauf.p, name);
        if (e) e->diensteSetzen(welt.dienste());
    }

    BGRABild bild(const BGRABild& ein) { return lauf.bild(*e, ein, nr++); }
    // The freeze, the analysis, and the first frame that plays (returned).
    BGRABild anspielen(const BGRABild& ein) {
        bild(ein);
        welt.analyse->alle();
        return bild(ein);
    }
};

}  // namespace vwtest
