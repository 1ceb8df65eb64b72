/*
 * Runs a frame in two halves: planen draws all decisions into a list of passes, then rendern
 * executes the list on two alternating textures. The history is updated first, because planen
 * picks earlier frames by count and index. Within planen the stability is renewed before the stage
 * builders read it, while blocks, offsets and dimension advance last and show from the next frame
 * on. Passes name their textures by symbol; quelleVon resolves them at the draw, when the chain's
 * current source is known.
 */
#include "NativGlitchDimension.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "GdZuege.h"
#include "Gpuprotokoll.h"
#include "Zeit.h"
#include "glitch_shader.h"

namespace {
using gd::gleich;
}  // namespace

NativGlitchDimension::NativGlitchDimension() : EinfacherEffekt("Glitch-Dimension", "Glitch") {
    wechselZeit = Zeit::jetzt();
    for (int i = 0; i < 15; ++i) bloecke.push_back(neuerBlock());
}

const Shadertext& NativGlitchDimension::shader() const {
    namespace g = shader::glitch;
    static const Shadertext text{
        &g::grDimBasis,      &g::grDimRauschen,    &g::grDimSprung,    &g::grDimZeitA,       &g::grDimZeitB,
        &g::grDim0,          &g::grDim1,           &g::grDim2BlurA,    &g::grDim2BlurB,      &g::grDim2,
        &g::grDim3Vereinigung, &g::grDim3MaskeA,  &g::grDim3,         &g::grDim3DunkelA,    &g::grDim3DunkelB,
        &g::grDim4Verzerrung, &g::grDim4Ebenen,   &g::grDim4Streifen, &g::grDimRiss,        &g::grDimAuraKreise,
        &g::grDimAuraA,      &g::grDimAuraB,      &g::grDimWirbel,    &g::grDimAberration,  &g::grDimEnde};
    return text;
}

// The order of these draws is part of the timeline: adding or moving one changes what a fixed
// generator yields afterwards.
NativGlitchDimension::Block NativGlitchDimension::neuerBlock() {
    Block b;
    b.x = rng.gleich();
    b.y = rng.gleich();
    b.breite = gleich(rng, 0.05, 0.30);
    b.hoehe = gleich(rng, 0.05, 0.30);
    b.korruption = gleich(rng, 0.3, 1.0);
    b.lebensdauer = rng.integers(5, 30);
    b.alter = 0;
    for (int64_t& v : b.versatz) v = rng.integers(-30, 31);
    b.richtung = rng.integers(0, 4);
    b.art = rng.integers(0, 5);
    return b;
}

// Adds a slow sine (0.3 to 0.9, about 628 frames per turn) and a wandering offset that loses 3
// percent per frame, so a kick of 0.4 is halved after about 23 frames. Only the sum is clamped,
// not the offset.
void NativGlitchDimension::stabilitaetAktualisieren() {
    if (rng.gleich() < 0.005) stabilitaetVersatz += gleich(rng, -0.4, 0.4);
    const double n = rng.normal(0.0, 0.03);
    stabilitaetVersatz = 0.97 * stabilitaetVersatz + n;
    stabilitaet = std::min(std::max(0.6 + 0.3 * std::sin(0.01 * static_cast<double>(zaehler)) + stabilitaetVersatz, 0.2),
                           1.0);
}

// Lower stability gives larger and more frequent offsets: at 0.2, f is 0.84, so m is 25 and p
// about 0.25.
void NativGlitchDimension::parameterAktualisieren(double jetzt) {
    const double f = 1.0 - 0.8 * stabilitaet;
    const int64_t m = static_cast<int64_t>(30.0 * f);
    const double p = 0.3 * f;
    for (int64_t& v : kanalVersatz) {
        if (m > 0 && rng.gleich() < p)
            v = rng.integers(-m, m);
        else
            v = static_cast<int64_t>(std::trunc(0.85 * static_cast<double>(v)));
    }
    for (Block& b : bloecke) {
        b.alter += 1;
        if (b.alter >= b.lebensdauer) {
            // The replacement keeps the old direction of drift, although neuerBlock still draws
            // one.
            const int64_t richtung = b.richtung;
            b = neuerBlock();
            b.richtung = richtung;
        }
        // At most 0.008 of the picture side per frame, at stability 0.2 and korruption 1.
        const double l = (1.0 - stabilitaet) * 0.01 * b.korruption;
        switch (b.richtung) {
            case 0: b.x = std::min(b.x + l, 1.1); break;
            case 1: b.x = std::max(b.x - l, -0.1); break;
            case 2: b.y = std::max(b.y - l, -0.1); break;
            default: b.y = std::min(b.y + l, 1.1); break;
        }
    }
    if (jetzt - wechselZeit > 5.0) {
        if (rng.gleich() < 0.02) {
            const int d = static_cast<int>(rng.integers(0, 5));
            if (d != dimension) {
                dimension = d;
                uebergang = 1.0;
            }
            // Also set when the draw hits the current dimension, so the five seconds start again
            // without a change.
            wechselZeit = jetzt;
        }
    }
}

