#pragma once
// A test bench for a realistic tape stage outside any effect: a test effect
// that runs the given body with the stage kernels compiled, and the stage
// object itself (its textures go before the context does).

#include <functional>
#include <memory>
#include <utility>

#include "EffektSchritt.h"
#include "GpuTestHilfen.h"
#include "NativVHSEcht.h"

template <class Stufe>
struct VhsEchtStand {
    template <class... Argumente>
    explicit VhsEchtStand(Argumente&&... a) : stufe(std::forward<Argumente>(a)...) {
        static const Shadertext text = [] {
            Shadertext t = vhsKopfEintraege();
            t.insert(t.end(), vhsEchtEintraege().begin(), vhsEchtEintraege().end());
            return t;
        }();
        Effektliste l;
        l.push_back([this] {
            return std::make_unique<Testeffekt>("Echt", [this](EffektSchritt& s) { koerper(s); }, &text);
        });
        p = std::make_unique<Pruefstand>(l);
        koerper = [this](EffektSchritt& s) { stufe.rendern(s); };
    }
    BGRABild rendern(const BGRABild& b, double zeit = 0.0) { return p->rendern(b, {"Echt"}, zeit); }
    std::function<void(EffektSchritt&)> koerper;
    std::unique_ptr<Pruefstand> p;
    Stufe stufe;
    NativVHSEchtRing ring{3};
};
