#pragma once
// What every member of the family "Kunst & Malerei" shares: its name, the
// two options (each member reads the position of the chosen value in each
// list, 0 at start and for a value in no list), its own analysis object
// with the member's divisor, the picture scale, and the one full-size
// output pass. Members read neither sound nor time: their strokes, grain
// and cells are fixed in place and only follow the picture.
//
// Threads: like every effect, used only on the thread that renders.

#include <array>
#include <string>
#include <vector>

#include "EffektSchritt.h"
#include "KmAnalyse.h"
#include "NativerEffekt.h"

namespace NativKunstMalerei {
// The family's ten effects, in menu order.
void effekte(Effektliste& liste);
// The analysis kernels behind a member's own entries: the member's kernel
// text, which holds its own copy of the analysis it uses.
Shadertext mitAnalyse(std::initializer_list<const Shadereinstieg*> eigene, bool tensor);
}  // namespace NativKunstMalerei

class KmEffekt : public NativerEffekt {
public:
    static constexpr const char* kKategorie = "Kunst & Malerei";

    struct Option {
        std::string schluessel;
        std::vector<std::string> werte;
    };

    KmEffekt(std::string name, Option erste, Option zweite, int teiler);

    std::string name() const override { return name_; }
    std::string kategorie() const override { return kKategorie; }
    EffektOptionen optionen() const override;
    void option(const std::string& schluessel, const std::string& wert) override;
    void aktivieren() override { analyse_.verlaufNeu(); }
    bool nutztZellen() const override { return false; }
    void rendern(EffektSchritt& s) override;

    // The position of the chosen value of option `schluessel` (0 for a key
    // the member does not have).
    int stufe(const std::string& schluessel) const;
    KmAnalyse& analyse() { return analyse_; }
    const KmAnalyse& analyse() const { return analyse_; }

    // The picture scale of a target of `hoehe` lines: the strokes are drawn
    // for 1080 lines; never below 0.25.
    static float massstab(int hoehe);
    // The blur scale: the picture scale, never below 0.5.
    static float massstab5(float s) { return s < 0.5f ? 0.5f : s; }

protected:
    // One frame; false when a texture could not be made.
    virtual bool bild(EffektSchritt& s) = 0;
    // The member's output pass into the target.
    void ausgabe(EffektSchritt& s, const char* kernel, std::vector<const Textur*> texturen, Vier extra);

    // Row `stufe` of a per-option table (the first row outside it).
    template <class T, size_t N>
    static const T& zeile(const std::array<T, N>& tabelle, int stufe) {
        return tabelle[stufe >= 0 && static_cast<size_t>(stufe) < N ? static_cast<size_t>(stufe) : 0];
    }

private:
    std::string name_;
    std::array<Option, 2> optionen_;
    std::array<int, 2> stufen_{0, 0};
    KmAnalyse analyse_;
    bool gemeldet_ = false;
};
