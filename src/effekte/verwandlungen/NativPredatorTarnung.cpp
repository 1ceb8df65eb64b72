#include "NativPredatorTarnung.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <vector>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "NativVerwandlungen.h"
#include "VwVerwandlung.h"
#include "Zeit.h"
#include "verwandlungen_shader.h"

// What the job shares with the effect, always under `sperre`.
struct NativPredatorTarnung::Postfach {
    Sperre sperre;
    int64_t generation = 0;
    // Absent: nothing delivered; present and empty: no person; else the data.
    std::optional<std::shared_ptr<const Daten>> post;
};

namespace {

// Sparks near the front fall off over this share of the height.
constexpr double kFrontBreite = 0.02;
// A person must cover this share of the working picture.
constexpr float kPersonAnteil = 0.01f;

Textur nativPredatorTarnungFeldPlatz(int b, int h) { return VwGPU::platz(Texturformat::rgba32f, b, h); }
// The grey and height planes carry one value a pixel.
Textur ebenePlatz(int b, int h) { return VwGPU::platz(Texturformat::r32f, b, h); }

// A field into `t` as `VwGPU::feldTextur` makes it, reusing the texture when
// it fits: the data arrive every few frames, the sparks every frame.
void feldHochladen(Textur& t, const VwFeld& f) {
    const bool einKanal = f.k == 1;
    const bool voll = f.b >= 1 && f.h >= 1 && f.k >= 1 && f.d.size() == f.pixel() * static_cast<std::size_t>(f.k);
    if (voll && t.passt(f.b, f.h) && t.format() == (einKanal ? Texturformat::r32f : Texturformat::rgba32f) &&
        (einKanal ? t.rohHochladen(f.d.data()) : t.rohHochladen(f.rgba().data())))
        return;
    t = VwGPU::feldTextur(f);
}

std::uint64_t wanduhrMillis() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(ms.count());
}

}  // namespace

NativPredatorTarnung::NativPredatorTarnung() : NativPredatorTarnung(wanduhrMillis()) {}

NativPredatorTarnung::NativPredatorTarnung(std::uint64_t saat)
    : post_(std::make_shared<Postfach>()), zufall_(VwZufall::ausSaat(saat)) {}

// Jobs hold the mailbox only weakly: dropping it is enough.
NativPredatorTarnung::~NativPredatorTarnung() = default;

const Shadertext& NativPredatorTarnung::shader() const {
    namespace k = shader::verwandlungen;
    static const Shadertext t{&k::vwp_gauss, &k::vwp_flaeche, &k::vwp_ausgabe, &k::vwp_live,
                              &k::vwp_szene, &k::vwp_grau,    &k::vwp_hoehe,   &k::vwp_tarnung};
    return t;
}

const VwDienste& NativPredatorTarnung::dienste() {
    if (!dienste_) dienste_ = VwDienste::standard();
    return *dienste_;
}

int64_t NativPredatorTarnung::generationJetzt() {
    return post_->sperre.mit([&] { return post_->generation; });
}

void NativPredatorTarnung::einmalMelden(const std::string& text) {
    if (gemeldet_) return;
    gemeldet_ = true;
    Gpuprotokoll::schreibe(name() + ": " + text);
}

void NativPredatorTarnung::live(EffektSchritt& s) {
    s.zeichnen("vwp_live", nullptr, std::vector<const Textur*>{&s.eingang, &s.eingang}, Vier{0.0f, 0.0f, 0.0f, 0.0f});
}

void NativPredatorTarnung::neuStart(int w, int h) {
    groesse_ = {w, h};
    intern_ = VwVerwandlung::arbeitsGroesse(w, h);
    post_->sperre.mit([&] {
        ++post_->generation;
        post_->post.reset();
    });
    laeuft_ = false;
    daten_.reset();
    eingeschaltet_.reset();
    const auto [iw, ih] = intern_;
    klein_ = std::make_shared<Textur>(VwGPU::platz(Texturformat::bgra8, iw, ih));
    grau_ = ebenePlatz(iw, ih);
    grauBlur_ = ebenePlatz(iw, ih);
    zw_ = ebenePlatz(iw, ih);
    hoehe_ = ebenePlatz(iw, ih);
    hoeheBlur_ = ebenePlatz(iw, ih);
    ergebnis_ = nativPredatorTarnungFeldPlatz(iw, ih);
    // The glitch noise and the sparks are there from the start, at their
    // sizes: llvmpipe builds a kernel anew for every set of texture formats
    // and sizes bound to it, which the first glitch would otherwise pay for
    // in its frame. Read only when a glitch or sparks fill them.
    if (!rauschTex_.passt(iw / 24, ih / 24)) feldHochladen(rauschTex_, VwFeld(iw / 24, ih / 24, 1));
    if (!funken_.passt(iw, ih)) feldHochladen(funken_, VwFeld(iw, ih, 1));
}

