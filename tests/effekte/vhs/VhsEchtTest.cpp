// The realistic stage on the GPU: the vhsEchtTestNeutral playback keeps a flat picture,
// the chroma pass and its smear, the noise texture, the ring of past frames,
// the programs without echo or mask and the playback from row textures.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "VhsEchtStand.h"

namespace {

using EchtStand = VhsEchtStand<NativVHSEchtBasis>;

NativVHSEcht::Parameter vhsEchtTestNeutral(int proben) {
    NativVHSEcht::Parameter p;
    p.chromaProben = proben;
    return p;
}

float halbWert(uint16_t h) {
    const int e = (h >> 10) & 0x1F, m = h & 0x3FF;
    const float v = e == 0 ? std::ldexp(float(m), -24) : std::ldexp(float(m + 1024), e - 25);
    return (h & 0x8000) ? -v : v;
}

}  // namespace

TEST(VhsEchtGpu, NeutraleWiedergabeBehaeltFlachesBild) {
    EchtStand st;
    st.stufe.option("saat", "77");
    st.koerper = [&](EffektSchritt& s) {
        ++st.stufe.tick;
        st.stufe.wiedergabe(s, s.eingang, vhsEchtTestNeutral(48));
    };
    const BGRABild grau = testbild::flach(48, 32, 128, 128, 128);
    const BGRABild a = st.rendern(grau);
    EXPECT_LE(testbild::maxAbweichung(a, grau), 1);
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
    // With noise: the same seed and tick give the same bytes, another tick others.
    NativVHSEcht::Parameter laut = vhsEchtTestNeutral(48);
    laut.lumaRauschen = 0.08f;
    laut.chromaRauschen = 0.05f;
    laut.zeitbasis = 0.01f;
    laut.dropouts = 0.05f;
    laut.dropoutLaenge = 0.2f;
    laut.kopfumschaltung = 1.0f;
    st.koerper = [&](EffektSchritt& s) { st.stufe.wiedergabe(s, s.eingang, laut); };
    const BGRABild bild = testbild::verlauf(48, 32);
    st.stufe.tick = 5;
    const BGRABild b1 = st.rendern(bild, 0.1);
    const BGRABild b2 = st.rendern(bild, 0.2);
    EXPECT_EQ(b1, b2);
    EXPECT_GT(testbild::maxAbweichung(b1, bild), 4);
    st.stufe.tick = 6;
    EXPECT_NE(st.rendern(bild, 0.3), b1);
}

TEST(VhsEchtGpu, ChromaUndNachziehen) {
    EchtStand st;
    NativVHSEcht::Parameter p = vhsEchtTestNeutral(2);  // narrower than 4: 4 samples
    p.nachziehen = 0.5f;
    st.koerper = [&](EffektSchritt& s) { st.stufe.wiedergabe(s, s.eingang, p); };
    const auto chroma = [&] {
        // The texture just written (the flag flipped after writing).
        const Textur& t = st.stufe.speicher.t.at(st.stufe.chromaWechsel ? "chromaB" : "chromaA");
        std::vector<float> w(static_cast<size_t>(t.breite()) * t.hoehe() * 2);
        EXPECT_TRUE(t.rohAuslesen(w.data(), w.size() * sizeof(float)));
        return std::pair{t.breite(), w};
    };
    st.rendern(testbild::flach(8, 3, 0, 0, 255));  // red
    auto [b, rot] = chroma();
    EXPECT_EQ(b, 4);
    EXPECT_EQ(st.stufe.speicher.t.at("chromaA").hoehe(), 3);
    EXPECT_NEAR(rot[0], 0.492f * (0 - 0.299f), 2e-3);
    EXPECT_NEAR(rot[1], 0.877f * (1 - 0.299f), 2e-3);
    EXPECT_TRUE(st.stufe.chromaAlt);
    st.rendern(testbild::flach(8, 3, 0, 255, 0));  // green, smeared with red
    auto [b2, gemischt] = chroma();
    EXPECT_NEAR(gemischt[0], 0.5f * (0.492f * -0.587f) + 0.5f * rot[0], 3e-3);
    EXPECT_NEAR(gemischt[1], 0.5f * (0.877f * -0.587f) + 0.5f * rot[1], 3e-3);
    // A remade pair holds no previous frame: no smear in that frame.
    st.rendern(testbild::flach(8, 5, 0, 255, 0));
    auto [b3, neu] = chroma();
    EXPECT_NEAR(neu[0], 0.492f * -0.587f, 2e-3);
    // aktivieren forgets the previous frame too.
    st.stufe.aktivieren();
    st.rendern(testbild::flach(8, 5, 0, 0, 255));
    auto [b4, wieder] = chroma();
    EXPECT_NEAR(wieder[0], 0.492f * -0.299f, 2e-3);
}

