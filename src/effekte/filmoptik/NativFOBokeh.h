#pragma once
// "Optik Bokeh": a circular region stays sharp, the rest dissolves into
// bright round (hexagonal, cat's-eye) out-of-focus highlights. On "Gesicht"
// the sharp region follows the largest face found by a background search,
// easing there by 15 % per frame and back to the centre when it is lost.

#include <array>
#include <cstdint>
#include <vector>

#include "NativFOBasis.h"
#include "NativFOFokusSuche.h"
#include "NativFOTexturen.h"
#include "Puffer.h"

class NativFOBokeh : public NativFOBasis {
public:
    using Fokus = std::array<float, 3>;  // x, y (uv), sharp radius
    static constexpr Fokus mitte{0.5f, 0.42f, 0.24f};

    // `finder` null: the family's current face finder.
    explicit NativFOBokeh(std::shared_ptr<const FOGesichtsfinder> finder = nullptr) : suche_(std::move(finder)) {}

    std::string name() const override { return "Optik Bokeh"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void aktivieren() override;
    void rendern(EffektSchritt& s) override;

    const Fokus& fokus() const { return fokus_; }
    const NativFOFokusSuche& suche() const { return suche_; }

    // Where the focus wants to be: the face (centre, max(0.75 * height,
    // 0.08)) when one is known, else the centre value.
    static Fokus zielFokus(const std::optional<FOGesicht>& gesicht);
    // One frame of easing: the whole way on tick 0, else 15 %.
    static Fokus nachfuehren(const Fokus& fokus, const Fokus& ziel, int64_t tick);
    // The four depth-of-field records for target height `hoehe`.
    static std::vector<Vier> parameter(double hoehe, const Fokus& fokus, int form, int staerke);

private:
    NativFOTexturen tex_;  // "klein", "unscharf": quarter size
    Puffer musterKreis_;
    Puffer musterSechs_;
    NativFOFokusSuche suche_;
    Fokus fokus_ = mitte;
};