void NativPredatorTarnung::rendern(EffektSchritt& s) {
    const int w = s.ziel.breite();
    const int h = s.ziel.hoehe();
    // 1-2: the engine's counter wraps; so does the expected next value.
    const auto erwartet = static_cast<int32_t>(static_cast<uint32_t>(letztesBild_) + 1u);
    if (s.u.bild != erwartet || groesse_ != std::pair{w, h}) neuStart(w, h);
    letztesBild_ = s.u.bild;
    const auto [iw, ih] = intern_;

    // 3.
    if (std::min(iw, ih) < kKurzMin) {
        live(s);
        return;
    }
    if (!klein_ || !*klein_ || !grau_ || !grauBlur_ || !zw_ || !hoehe_ || !hoeheBlur_ || !ergebnis_) {
        // The input, never stale content; the textures are tried again at the next restart.
        einmalMelden("Arbeitstextur fehlt, das Bild bleibt unverändert");
        live(s);
        return;
    }
    // 4.
    VwGPU::vwFlaeche(s, "vwp", s.eingang, *klein_);

    // 5-6: take a delivery, and start the next analysis at once.
    if (laeuft_) {
        std::optional<std::shared_ptr<const Daten>> lieferung =
            post_->sperre.mit([&] { return std::exchange(post_->post, std::nullopt); });
        if (lieferung) {
            laeuft_ = false;
            daten_ = *lieferung;
            if (daten_) {
                feldHochladen(t1_, daten_->t1);
                feldHochladen(t2_, daten_->hg);
            }
        }
    }
    if (!laeuft_) analyseStarten(s);

    // 7.
    const std::size_t pixel = static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih);
    if (!daten_ || !t1_ || !t2_ || daten_->person.size() != pixel) {
        eingeschaltet_.reset();
        live(s);
        return;
    }

    // 8: the engage and the glitches.
    const double jetzt = Zeit::jetzt();
    if (!eingeschaltet_) {
        eingeschaltet_ = jetzt;
        naechsterAussetzer_ = jetzt + kEngage + (5.0 + 4.0 * static_cast<double>(zufall_.gleich(0.0f, 1.0f)));
    }
    const double seit = jetzt - *eingeschaltet_;
    const double front = 1.15 * ih * (seit / kEngage) - 0.1 * ih;
    if (jetzt >= naechsterAussetzer_) {
        aussetzerBis_ = jetzt + kAussetzer;
        naechsterAussetzer_ = jetzt + (6.0 + 4.0 * static_cast<double>(zufall_.gleich(0.0f, 1.0f)));
    }
    const bool glitch = aussetzerBis_ > jetzt;
    const bool engaging = seit < kEngage;

    // 9: block noise and random sparks of a glitch.
    std::optional<VwFeld> funken;
    if (glitch) {
        VwFeld rauschen(iw / 24, ih / 24, 1);
        for (float& v : rauschen.d) v = zufall_.gleich(0.0f, 1.0f);
        feldHochladen(rauschTex_, rauschen);
        funken = boegen(*daten_, iw, ih, 10, std::nullopt);
    }
    // 10: sparks along the front, only on the person.
    if (engaging) {
        const VwFeld nah = boegen(*daten_, iw, ih, 14, front);
        if (!funken) funken = VwFeld(iw, ih, 1);
        const double breite = kFrontBreite * ih;
        for (int y = 0; y < ih; ++y) {
            const double q = (y - front) / breite;
            const auto g = static_cast<float>(std::exp(-q * q));
            for (int x = 0; x < iw; ++x) {
                const std::size_t j = static_cast<std::size_t>(y) * iw + x;
                float& v = funken->d[j];
                v = std::max(v, static_cast<float>(daten_->person[j]) * g * nah.d[j]);
            }
        }
    }
    // 11.
    bool funkenDa = false;
    if (funken) {
        feldHochladen(funken_, *funken);
        funkenDa = static_cast<bool>(funken_);
    }

    // 12.
    param_.groesse[0] = static_cast<float>(iw);
    param_.groesse[1] = static_cast<float>(ih);
    param_.jetzt = static_cast<float>(std::fmod(jetzt, kPeriode));
    param_.seit = static_cast<float>(seit);
    param_.engage = static_cast<float>(kEngage);
    param_.front = static_cast<float>(front);
    param_.glitch = glitch ? 1 : 0;
    param_.funken = funkenDa ? 1 : 0;
    Puffer& puffer = ring_.naechster(sizeof(Param));
    if (!puffer || !puffer.neuBeschreiben(&param_, sizeof(Param))) {
        einmalMelden("Parameterpuffer fehlt, das Bild bleibt unverändert");
        live(s);
        return;
    }

    // 13: grey, its blur, the relief with the picture's fine detail, its blur, the camouflage.
    VwGPU::rechnen(s, "vwp_grau", {klein_.get(), &grau_}, {&puffer}, iw, ih);
    VwGPU::vwGauss(s, "vwp", grau_, zw_, grauBlur_, 6.0f);
    VwGPU::rechnen(s, "vwp_hoehe", {&t1_, &grau_, &grauBlur_, &hoehe_}, {&puffer}, iw, ih);
    VwGPU::vwGauss(s, "vwp", hoehe_, zw_, hoeheBlur_, 1.2f);
    const Textur* rausch = rauschTex_ ? &rauschTex_ : &t1_;
    const Textur* spruehen = funken_ ? &funken_ : &t1_;
    if (!VwGPU::rechnen(s, "vwp_tarnung", {klein_.get(), &t1_, &t2_, &hoeheBlur_, rausch, spruehen, &ergebnis_},
                        {&puffer}, iw, ih)) {
        // Without the camouflage pass the result would be stale: the input instead.
        live(s);
        return;
    }
    // 14.
    s.zeichnen("vwp_ausgabe", nullptr, std::vector<const Textur*>{&ergebnis_, &ergebnis_}, Vier{0.0f, 0.0f, 0.0f, 0.0f});
}

