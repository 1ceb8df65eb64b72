#pragma once
// Helpers for GPU and effect tests (llvmpipe through EGL surfaceless):
// small synthetic pictures, a test bench that runs named effects through the
// real engine, and a way to write test kernels inline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BGRABild.h"
#include "Befehlspuffer.h"
#include "EffektSchritt.h"
#include "GPU.h"
#include "NativeBildeffekte.h"
#include "NativerEffekt.h"

namespace testbild {

// Every pixel (b, g, r), opaque.
inline BGRABild flach(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    BGRABild bild(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bild.pixel(x, y);
            p[0] = b; p[1] = g; p[2] = r; p[3] = 255;
        }
    return bild;
}

// Distinct colours per pixel: b = x * 255 / (w-1), g = y * 255 / (h-1), r = (x * 37 + y * 91) mod 256.
inline BGRABild verlauf(int w, int h) {
    BGRABild bild(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bild.pixel(x, y);
            p[0] = static_cast<uint8_t>(w > 1 ? x * 255 / (w - 1) : 0);
            p[1] = static_cast<uint8_t>(h > 1 ? y * 255 / (h - 1) : 0);
            p[2] = static_cast<uint8_t>((x * 37 + y * 91) % 256);
            p[3] = 255;
        }
    return bild;
}

// Grey picture from a function of the position (values clamped to 0...255).
template <class F>
inline BGRABild grau(int w, int h, F f) {
    BGRABild bild(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = std::clamp(static_cast<int>(f(x, y)), 0, 255);
            uint8_t* p = bild.pixel(x, y);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
            p[3] = 255;
        }
    return bild;
}

// Deterministic noise 0...255 (a small LCG), for reference comparisons.
inline BGRABild rauschen(int w, int h, uint32_t saat) {
    BGRABild bild(w, h);
    uint32_t s = saat;
    for (auto& b : bild.daten) {
        s = s * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(s >> 24);
    }
    for (size_t i = 3; i < bild.daten.size(); i += 4) bild.daten[i] = 255;
    return bild;
}

// A diagonal colour gradient with a near-white disc (a highlight) centred at
// (scheibeX, 0.35) of the frame, a dark vertical bar and a saturated square:
// edges, highlights and colour at once; moving the disc makes motion.
inline BGRABild szene(int w, int h, double scheibeX = 0.3) {
    BGRABild b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.pixel(x, y);
            const double fx = (x + 0.5) / w, fy = (y + 0.5) / h;
            p[0] = static_cast<uint8_t>(40 + 150 * fy);
            p[1] = static_cast<uint8_t>(60 + 120 * (1 - fx));
            p[2] = static_cast<uint8_t>(30 + 180 * fx);
            if (std::hypot(fx - scheibeX, fy - 0.35) < 0.12) p[0] = p[1] = p[2] = 250;
            if (std::abs(fx - 0.62) < 0.04) p[0] = p[1] = p[2] = 20;
            if (fx > 0.72 && fx < 0.9 && fy > 0.6 && fy < 0.85) {
                p[0] = 30;
                p[1] = 200;
                p[2] = 40;
            }
            p[3] = 255;
        }
    return b;
}

// Largest per-channel difference in b, g, r.
inline int maxAbweichung(const BGRABild& a, const BGRABild& b) {
    if (a.breite != b.breite || a.hoehe != b.hoehe) return 1 << 20;
    int m = 0;
    for (size_t i = 0; i < a.daten.size(); ++i)
        if (i % 4 != 3) m = std::max(m, std::abs(int(a.daten[i]) - int(b.daten[i])));
    return m;
}

// The same within the rectangle [x0, x1) × [y0, y1).
inline int maxAbweichungIm(const BGRABild& a, const BGRABild& b, int x0, int y0, int x1, int y1) {
    int m = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c])));
    return m;
}

}  // namespace testbild

// The engine with only the given effects, its GPU and a target texture:
// what a test needs to render a chain, with nothing else compiled.
class Pruefstand {
public:
    explicit Pruefstand(const Effektliste& fabriken) : nativ(gpu, fabriken) {
        nativ.zufallsQuelle = [] { return Vier{0.25f, 0.5f, 0.75f, 1.0f}; };
    }
    ~Pruefstand() { gpu.aktivieren(); }

    // Renders `kette` over `bild`; the target takes the picture's size.
    // An empty picture means "nothing rendered".
    BGRABild rendern(const BGRABild& bild, const std::vector<std::string>& kette, double zeit, float mischung = 1.0f,
                     const std::vector<float>& anteile = {}, Vier ton = {}) {
        gpu.aktivieren();
        nativ.eingangsPufferSetzen(std::make_shared<BGRABild>(bild));
        if (!ziel.passt(bild.breite, bild.hoehe)) ziel = gpu.zielTextur(bild.breite, bild.hoehe, true);
        Befehlspuffer cb;
        if (!nativ.rendern(cb, ziel, kette, zeit, ton, mischung, anteile)) return BGRABild();
        cb.abschliessen();
        return ziel.auslesen();
    }

    GPU gpu;
    NativeBildeffekte nativ;
    Textur ziel;
};

// The factories of just the effect types T..., for a Pruefstand that
// compiles nothing else.
template <class... T>
Effektliste nurEffekte() {
    Effektliste l;
    (effektAnmelden<T>(l), ...);
    return l;
}

// The registered instance of type T under `name`, or null.
template <class T>
T* effektVon(Pruefstand& p, const std::string& name) {
    return dynamic_cast<T*>(p.nativ.effekt(name));
}

// An effect for engine tests: runs `rendern` as given and counts calls.
// Test types that must compile apart derive their own class from it (the
// engine compiles kernels once per C++ type).
class Testeffekt : public NativerEffekt {
public:
    using Koerper = std::function<void(EffektSchritt&)>;
    Testeffekt(std::string name, Koerper k, const Shadertext* text = nullptr, std::string kategorie = "Test")
        : name_(std::move(name)), kategorie_(std::move(kategorie)), koerper_(std::move(k)), text_(text) {}
    std::string name() const override { return name_; }
    std::string kategorie() const override { return kategorie_; }
    const Shadertext& shader() const override {
        static const Shadertext leer;
        return text_ ? *text_ : leer;
    }
    void rendern(EffektSchritt& s) override {
        ++gerendert;
        if (koerper_) koerper_(s);
        else s.durchreichen();
    }
    void aktivieren() override { ++aktiviert; }
    EffektOptionen optionen() const override { return {{"modus", {"a", "b"}}}; }
    void option(const std::string& k, const std::string& v) override { gesetzt.push_back(k + "=" + v); }
    bool nutztZellen() const override { return false; }

    int gerendert = 0;
    int aktiviert = 0;
    std::vector<std::string> gesetzt;

private:
    std::string name_;
    std::string kategorie_;
    Koerper koerper_;
    const Shadertext* text_;
};

// Names the files of inline test kernels in compiler messages; a kernel
// text starts with "#line 100001 1" (file 1, line 1).
inline constexpr std::string_view kTestdateien[] = {"gpu/shader/vorspann.glsl", "test/inline.glsl"};
