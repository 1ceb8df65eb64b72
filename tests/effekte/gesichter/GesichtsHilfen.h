#pragma once
// Helpers of the face-effect tests: a drawn face over a textured background
// (so the optical flow has something to follow), a source that reports that
// face's rectangle, jobs run at once, and a stand that renders one face
// effect frame by frame with the frame counter and the effect clock in the
// test's hands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Arbeiter.h"
#include "GesichtsQuelle.h"
#include "GesichtsSchleife.h"
#include "GpuTestHilfen.h"

namespace gesichtstest {

// Skin, eyes, nose shade and mouth drawn into the face rectangle (x, y, b, h)
// on a noisy background; the face layout's ellipse (centre at half width and
// height, half axes 0.53 b and 0.61 h) is the skin. `mund` moves the mouth
// bar down by that many pixels; `haut` scales the skin's brightness.
inline BGRABild gesicht(int w, int h, Gesichtsrechteck r, float mund = 0.0f, float haut = 1.0f, uint32_t saat = 7) {
    BGRABild bild(w, h);
    uint32_t s = saat;
    const float cx = r.x + 0.5f * r.b, cy = r.y + 0.5f * r.h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            const int rausch = static_cast<int>(s >> 27);  // 0...31
            uint8_t* p = bild.pixel(x, y);
            int b = 40 + (x * 3 + y * 2) % 60 + rausch, g = 70 + (x * 5) % 50 + rausch, rr = 60 + (y * 4) % 70 + rausch;
            const float ex = (x + 0.5f - cx) / (0.53f * r.b), ey = (y + 0.5f - cy) / (0.61f * r.h);
            if (ex * ex + ey * ey <= 1.0f) {
                const float fein = static_cast<float>(rausch % 8);
                b = static_cast<int>((120.0f + fein) * haut);
                g = static_cast<int>((150.0f + fein) * haut);
                rr = static_cast<int>((205.0f + fein) * haut);
                const float fx = (x + 0.5f - r.x) / r.b, fy = (y + 0.5f - r.y) / r.h;
                for (float ax : {0.32f, 0.68f}) {
                    const float dx = (fx - ax) / 0.07f, dy = (fy - 0.38f) / 0.05f;
                    if (dx * dx + dy * dy <= 1.0f) b = g = rr = 30;
                }
                if (std::abs(fx - 0.5f) < 0.04f && fy > 0.45f && fy < 0.62f) {
                    b -= 30;
                    g -= 30;
                    rr -= 30;
                }
                const float my = (y + 0.5f - mund - r.y) / r.h;
                if (std::abs(fx - 0.5f) < 0.17f && std::abs(my - 0.8f) < 0.035f) {
                    b = 40;
                    g = 30;
                    rr = 110;
                }
            }
            p[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(rr, 0, 255));
            p[3] = 255;
        }
    return bild;
}

inline FesteGesichtsQuelle::Gesicht fund(Gesichtsrechteck r) { return {GesichtsFund{r, std::nullopt}, {}}; }

// One face effect of type T on the real engine, rendered by hand.
template <class T>
class Gesichtsstand {
public:
    explicit Gesichtsstand(std::vector<FesteGesichtsQuelle::Gesicht> gesichter = {})
        : quelle(std::make_shared<FesteGesichtsQuelle>(std::move(gesichter))), p(fabriken()) {
        effekt = dynamic_cast<T*>(p.nativ.effekt(p.nativ.namen().front()));
        effekt->uhr = [this] { return jetzt; };
    }
    ~Gesichtsstand() { p.gpu.aktivieren(); }

    // Renders frame number `nummer` (default: the next) at clock time `zeit`;
    // `mitPuffer` hands the step the input picture on the CPU.
    BGRABild rendern(const BGRABild& bild, double zeit, std::optional<int32_t> nummer = std::nullopt,
                     bool mitPuffer = true) {
        p.gpu.aktivieren();
        jetzt = zeit;
        bildNummer = nummer.value_or(static_cast<int32_t>(static_cast<uint32_t>(bildNummer) + 1u));
        if (!eingang.passt(bild.breite, bild.hoehe)) eingang = p.gpu.zielTextur(bild.breite, bild.hoehe);
        if (!ziel.passt(bild.breite, bild.hoehe)) ziel = p.gpu.zielTextur(bild.breite, bild.hoehe, true);
        eingang.hochladen(bild);
        EffektUniforms u;
        u.groesse = {static_cast<float>(bild.breite), static_cast<float>(bild.hoehe)};
        u.zeit = static_cast<float>(zeit);
        u.bild = bildNummer;
        Befehlspuffer cb;
        EffektSchritt s(cb, p.gpu, eingang, ziel, u, p.nativ, mitPuffer ? &bild : nullptr);
        effekt->rendern(s);
        cb.abschliessen();
        return ziel.auslesen();
    }

    // Runs `f` with a step of the stand (after a first render), then waits for the GPU.
    template <class F>
    void mitSchritt(F f) {
        p.gpu.aktivieren();
        EffektUniforms u;
        u.groesse = {static_cast<float>(ziel.breite()), static_cast<float>(ziel.hoehe())};
        Befehlspuffer cb;
        EffektSchritt s(cb, p.gpu, eingang, ziel, u, p.nativ, nullptr);
        f(s);
        cb.abschliessen();
    }

    // Frames every 1/30 s from `von` up to (not including) `bis`.
    BGRABild laufen(const BGRABild& bild, double von, double bis) {
        BGRABild letztes;
        for (int i = 0; von + i / 30.0 < bis - 1e-9; ++i) letztes = rendern(bild, von + i / 30.0);
        return letztes;
    }

    std::shared_ptr<FesteGesichtsQuelle> quelle;
    SofortArbeiter arbeiter;
    Pruefstand p;
    T* effekt = nullptr;
    double jetzt = 0.0;
    int32_t bildNummer = 0;
    Textur eingang;
    Textur ziel;

private:
    Effektliste fabriken() {
        Effektliste l;
        l.push_back([this] { return std::make_unique<T>(quelle, arbeiter); });
        return l;
    }
};

// Pixels whose colour differs by more than `toleranz` in some channel.
inline int verschieden(const BGRABild& a, const BGRABild& b, int toleranz = 0) {
    int n = 0;
    for (int y = 0; y < a.hoehe; ++y)
        for (int x = 0; x < a.breite; ++x)
            for (int k = 0; k < 3; ++k)
                if (std::abs(a.pixel(x, y)[k] - b.pixel(x, y)[k]) > toleranz) {
                    ++n;
                    break;
                }
    return n;
}

}  // namespace gesichtstest