void NativPredatorTarnung::analyseStarten(EffektSchritt& s) {
    laeuft_ = true;
    const int64_t g = post_->sperre.mit([&] { return post_->generation; });
    auto platz = NativVerwandlungen::arbeit().eintreten();
    const VwDienste& d = dienste();
    std::weak_ptr<Postfach> schwach = post_;
    const auto [b, h] = intern_;
    auto tex = klein_;
    s.cb.beiAbschluss([tex, platz, schwach, g, b, h, arbeiter = d.live, maske = d.personMaske, platte = d.platte] {
        auto rgb = std::make_shared<const std::vector<std::uint8_t>>(VwGPU::rgbLesen(*tex));
        arbeiter->einreihen([platz, schwach, g, b, h, rgb, maske, platte] {
            if (!schwach.lock()) return;  // the effect is gone
            std::shared_ptr<const Daten> daten;
            try {
                const auto m = maske ? maske(*rgb, b, h) : std::nullopt;
                if (m && m->size() == static_cast<std::size_t>(b) * static_cast<std::size_t>(h)) {
                    if (platte) platte->lernen(*rgb, b, h, *m, std::nullopt);
                    const auto anzahl = std::count_if(m->begin(), m->end(), [](std::uint8_t x) { return x >= 128; });
                    const auto grenze = static_cast<long long>(
                        std::trunc(kPersonAnteil * static_cast<float>(b) * static_cast<float>(h)));
                    if (anzahl >= grenze)
                        daten = std::make_shared<const Daten>(
                            vorbereiten(*rgb, b, h, *m, platte ? platte->stand() : std::nullopt));
                }
            } catch (const std::exception& f) {
                // Counts as nobody; the next job tries again.
                Gpuprotokoll::schreibe(std::string("Tarnfeld: Analyse fehlgeschlagen: ") + f.what());
                daten.reset();
            }
            const auto post = schwach.lock();
            if (!post) return;
            post->sperre.mit([&] {
                if (post->generation == g) post->post = daten;
            });
        });
    });
}