bool NativGlitchDimension::texturenMachen(int w, int h) {
    const TexturBeschreibung b{Texturformat::bgra8, w, h};
    a_ = Textur::erzeugen(b);
    b_ = Textur::erzeugen(b);
    ueber_ = Textur::erzeugen(b);
    letzteAusgabe_ = Textur::erzeugen(b);
    maske_ = Textur::erzeugen(b);
    maske2_ = Textur::erzeugen(b);
    weich_ = Textur::erzeugen(b);
    // History textures go to the free list for reuse and those of another size are dropped, so the
    // history starts empty here.
    for (Textur& t : verlauf_) verlaufFrei_.push_back(std::move(t));
    verlauf_.clear();
    std::erase_if(verlaufFrei_, [&](const Textur& t) { return !t.passt(w, h); });
    hatLetzte = false;
    if (!a_ || !b_ || !ueber_ || !letzteAusgabe_ || !maske_ || !maske2_ || !weich_) {
        // rendern tests a_ and groesse_; clearing both makes it try again on the next frame.
        a_ = Textur();
        groesse_ = {0, 0};
        return false;
    }
    groesse_ = {w, h};
    return true;
}

const Textur* NativGlitchDimension::quelleVon(Quelle q, const Kette& k, const EffektSchritt& s) const {
    switch (q) {
        case Quelle::kette: return k.quelle;
        case Quelle::maske: return &maske_;
        case Quelle::maske2: return &maske2_;
        case Quelle::weich: return &weich_;
        case Quelle::ueber: return &ueber_;
        case Quelle::eingang: return &s.eingang;
        case Quelle::letzte: return &letzteAusgabe_;
        default: break;
    }
    // Undoes the offset that verlaufBild adds: 18 becomes history index 2.
    const int i = static_cast<int>(q) - static_cast<int>(Quelle::verlauf);
    // A history frame that is not there reads the chain's source instead.
    return i >= 0 && i < verlaufZahl() ? &verlauf_[static_cast<size_t>(i)] : k.quelle;
}

Vier NativGlitchDimension::endDaten() {
    Vier ende{};
    if (rng.gleich() < 0.05) {
        ende[0] = 1.0f;
        ende[1] = static_cast<float>(gleich(rng, 0.3, 0.7));
    }
    // Without a previous output the fade waits at its value. The record takes the value before it
    // is lowered, so a change starts with 1.0, then 0.9, 0.8 and so on.
    if (uebergang > 0.0 && hatLetzte) {
        ende[2] = 1.0f;
        ende[3] = static_cast<float>(uebergang);
        uebergang = std::max(uebergang - 0.1, 0.0);
    }
    return ende;
}

