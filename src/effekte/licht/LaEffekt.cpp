#include "LaEffekt.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <charconv>

#include "Gpuprotokoll.h"
#include "NativeBildeffekte.h"
#include "Programm.h"

namespace NativLichtAtmosphaere {
const std::vector<std::string>& saaten() {
    static const std::vector<std::string> werte = [] {
        std::vector<std::string> v;
        for (int i = 1; i <= 8; ++i) v.push_back(std::to_string(i));
        return v;
    }();
    return werte;
}
}  // namespace NativLichtAtmosphaere

EffektOptionen LaEffekt::optionen() const {
    EffektOptionen o = eigeneOptionen();
    o["saat"] = NativLichtAtmosphaere::saaten();
    return o;
}

float LaEffekt::saatLesen(const std::string& text) {
    // A sign and digits, nothing else; a number too long for 64 bits still
    // counts by its sign.
    size_t i = 0;
    bool negativ = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativ = text[i++] == '-';
    if (i == text.size()) return 1.0f;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return 1.0f;
    int64_t wert = 0;
    const auto [ende, fehler] = std::from_chars(text.data() + i, text.data() + text.size(), wert);
    (void)ende;
    if (fehler == std::errc::result_out_of_range) return negativ ? 0.0f : 1000000.0f;
    if (negativ) wert = -wert;
    if (wert <= 0) return 0.0f;
    return static_cast<float>(std::min<int64_t>(wert, 1000000));
}

void LaEffekt::option(const std::string& schluessel, const std::string& wert) {
    if (schluessel == "saat")
        saat_ = saatLesen(wert);
    else
        wahl_[schluessel] = wert;
}

int LaEffekt::stufe(const std::string& schluessel) const {
    const auto gewaehlt = wahl_.find(schluessel);
    if (gewaehlt == wahl_.end()) return 0;
    const EffektOptionen eigene = eigeneOptionen();
    const auto liste = eigene.find(schluessel);
    if (liste == eigene.end()) return 0;
    const auto it = std::find(liste->second.begin(), liste->second.end(), gewaehlt->second);
    return it == liste->second.end() ? 0 : static_cast<int>(it - liste->second.begin());
}

float LaEffekt::staerke() const {
    return NativLichtAtmosphaere::staerkeFaktoren[static_cast<size_t>(std::min(stufe("stärke"), 2))];
}

void LaEffekt::rendern(EffektSchritt& s) {
    durchgereicht_ = false;
    bild(s);
    // A frame that only showed its input measured nothing: the next one
    // still starts the measurement afresh.
    if (!durchgereicht_) erstes_ = false;
}

void LaEffekt::aktivieren() {
    erstes_ = true;
    zuruecksetzen();
}

Textur& LaEffekt::laTextur(Textur& slot, int breite, int hoehe, Texturformat format) {
    if (!slot.passt(breite, hoehe) || slot.format() != format) slot = Textur::erzeugen({format, breite, hoehe});
    return slot;
}

const Puffer* LaEffekt::messen(EffektSchritt& s, int teiler, float glaettung, float schwelle, const Textur* quelle,
                               int schritt) {
    if (!messPuffer_) messPuffer_ = Puffer::erzeugen(kMessBytes);
    if (!messPuffer_) return nullptr;
    if (!quelle) {
        const int t = std::max(teiler, 1);
        quelle = &laTextur(k8_, teil(s.ziel.breite(), t), teil(s.ziel.hoehe(), t), Texturformat::rgba16f);
        if (!*quelle) return nullptr;
        laRechnen(s, "laVerkleinern", {&s.eingang, quelle});
    }
    laEinzelgruppe(s, "laMessen", {quelle},
                   {Vier{glaettung, erstes_ ? 1.0f : 0.0f, schwelle, static_cast<float>(std::max(schritt, 1))}},
                   {&messPuffer_});
    return &messPuffer_;
}

