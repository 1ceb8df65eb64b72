/*
 * Draws the ice effect from data prepared once per scene. einrichten uploads the ice fields, atlas
 * and dust lists and takes the working textures; zeichnenLive then maps the clock to the effect
 * time and follows one of two paths. Before the burst a single pass lays the ice over the scene,
 * and from the burst on the shards, their blurred cover and the dust are computed first and
 * composed last. Nothing is drawn while z_ or a texture or buffer is absent.
 */
#include "NativEisUndZerspringen.h"

#include <algorithm>
#include <cstring>

#include "EffektSchritt.h"
#include "EisZeitplan.h"
#include "verwandlungen_shader.h"

NativEisUndZerspringen::~NativEisUndZerspringen() { beenden(); }

const Shadertext& NativEisUndZerspringen::shader() const {
    namespace k = shader::verwandlungen;
    static const Shadertext t{&k::vwe_gauss,    &k::vwe_flaeche,       &k::vwe_ausgabe,  &k::vwe_live,
                              &k::vwe_szene,    &k::vwe_eis,           &k::vwe_scherben, &k::vwe_staubStreuen,
                              &k::vwe_staubTex, &k::vwe_bild};
    return t;
}

std::shared_ptr<const VwZusatz> NativEisUndZerspringen::zusatzVorbereiten(const VwVorbereitung& v) {
    return std::make_shared<const EisVorbereitung::Zusatz>(EisVorbereitung::planen(v));
}

std::vector<VwVorrat::Art> NativEisUndZerspringen::vorratArten(int b, int h) const {
    // The four ice fields and five working textures (the atlas's height is the scene's).
    std::vector<VwVorrat::Art> arten = VwVerwandlung::vorratArten(b, h);
    // Nine has to match what einrichten takes from the pool at scene size: t1_ to t4_ and the five
    // working textures. The two atlas textures are made outside the pool.
    for (int i = 0; i < 9; ++i) arten.push_back({Texturformat::rgba32f, b, h});
    return arten;
}

void NativEisUndZerspringen::einrichten(EffektSchritt&, const VwVorbereitung& v) {
    auto z = std::dynamic_pointer_cast<const EisVorbereitung::Zusatz>(v.zusatz);
    if (!z) return;
    z_ = z;
    t1_ = VwGPU::feldTextur(z->t1, &vorrat);
    t2_ = VwGPU::feldTextur(z->t2, &vorrat);
    t3_ = VwGPU::feldTextur(z->t3, &vorrat);
    t4_ = VwGPU::feldTextur(z->t4, &vorrat);
    atlasA_ = VwGPU::feldTextur(z->atlasA);
    atlasG_ = VwGPU::feldTextur(z->atlasG);
    for (Textur* t : {&lage_, &deckBlur_, &zw_, &staubRoh_, &staub_})
        *t = vorrat.nehmen(Texturformat::rgba32f, v.b, v.h);
    staub0_ = VwGPU::vierListe(z->staub0);
    staub1_ = VwGPU::vierListe(z->staub1);
    // One 32-bit sum per scene pixel; a 1920 x 1080 scene needs 8,294,400 bytes. The lower bound
    // of 16 keeps the size above zero for an empty scene.
    staubSumme_ = Puffer::erzeugen(std::max<std::size_t>(16, 4 * std::size_t(std::max(0, v.b)) * std::size_t(std::max(0, v.h))));
    if (!t1_ || !t2_ || !t3_ || !t4_ || !atlasA_ || !atlasG_ || !lage_ || !deckBlur_ || !zw_ || !staubRoh_ || !staub_ ||
        !staub0_ || !staub1_ || !staubSumme_)
        einmalMelden("Texturen oder Puffer fehlen, das eingefrorene Bild bleibt stehen");
}

// Dropping z_ alone is enough to stop the drawing, because zeichnenLive tests it first. The
// textures stay until einrichten assigns new ones.
void NativEisUndZerspringen::zuruecksetzen() { z_.reset(); }

NativEisUndZerspringen::Param NativEisUndZerspringen::grundParam(const VwVorbereitung& v,
                                                                 const EisVorbereitung::Zusatz& z, double L,
                                                                 double reveal) {
    Param p;
    p.groesse = {float(v.b), float(v.h)};
    p.t = float(L);
    p.reveal = float(reveal);
    p.schwere = z.schwere;
    p.bodenPx = float(v.bodenPx);
    p.bh = float(v.rahmen.h);
    p.aufprall = z.aufprall;
    p.bw = float(v.rahmen.b);
    p.staubN = std::int32_t(z.staub0.size());
    return p;
}