NativGlitchDimension::Plan NativGlitchDimension::planen(int W, int H, double jetzt) {
    using Q = Quelle;
    using Z = Ziel;
    Plan plan;
    auto& liste = plan.passes;
    stabilitaetAktualisieren();
    liste.push_back({"grDimBasis", Z::kette, {Q::kette}, basisDaten(W, H)});
    liste.push_back({"grDimRauschen", Z::kette, {Q::kette}, rauschDaten(W, H)});
    if (auto sprung = sprungDaten(W, H)) {
        std::vector<Q> t{Q::kette};
        // The portal frames follow the chain's source in the order of the portal records; free
        // places are filled with the chain's source so that four textures are bound.
        for (int i : sprung->second) t.push_back(verlaufBild(i));
        while (t.size() < 4) t.push_back(Q::kette);
        liste.push_back({"grDimSprung", Z::kette, t, sprung->first});
    }
    if (auto zeit = zeitDaten(W, H)) {
        // Writes the mask texture and not the chain, so the next pass still reads the same
        // picture, now together with the mask.
        liste.push_back({"grDimZeitA", Z::maske, {Q::kette}, zeit->first});
        liste.push_back({"grDimZeitB", Z::kette, {Q::kette, verlaufBild(zeit->second), Q::maske}, {}});
    }
    std::vector<Durchgang> dim;
    switch (dimension) {
        case 0: dim.push_back({"grDim0", Z::kette, {Q::kette}, dim0(W, H)}); break;
        case 1: dim.push_back({"grDim1", Z::kette, {Q::kette}, dim1(W, H)}); break;
        case 2: dim = dim2(W, H); break;
        case 3: dim = dim3(W, H); break;
        default: dim = dim4(W, H); break;
    }
    liste.insert(liste.end(), dim.begin(), dim.end());
    // The chance runs from 1 percent at stability 1 to 1.8 percent at 0.2. The draw comes before
    // the three-second test, so it is used up during the pause too.
    if (rng.gleich() < (2.0 - stabilitaet) * 0.01 && jetzt - letzterBruch > 3.0) {
        const std::vector<Durchgang> b = bruch(W, H);
        liste.insert(liste.end(), b.begin(), b.end());
        letzterBruch = jetzt;
        plan.bruch = true;
    }
    plan.ende = endDaten();
    liste.push_back({"grDimEnde", Z::ausgabe, {Q::kette, Q::eingang, Q::letzte}, {plan.ende}});
    // Must stay behind the builders and endDaten: a dimension chosen here gets its passes and its
    // fade from the next frame on.
    parameterAktualisieren(jetzt);
    return plan;
}

void NativGlitchDimension::rendern(EffektSchritt& s) {
    const int W = s.ziel.breite(), H = s.ziel.hoehe();
    if (!a_ || groesse_ != std::pair{W, H}) {
        if (!texturenMachen(W, H)) {
            Gpuprotokoll::schreibe("Glitch-Dimension: textures cannot be made; the picture passes unchanged");
            s.durchreichen();
            return;
        }
    }
    const double jetzt = Zeit::jetzt();
    // Counted before planning, since the sine of the stability reads it.
    zaehler += 1;

    // Fills up by one picture a frame, then replaces the oldest on every second frame, so eight
    // pictures reach back about sixteen frames. Index 0 is the oldest.
    if (verlauf_.size() < 8 || zaehler % 2 == 0) {
        Textur t;
        if (verlauf_.size() >= 8) {
            t = std::move(verlauf_.front());
            verlauf_.erase(verlauf_.begin());
        } else if (!verlaufFrei_.empty()) {
            t = std::move(verlaufFrei_.back());
            verlaufFrei_.pop_back();
        } else {
            t = Textur::erzeugen({Texturformat::bgra8, W, H});
        }
        // Without a texture the history simply does not grow this frame.
        if (t) {
            s.kopieren(s.eingang, t);
            verlauf_.push_back(std::move(t));
        }
    }

    const Plan plan = planen(W, H, jetzt);
    // The first pass reads the input and writes a_, the second reads a_ and writes b_, and so on;
    // the input itself is not a target.
    Kette k{&s.eingang, &a_, &a_, &b_};
    for (const Durchgang& d : plan.passes) {
        std::vector<const Textur*> t;
        for (Quelle q : d.texturen) t.push_back(quelleVon(q, k, s));
        // Null stands for the step's own target, which only the end pass uses.
        Textur* nach = nullptr;
        switch (d.ziel) {
            case Ziel::kette: nach = k.ziel; break;
            case Ziel::maske: nach = &maske_; break;
            case Ziel::maske2: nach = &maske2_; break;
            case Ziel::weich: nach = &weich_; break;
            case Ziel::ueber: nach = &ueber_; break;
            case Ziel::ausgabe: nach = nullptr; break;
        }
        zeichner_.zeichnen(s, d.name, nach, t, d.daten);
        // Passes into a mask or side texture leave the chain where it is.
        if (d.ziel == Ziel::kette) k.weiter();
    }
    // Kept for the end pass, which reads it as the old picture when the dimension changes.
    s.kopieren(s.ziel, letzteAusgabe_);
    hatLetzte = true;
}