TEST(VhsEchtGpu, RauschTexturJeSaat) {
    EchtStand st;
    st.stufe.option("saat", "123");
    Textur* t = nullptr;
    st.koerper = [&](EffektSchritt& s) {
        t = st.stufe.rauschTextur();
        s.durchreichen();
    };
    st.rendern(testbild::flach(4, 4, 0, 0, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, &st.stufe.rausch);
    EXPECT_EQ(st.stufe.rauschSaat, 123u);
    // Neighbour pairs: (r, r right, g, g right) and (b, b right, a, a right), the row wrapping.
    std::vector<float> rg(256 * 256 * 4), ba(256 * 256 * 4);
    ASSERT_TRUE(t->rohAuslesen(rg.data(), rg.size() * sizeof(float)));
    ASSERT_TRUE(st.stufe.rauschBA.rohAuslesen(ba.data(), ba.size() * sizeof(float)));
    const std::vector<uint16_t> h = st.stufe.rauschWerte();
    for (size_t texel = 0; texel < 256 * 256; texel += texel % 256 == 0 ? 255 : 251) {
        const size_t i = texel * 4, r = (texel / 256 * 256 + (texel + 1) % 256) * 4;
        const float erwartet[2][4] = {{halbWert(h[i]), halbWert(h[r]), halbWert(h[i + 1]), halbWert(h[r + 1])},
                                      {halbWert(h[i + 2]), halbWert(h[r + 2]), halbWert(h[i + 3]), halbWert(h[r + 3])}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(rg[i + k], erwartet[0][k]) << texel << " " << k;
            EXPECT_EQ(ba[i + k], erwartet[1][k]) << texel << " " << k;
        }
    }
    // The first value by hand: Box-Muller from the generator seeded with saat ^ 0xA5A55A5A.
    NativVHSSaat g(123u ^ 0xA5A55A5Au);
    const double u1 = g.gleich(2.220446049250313e-16, 1.0), u2 = g.gleich(0, 1);
    EXPECT_EQ(h[0], halbBits(float(std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2))));
    // Kept while the seed stays; a new seed builds a new one.
    const Textur* vorher = t;
    st.rendern(testbild::flach(4, 4, 0, 0, 0));
    EXPECT_EQ(t, vorher);
    st.stufe.option("saat", "124");
    st.rendern(testbild::flach(4, 4, 0, 0, 0));
    EXPECT_EQ(st.stufe.rauschSaat, 124u);
    EXPECT_NE(st.stufe.rauschWerte(), h);
}

TEST(VhsEchtGpu, RingUeberschreibtDasAeltesteUndLeertSichBeiNeuerGroesse) {
    EchtStand st;
    int platz = -2;
    st.koerper = [&](EffektSchritt& s) {
        platz = st.ring.anhaengen(s, s.eingang, 4, 3);
        s.durchreichen();
    };
    for (int i = 1; i <= 4; ++i) {
        st.rendern(testbild::flach(8, 6, uint8_t(10 * i), 0, 0));
        EXPECT_EQ(platz, (i - 1) % 3) << i;
    }
    EXPECT_EQ(st.ring.anzahl, 3);
    EXPECT_EQ(st.ring.anfang, 1);
    EXPECT_EQ(st.ring.bild(0).auslesen().pixel(1, 1)[0], 20);  // frame 2 is now the oldest
    EXPECT_EQ(st.ring.bild(2).auslesen().pixel(1, 1)[0], 40);
    EXPECT_EQ(st.ring.bytes(), 3u * 4 * 3 * 4);
    st.koerper = [&](EffektSchritt& s) {
        platz = st.ring.anhaengen(s, s.eingang, 2, 2);
        s.durchreichen();
    };
    st.rendern(testbild::flach(8, 6, 90, 0, 0));
    EXPECT_EQ(platz, 0);
    EXPECT_EQ(st.ring.anzahl, 1);
    EXPECT_EQ(st.ring.bilder.size(), 1u);
    EXPECT_EQ(st.ring.bild(0).auslesen().pixel(0, 0)[0], 90);
    // Row textures at the same size: a new kind, so the ring starts again.
    st.koerper = [&](EffektSchritt& s) {
        platz = st.ring.anhaengen(s, s.eingang, 2, 2, true);
        s.durchreichen();
    };
    st.rendern(testbild::flach(8, 6, 70, 0, 0));
    st.rendern(testbild::flach(8, 6, 80, 0, 0));
    EXPECT_EQ(platz, 1);
    EXPECT_EQ(st.ring.anzahl, 2);
    ASSERT_EQ(st.ring.bilder.size(), 2u);
    EXPECT_TRUE(st.ring.bild(0).istZeilenfeld());
    EXPECT_EQ(st.ring.bild(0).auslesen().pixel(1, 1)[0], 70);
    EXPECT_EQ(st.ring.bild(1).auslesen().pixel(1, 1)[0], 80);
}