bool LaEffekt::weicheKopie(EffektSchritt& s, Textur& k4, Textur& ga, Textur& gb, float schritt) {
    const int b = teil(s.ziel.breite(), 4);
    const int h = teil(s.ziel.hoehe(), 4);
    const bool da = laTextur(k4, b, h, Texturformat::rgba16f) && laTextur(ga, b, h, Texturformat::rgba16f) &&
                    laTextur(gb, b, h, Texturformat::rgba16f);
    if (!da) return false;
    laRechnen(s, "laVerkleinern", {&s.eingang, &k4});
    laRechnen(s, "laGauss9", {&k4, &ga}, {Vier{schritt, 0, 0, 0}});
    laRechnen(s, "laGauss9", {&ga, &gb}, {Vier{0, schritt, 0, 0}});
    return true;
}

bool LaEffekt::werteBinden(const std::vector<Vier>& werte, const std::vector<const Puffer*>& puffer) {
    // Small records, written anew for every pass: the buffer's old storage is
    // orphaned, so passes already encoded keep theirs.
    static constexpr size_t kPlaetze = 4;
    if (!werte_) werte_ = Puffer::erzeugen(kPlaetze * sizeof(Vier));
    if (!werte_) return false;
    std::array<Vier, kPlaetze> daten{};
    std::copy_n(werte.begin(), std::min(werte.size(), kPlaetze), daten.begin());
    werte_.neuBeschreiben(daten.data(), sizeof(daten));
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, werte_.id());
    for (size_t i = 0; i < puffer.size(); ++i)
        if (puffer[i]) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i + 2), puffer[i]->id());
    return true;
}

void LaEffekt::laRechnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                         const std::vector<Vier>& werte, const std::vector<const Puffer*>& puffer) {
    if (texturen.empty() || !texturen.back()) return;
    const Programm* p = s.bibliothek.computePipeline(name);
    if (!p || !werteBinden(werte, puffer)) return;
    for (size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i]) s.gpu.texturBinden(static_cast<int>(i), *texturen[i], true);
    s.uniformsBinden(std::nullopt);
    EffektSchritt::verteilen(*p, texturen.back()->breite(), texturen.back()->hoehe());
    s.gpu.texturenLoesen(static_cast<int>(texturen.size()));
}

void LaEffekt::laEinzelgruppe(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                              const std::vector<Vier>& werte, const std::vector<const Puffer*>& puffer) {
    if (texturen.empty()) return;
    const Programm* p = s.bibliothek.computePipeline(name);
    if (!p || !werteBinden(werte, puffer)) return;
    for (size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i]) s.gpu.texturBinden(static_cast<int>(i), *texturen[i], true);
    s.uniformsBinden(std::nullopt);
    EffektSchritt::verteilen(*p, 256, 1);
    s.gpu.texturenLoesen(static_cast<int>(texturen.size()));
}

void LaEffekt::laZeichnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                          const std::vector<Vier>& werte, const std::vector<const Puffer*>& puffer) {
    const Programm* p = s.bibliothek.pipeline(name);
    if (!p || !s.gpu.zielBinden(s.ziel) || !werteBinden(werte, puffer)) return;
    glUseProgram(p->id());
    for (size_t i = 0; i < texturen.size(); ++i)
        if (texturen[i]) s.gpu.texturBinden(static_cast<int>(i), *texturen[i], false);
    s.uniformsBinden(std::nullopt);
    s.gpu.streifenZeichnen();
    s.gpu.texturenLoesen(static_cast<int>(texturen.size()));
}

bool LaEffekt::ausgefallen(EffektSchritt& s, std::initializer_list<bool> vorhanden) {
    if (std::all_of(vorhanden.begin(), vorhanden.end(), [](bool b) { return b; })) return false;
    if (!gemeldet_) {
        Gpuprotokoll::schreibe(name_ + ": a texture or buffer cannot be made; showing the input unchanged");
        gemeldet_ = true;
    }
    s.durchreichen();
    durchgereicht_ = true;
    return true;
}
