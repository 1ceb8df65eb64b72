/*
 * Turns option texts into list positions, joins the shared analysis kernels with a member's own,
 * and frames each render so that a failed texture still yields a picture. rendern calls the
 * member's bild, which reads its positions through stufe, lets analyse_ build textures and ends in
 * ausgabe. If bild returns false, the input is passed through instead.
 */
#include "KmEffekt.h"

#include <algorithm>

#include "Gpuprotokoll.h"
#include "malerei_shader.h"

Shadertext NativKunstMalerei::mitAnalyse(std::initializer_list<const Shadereinstieg*> eigene, bool tensor) {
    Shadertext t{&shader::malerei::kmVerkleinern, &shader::malerei::kmGauss, &shader::malerei::kmBilateral,
                 &shader::malerei::kmRauschFuellen};
    if (tensor) {
        t.push_back(&shader::malerei::kmVerkleinernTensor);
        t.push_back(&shader::malerei::kmTensorVerlauf);
    }
    t.insert(t.end(), eigene.begin(), eigene.end());
    return t;
}

KmEffekt::KmEffekt(std::string name, Option erste, Option zweite, int teiler)
    : name_(std::move(name)), optionen_{std::move(erste), std::move(zweite)}, analyse_(teiler) {}

EffektOptionen KmEffekt::optionen() const {
    return {{optionen_[0].schluessel, optionen_[0].werte}, {optionen_[1].schluessel, optionen_[1].werte}};
}

void KmEffekt::option(const std::string& schluessel, const std::string& wert) {
    for (size_t k = 0; k < optionen_.size(); ++k) {
        if (optionen_[k].schluessel != schluessel) continue;
        const auto& werte = optionen_[k].werte;
        const auto it = std::find(werte.begin(), werte.end(), wert);
        // A text missing from the list resets the option to position 0 instead of keeping the
        // earlier choice.
        stufen_[k] = it == werte.end() ? 0 : static_cast<int>(it - werte.begin());
    }
}

int KmEffekt::stufe(const std::string& schluessel) const {
    for (size_t k = 0; k < optionen_.size(); ++k)
        if (optionen_[k].schluessel == schluessel) return stufen_[k];
    return 0;
}

// 2160 lines give 2; 180 lines would give 0.17 and are held at 0.25.
float KmEffekt::massstab(int hoehe) { return std::max(0.25f, static_cast<float>(hoehe) / 1080.0f); }

void KmEffekt::rendern(EffektSchritt& s) {
    if (bild(s)) return;
    // The flag is never cleared, so lasting trouble logs one line per effect object, not one per
    // frame.
    if (!gemeldet_) {
        Gpuprotokoll::schreibe(name_ + ": a texture or buffer cannot be made; showing the input unchanged");
        gemeldet_ = true;
    }
    s.durchreichen();
}

void KmEffekt::ausgabe(EffektSchritt& s, const char* kernel, std::vector<const Textur*> texturen, Vier extra) {
    analyse_.zeichnen(s, kernel, nullptr, texturen, extra);
}