// The playback runs a program without the echo or mask reads when their weight
// is zero: each program gives the bytes of the full one where its reads add
// nothing, and the reads it keeps still act.
TEST(VhsEchtGpu, ProgrammeOhneEchoUndMaskeGebenDieselbenBytes) {
    EchtStand st;
    st.stufe.option("saat", "9");
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    Textur maske;
    uint8_t maskenWert = 0;
    bool mitMaske = false;
    st.koerper = [&](EffektSchritt& s) {
        st.stufe.tick = 7;
        const int w = s.ziel.breite(), h = s.ziel.hoehe();
        if (!maske.passt(w, h)) maske = Textur::erzeugen({Texturformat::r8, w, h});
        ASSERT_TRUE(maske);
        std::vector<uint8_t> roh(static_cast<size_t>(w) * h, 0);
        for (int y = h / 3; y < h / 2; ++y)
            for (int x = w / 4; x < w / 2; ++x) roh[static_cast<size_t>(y) * w + x] = maskenWert;
        maske.rohHochladen(roh.data());
        st.stufe.wiedergabe(s, s.eingang, p, nullptr, mitMaske ? &maske : nullptr);
    };
    const BGRABild bild = testbild::szene(64, 48);
    const auto rendern = [&](float echo, float schritt, bool mit, uint8_t wert) {
        p.echo = echo;
        p.maskenSchritt = schritt;
        mitMaske = mit;
        maskenWert = wert;
        return st.rendern(bild);
    };
    // Echo 0 and a black mask: all four programs, the same bytes.
    const BGRABild ohne = rendern(0.0f, 0.0f, false, 0);
    EXPECT_EQ(rendern(0.0f, 0.006f, true, 0), ohne);   // mask only
    EXPECT_EQ(rendern(0.0f, 0.0f, true, 255), ohne);   // a mask at step 0 is not read
    const BGRABild echo = rendern(0.2f, 0.0f, false, 0);
    EXPECT_GT(testbild::maxAbweichung(echo, ohne), 2);
    EXPECT_EQ(rendern(0.2f, 0.006f, true, 0), echo);  // echo and mask
    // A white patch in the mask drops out in both programs that read it.
    const BGRABild fleck = rendern(0.0f, 0.006f, true, 255);
    EXPECT_GT(testbild::maxAbweichung(fleck, ohne), 40);
    EXPECT_EQ(testbild::maxAbweichungIm(fleck, ohne, 0, 0, 64, 15), 0);  // above the patch
    const BGRABild beides = rendern(0.2f, 0.006f, true, 255);
    EXPECT_GT(testbild::maxAbweichung(beides, echo), 40);
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}

// Where every row is read at its centre, the playback reads a row texture of
// its source and keeps the chroma as one: the same bytes as the 2D reads.
// Elsewhere it keeps to the 2D textures.
TEST(VhsEchtGpu, ZeilentexturenGebenDieselbenBytes) {
    EchtStand st;
    st.stufe.option("saat", "9");
    const NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    Textur quelle, zeilen;
    bool mitZeilen = false;
    st.koerper = [&](EffektSchritt& s) {
        st.stufe.tick = 7;
        const int w = s.ziel.breite(), h = s.ziel.hoehe();
        quelle = Textur::erzeugen({Texturformat::rgba16f, w, h});
        zeilen = Textur::erzeugen({Texturformat::rgba16f, w, h, 0, false, true});
        ASSERT_TRUE(quelle && zeilen);
        ASSERT_TRUE(zeilen.istZeilenfeld());
        // Values a little outside 0...1 too, as the stages' mixes give them.
        std::vector<float> roh(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < roh.size(); ++i) roh[i] = static_cast<float>((i * 7919) % 1201) / 1000.0f - 0.1f;
        ASSERT_TRUE(quelle.rohHochladen(roh.data()));
        ASSERT_TRUE(zeilen.rohHochladen(roh.data()));
        std::vector<float> a(roh.size()), b(roh.size());
        ASSERT_TRUE(quelle.rohAuslesen(a.data(), a.size() * sizeof(float)));
        ASSERT_TRUE(zeilen.rohAuslesen(b.data(), b.size() * sizeof(float)));
        ASSERT_EQ(a, b);
        st.stufe.wiedergabe(s, quelle, p, nullptr, nullptr, nullptr, mitZeilen ? &zeilen : nullptr);
    };
    const struct {
        int w, h;
        bool zeilen;  // whether the row textures are read
    } faelle[] = {{384, 288, true}, {48, 36, true}, {17, 9, true}, {53, 41, false}, {40, 300, false}};
    for (const auto& f : faelle) {
        const BGRABild bild = testbild::szene(f.w, f.h);
        mitZeilen = false;
        const BGRABild flach = st.rendern(bild);
        mitZeilen = true;
        EXPECT_EQ(st.rendern(bild), flach) << f.w << "x" << f.h;
        const auto z = st.stufe.speicher.t.find("chromaZA");
        const bool gelesen = z != st.stufe.speicher.t.end() && z->second.passt(std::min(f.w, 192), std::min(f.h, 288));
        EXPECT_EQ(gelesen, f.zeilen) << f.w << "x" << f.h;
        EXPECT_GT(testbild::maxAbweichung(flach, bild), 8) << f.w << "x" << f.h;
    }
    EXPECT_FALSE(st.p->nativ.fehler().has_value()) << *st.p->nativ.fehler();
}