bool NativEisUndZerspringen::staubAktiv(const EisVorbereitung::Zusatz& z, float tau) {
    if (tau > 1.5f) return false;
    // s[0] is the particle's lifetime in seconds: at tau = 0.8 a particle with 1.0 still counts,
    // one with 0.8 no longer does.
    return std::any_of(z.staub1.begin(), z.staub1.end(), [tau](const EisVorbereitung::Vier4& s) { return tau / s[0] < 1.0f; });
}

bool NativEisUndZerspringen::zeichnenLive(EffektSchritt& s, double t) {
    if (!z_ || !v || !szeneTex || !*szeneTex || !ergebnis || !hgTex || !t1_ || !t2_ || !t3_ || !t4_ || !atlasA_ ||
        !atlasG_ || !lage_ || !deckBlur_ || !zw_ || !staubRoh_ || !staub_ || !staub0_ || !staub1_ || !staubSumme_)
        return false;
    const EisVorbereitung::Zusatz& z = *z_;
    const int b = v->b, h = v->h;
    const EisZeitplan::Punkt zp = EisZeitplan::zeitplan(t);
    Param p = grundParam(*v, z, zp.L, zp.reveal);

    // Before the burst: the ice over the scene.
    if (zp.L < double(EisZeitplan::bruch)) {
        Puffer& par = ring.naechster(sizeof(Param));
        if (!par || !par.neuBeschreiben(&p, sizeof(Param))) return false;
        return VwGPU::rechnen(s, "vwe_eis", {&t1_, &t2_, &t3_, &t4_, szeneTex.get(), &ergebnis}, {&par}, b, h);
    }

    // From the burst on: shards, their shadow, dust and mist.
    const float tau = float(zp.L - double(EisZeitplan::bruch));
    p.tau = tau;
    std::vector<EisVorbereitung::Vier4> st = EisZeitplan::bruchstuecke(z.scherben, tau, z.schwere, b, h);
    p.n = std::int32_t(st.size() / 5);
    // p.n is already set, so it stays 0 here. The zero entry only gives the buffer something to
    // hold; kacheln wants five entries for a shard and therefore lists none for it.
    if (st.empty()) st.push_back({0.0f, 0.0f, 0.0f, 0.0f});
    const std::size_t stBytes = st.size() * sizeof(EisVorbereitung::Vier4);
    Puffer& stPuffer = stuecke_.naechster(std::max<std::size_t>(16, stBytes));
    if (!stPuffer || !stPuffer.neuBeschreiben(st.data(), stBytes)) return false;
    const std::vector<std::int32_t> kl = EisZeitplan::kacheln(st, b, h);
    Puffer& klPuffer = kachelRing_.naechster(kl.size() * sizeof(std::int32_t));
    if (!klPuffer || !klPuffer.neuBeschreiben(kl.data(), kl.size() * sizeof(std::int32_t))) return false;
    const bool staub = staubAktiv(z, tau);
    if (staub) {
        // The mist fades with the square of the remaining share and is gone after 0.9 s, before
        // the dust's limit of 1.5 s: tau = 0.45 gives r = 0.5 and a mist of 0.0875.
        const float r = std::max(0.0f, 1.0f - tau / 0.9f);
        p.nebel = 0.35f * r * r;
        p.mitStaub = 1;
    }
    // One record serves every pass of the frame: the shard pass reads neither
    // the mist nor the dust flag.
    Puffer& par = ring.naechster(sizeof(Param));
    if (!par || !par.neuBeschreiben(&p, sizeof(Param))) return false;

    VwGPU::rechnen(s, "vwe_scherben", {&atlasA_, &atlasG_, &lage_}, {&par, &stPuffer, &klPuffer}, b, h);
    // zw_ is scratch space for this blur and for the dust blur further down. That works because
    // each result is complete in its own texture before zw_ is used again.
    VwGPU::vwGauss(s, px(), lage_, zw_, deckBlur_, 2.5f);
    if (staub) {
        // The scatter pass gathers its sums in this buffer, so the sums of the previous frame have
        // to go first, even when there is no particle to scatter.
        staubSumme_.fuellen(0);
        if (p.staubN > 0) VwGPU::rechnen(s, "vwe_staubStreuen", {}, {&par, &staub0_, &staub1_, &staubSumme_}, p.staubN, 1);
        VwGPU::rechnen(s, "vwe_staubTex", {&staubRoh_}, {&par, &staubSumme_}, b, h);
        VwGPU::vwGauss(s, px(), staubRoh_, zw_, staub_, 0.8f);
    }
    // staub_ is bound in every frame after the burst. When the dust passes were skipped it still
    // holds older content, and mitStaub is 0 in the record.
    return VwGPU::rechnen(s, "vwe_bild", {&lage_, &deckBlur_, &staub_, &hgTex, &ergebnis}, {&par}, b, h);
}
