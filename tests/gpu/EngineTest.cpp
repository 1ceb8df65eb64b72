// The effect engine: activation, chain changes, intermediates and strength
// mixing, compilation, broken kernels.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "GpuTestHilfen.h"

namespace {

constexpr Shadereinstieg kUmkehren{"umkehren", Stufe::fragment, R"glsl(#line 100001 1
layout(binding = 0) uniform sampler2D bild;
void main() { farbe = vec4(1.0 - lin(bild, uv).rgb, 1.0); }
)glsl", kTestdateien};

constexpr Shadereinstieg kKaputt{"kaputt", Stufe::fragment, R"glsl(#line 100001 1
void main() {
    farbe = vec4(gibtEsNicht(uv), 1.0);
}
)glsl", kTestdateien};

const Shadertext kGutText{&kUmkehren};
const Shadertext kKaputtText{&kKaputt};

// What one render call showed the effect.
struct Beobachtung {
    bool hatPuffer = false;
    // Kept as an address to compare with `p.ziel` or an intermediate. It isn't dereferenced,
    // because a later render may replace the texture.
    const Textur* ziel = nullptr;
    // A copy taken at render time, so later passes can't alter what the tests look at.
    EffektUniforms u;
};

// Logs every render call before drawing, so `gesehen.back()` belongs to the latest frame. The
// lambda captures `this`, which ties it to this object's address: an instance must not be copied
// or moved. The base is constructed before `gesehen`, so the lambda may run only once construction
// is complete.
struct Umkehrer : Testeffekt {
    explicit Umkehrer(std::string name)
        : Testeffekt(name, [this](EffektSchritt& s) {
              gesehen.push_back({s.eingangsPuffer != nullptr, &s.ziel, s.u});
              s.zeichnen("umkehren");
          }, &kGutText) {}
    std::vector<Beobachtung> gesehen;
};

struct Kaputt : Testeffekt {
    Kaputt() : Testeffekt("Kaputt", [](EffektSchritt& s) { s.zeichnen("kaputt"); }, &kKaputtText) {}
};

// Both effects share one shader text and the entry "umkehren"; they differ only in name and in
// their own log. The bench gets factories, so each Pruefstand builds fresh instances with empty
// counters.
Effektliste zweiUmkehrer() {
    return {[] { return std::make_unique<Umkehrer>("A"); }, [] { return std::make_unique<Umkehrer>("B"); }};
}

// GoogleTest builds a new fixture for each test, so activation counts, chain changes and compile
// time start afresh every time.
struct EngineTest : ::testing::Test {
    Pruefstand p{zweiUmkehrer()};
    BGRABild bild = testbild::flach(8, 6, 40, 100, 200);
    BGRABild umgekehrt = testbild::flach(8, 6, 215, 155, 55);
    // The cast is unchecked: "A" must be registered as an Umkehrer, as `zweiUmkehrer` does. The
    // same goes for `b()`.
    Umkehrer& a() { return *static_cast<Umkehrer*>(p.nativ.effekt("A")); }
    Umkehrer& b() { return *static_cast<Umkehrer*>(p.nativ.effekt("B")); }
};

TEST_F(EngineTest, ErsterFrameAktiviertUndZaehltBildEins) {
    EXPECT_EQ(p.rendern(bild, {"A"}, 5.0), umgekehrt);
    EXPECT_EQ(a().aktiviert, 1);
    ASSERT_EQ(a().gesehen.size(), 1u);
    // Activation resets the picture counter, and the first frame after it is number 1, not 0. The
    // second render, 0.1 s later with the same chain, continues with 2.
    EXPECT_EQ(a().gesehen[0].u.bild, 1);
    EXPECT_EQ(a().gesehen[0].u.groesse, (std::array<float, 2>{8.0f, 6.0f}));
    EXPECT_EQ(a().gesehen[0].u.zeit, 5.0f);
    EXPECT_EQ(a().gesehen[0].u.extra, (Vier{}));
    // B is registered but not in the requested chain, so it must not be activated.
    EXPECT_EQ(b().aktiviert, 0);
    p.rendern(bild, {"A"}, 5.1);
    EXPECT_EQ(a().gesehen[1].u.bild, 2);
}

TEST_F(EngineTest, ZeitZurueckOderSprungUeberEineSekundeAktiviertNeu) {
    struct Fall { double vorher, nachher; bool neu; };
    // A step back in time or a gap of more than one second activates again. 8.9 to 10.0 is 1.1 s
    // and does; 9.2 to 10.0 is 0.8 s and doesn't. The limits are exclusive: a repeated time (3.0,
    // 3.0) and exactly one second (1.0 to 2.0) both continue.
    const Fall faelle[] = {{9.2, 10.0, false}, {8.9, 10.0, true}, {9.0, 8.0, true}, {3.0, 3.0, false}, {1.0, 2.0, false}};
    for (const Fall& f : faelle) {
        // A fresh bench per case, so the first render accounts for exactly one activation and the
        // second alone decides between 1 and 2.
        Pruefstand q{zweiUmkehrer()};
        q.rendern(bild, {"A"}, f.vorher);
        auto& e = *static_cast<Umkehrer*>(q.nativ.effekt("A"));
        EXPECT_EQ(e.aktiviert, 1);
        q.rendern(bild, {"A"}, f.nachher);
        EXPECT_EQ(e.aktiviert, f.neu ? 2 : 1) << f.vorher << " -> " << f.nachher;
    }
}

TEST_F(EngineTest, UnbekannterNameFaelltWegZaehltAberAlsAndereKette) {
    p.rendern(bild, {"A"}, 1.0);
    EXPECT_EQ(p.nativ.kettenWechsel(), 1);
    EXPECT_EQ(p.rendern(bild, {"A", "Unbekannt"}, 1.1), umgekehrt);
    // The chain is compared as requested, before unknown names are dropped. {"A", "Unbekannt"}
    // therefore draws the same picture as {"A"}, yet counts as a change and activates A a second
    // time.
    EXPECT_EQ(p.nativ.kettenWechsel(), 2);
    EXPECT_EQ(a().aktiviert, 2);
    EXPECT_EQ(p.rendern(bild, {"Unbekannt"}, 1.2), BGRABild());  // nothing registered: nothing rendered
    EXPECT_EQ(p.rendern(bild, {}, 1.3), BGRABild());
}

TEST_F(EngineTest, ZwischentexturenUndMischung) {
    // Full strength: two intermediates, the effect writes the target itself.
    EXPECT_EQ(p.rendern(bild, {"A"}, 0.0, 1.0f), umgekehrt);
    EXPECT_EQ(p.nativ.zwischenAnzahl(), 2u);
    // With nothing to mix afterwards, the effect can write straight into the caller's target
    // without a further copy.
    EXPECT_EQ(a().gesehen.back().ziel, &p.ziel);
    EXPECT_EQ(p.rendern(bild, {"A"}, 0.0, 0.9995f), umgekehrt);  // counts as full

    // Half: three; the input mixed half and half with the effect's output.
    Pruefstand halb{zweiUmkehrer()};
    const BGRABild h = halb.rendern(bild, {"A"}, 0.0, 0.5f);
    EXPECT_EQ(halb.nativ.zwischenAnzahl(), 3u);
    // Each channel is the mean of input and inverse: (40 + 215) / 2 = 127.5, and likewise for 100
    // with 155 and 200 with 55. The tolerance of 1 covers rounding 127.5 either way.
    EXPECT_LE(testbild::maxAbweichung(h, testbild::flach(8, 6, 128, 128, 128)), 1);
    auto& ha = *static_cast<Umkehrer*>(halb.nativ.effekt("A"));
    // The effect's output is still to be mixed with the input, so it must land in an intermediate
    // and not in the final target.
    EXPECT_EQ(ha.gesehen.back().ziel, halb.nativ.zwischenTextur(0));

    // A share of 0.3: four; the effect renders into the fourth and is mixed
    // 30 percent over its input.
    Pruefstand teil{zweiUmkehrer()};
    const BGRABild t = teil.rendern(bild, {"A"}, 0.0, 1.0f, {0.3f});
    EXPECT_EQ(teil.nativ.zwischenAnzahl(), 4u);
    auto& ta = *static_cast<Umkehrer*>(teil.nativ.effekt("A"));
    EXPECT_EQ(ta.gesehen.back().ziel, teil.nativ.zwischenTextur(3));
    // 0.7 of the input plus 0.3 of the inverse: 28 + 64.5 = 92.5, 70 + 46.5 = 116.5 and 140 + 16.5
    // = 156.5. All three fall on a half, hence the tolerance of 1.
    EXPECT_LE(testbild::maxAbweichung(t, testbild::flach(8, 6, 93, 116, 157)), 1);

    // Strength 0 still runs the chain and gives the input.
    Pruefstand null{zweiUmkehrer()};
    EXPECT_EQ(null.rendern(bild, {"A", "B"}, 0.0, 0.0f), bild);
    EXPECT_EQ(static_cast<Umkehrer*>(null.nativ.effekt("B"))->gerendert, 1);
    // Two effects at full strength undo each other.
    EXPECT_EQ(p.rendern(bild, {"A", "B"}, 0.0), bild);
}

TEST_F(EngineTest, NeueGroesseErsetztDieZwischentexturen) {
    p.rendern(bild, {"A"}, 0.0);
    EXPECT_EQ(p.nativ.zwischenTextur(0)->hoehe(), 6);
    const BGRABild flacher = testbild::flach(8, 4, 1, 2, 3);
    // Only the height changes, from 6 to 4, so a size check on the width alone would keep the old
    // textures. The inverse of (1, 2, 3) is (254, 253, 252).
    EXPECT_EQ(p.rendern(flacher, {"A"}, 0.1), testbild::flach(8, 4, 254, 253, 252));
    ASSERT_EQ(p.nativ.zwischenAnzahl(), 2u);
    EXPECT_EQ(p.nativ.zwischenTextur(0)->hoehe(), 4);
}

TEST(EngineStartkopie, BehaeltDieBytesDesEingangsMitDeckendemAlpha) {
    // What the first effect sees is the input picture itself, made opaque,
    // at odd and even sizes; also when strength mixing keeps a third texture.
    Pruefstand p{{[] { return std::make_unique<Testeffekt>("D", nullptr); }}};
    for (const auto& [w, h] : {std::pair{17, 9}, std::pair{101, 77}, std::pair{64, 48}, std::pair{61, 90}}) {
        BGRABild ein = testbild::rauschen(w, h, static_cast<uint32_t>(w * 131 + h));
        // Overwrites the alpha of every second pixel: byte 3 is the first alpha and a step of 8
        // bytes skips one pixel. The expected picture below steps by 4 and so sets every alpha to
        // 255.
        for (size_t i = 3; i < ein.daten.size(); i += 8) ein.daten[i] = static_cast<uint8_t>(i * 7);
        BGRABild erwartet = ein;
        for (size_t i = 3; i < erwartet.daten.size(); i += 4) erwartet.daten[i] = 255;
        EXPECT_EQ(p.rendern(ein, {"D"}, 0.0), erwartet) << w << "x" << h;
        // Declared before `q`, whose effect fills it through a reference. It stays null if the
        // effect never runs, and the assertion below then fails before it is dereferenced.
        const Textur* start = nullptr;
        Pruefstand q{{[&start] {
            return std::make_unique<Testeffekt>("E", [&start](EffektSchritt& s) {
                start = &s.eingang;
                s.durchreichen();
            });
        }}};
        q.rendern(ein, {"E"}, 0.0, 0.5f);
        // At half strength the untouched input is needed again for the mix. It is kept in
        // intermediate 2, and the first effect reads that very texture.
        ASSERT_EQ(start, q.nativ.zwischenTextur(2));
        EXPECT_EQ(start->auslesen(), erwartet) << w << "x" << h;
    }
}

TEST(EngineStartkopie, SkaliertEinenEingangAndererGroesseAufDasZiel) {
    Pruefstand p{{[] { return std::make_unique<Testeffekt>("D", nullptr); }}};
    p.gpu.aktivieren();
    BGRABild ein = testbild::flach(4, 2, 10, 20, 30);
    // (3, 1) is the last pixel of the 4 by 2 picture. The colour is flat, so scaling to 8 by 6
    // can't change it whatever the filter, and only a lost alpha could show up in the comparison.
    ein.pixel(3, 1)[3] = 0;  // alpha forced to 1 whatever the picture holds
    p.nativ.eingangsPufferSetzen(std::make_shared<BGRABild>(ein));
    p.ziel = p.gpu.zielTextur(8, 6, true);
    Befehlspuffer cb;
    ASSERT_TRUE(p.nativ.rendern(cb, p.ziel, {"D"}, 0.0, Vier{}, 1.0f, {}));
    cb.abschliessen();
    EXPECT_EQ(p.ziel.auslesen(), testbild::flach(8, 6, 10, 20, 30));
}

TEST_F(EngineTest, NurDasErsteEffektSiehtDenEingangspufferUndJedesNeueZufallszahlen) {
    int n = 0;
    // Returns the number of calls so far, which shows how often and in which order the engine
    // asks: once per effect, A before B. The picture number, by contrast, is shared by both within
    // a frame.
    p.nativ.zufallsQuelle = [&n] {
        ++n;
        return Vier{float(n), 0, 0, 0};
    };
    p.rendern(bild, {"A", "B"}, 0.0);
    EXPECT_TRUE(a().gesehen.back().hatPuffer);
    EXPECT_FALSE(b().gesehen.back().hatPuffer);
    EXPECT_EQ(a().gesehen.back().u.zufall[0], 1.0f);
    EXPECT_EQ(b().gesehen.back().u.zufall[0], 2.0f);
    EXPECT_EQ(a().gesehen.back().u.bild, b().gesehen.back().u.bild);
}

TEST_F(EngineTest, UebersetztEinmalBeimErstenAbruf) {
    // Nothing compiles until a pipeline is first asked for. That request compiles the effects'
    // entries too: fetching "umkehren" afterwards leaves the duration unchanged.
    EXPECT_EQ(p.nativ.uebersetzDauer(), 0.0);
    const Programm* kopie = p.nativ.pipeline("effektKopie");
    ASSERT_NE(kopie, nullptr);
    const double dauer = p.nativ.uebersetzDauer();
    EXPECT_GT(dauer, 0.0);
    EXPECT_EQ(p.nativ.pipeline("effektKopie"), kopie);
    EXPECT_NE(p.nativ.pipeline("umkehren"), nullptr);
    EXPECT_EQ(p.nativ.uebersetzDauer(), dauer);
}

TEST_F(EngineTest, OptionenWerdenEinmalAngewandt) {
    p.nativ.option("A", "modus", "b");
    p.rendern(bild, {"A"}, 0.0);
    p.rendern(bild, {"A"}, 0.1);
    EXPECT_EQ(a().gesehen.size(), 2u);
    // Set before the first render and applied once, although two frames were drawn.
    // `optionenSetzen` then adds exactly one further entry.
    EXPECT_EQ(static_cast<Testeffekt&>(a()).gesetzt, (std::vector<std::string>{"modus=b"}));
    p.nativ.optionenSetzen({{"A", {{"modus", "a"}}}});
    p.rendern(bild, {"A"}, 0.2);
    EXPECT_EQ(static_cast<Testeffekt&>(a()).gesetzt, (std::vector<std::string>{"modus=b", "modus=a"}));
}

TEST(EngineKaputt, KaputterTypMeldetSichUndDieAnderenRendernWeiter) {
    Pruefstand p{{[] { return std::make_unique<Kaputt>(); }, [] { return std::make_unique<Umkehrer>("A"); }}};
    const BGRABild bild = testbild::verlauf(8, 6);
    // Only A is requested, yet the error of Kaputt is already recorded after this render:
    // compilation covers all registered types, not just those in the chain.
    const BGRABild a = p.rendern(bild, {"A"}, 0.0);
    ASSERT_TRUE(p.nativ.fehler());
    const std::string& f = *p.nativ.fehler();
    EXPECT_EQ(f.rfind("Shader Kaputt: ", 0), 0u) << f;
    EXPECT_NE(f.find("test/inline.glsl:2"), std::string::npos) << f;  // file and line of the fault
    EXPECT_EQ(p.nativ.shaderFehler().count("Kaputt"), 1u);
    EXPECT_EQ(p.nativ.pipeline("kaputt"), nullptr);
    BGRABild umgekehrt = bild;
    // Every fourth byte is alpha, which the shader leaves opaque, so only the three colour bytes
    // are inverted.
    for (size_t i = 0; i < umgekehrt.daten.size(); ++i)
        if (i % 4 != 3) umgekehrt.daten[i] = static_cast<uint8_t>(255 - umgekehrt.daten[i]);
    EXPECT_EQ(a, umgekehrt);
    // The broken effect shows its input, never stale or undefined content.
    EXPECT_EQ(p.rendern(bild, {"Kaputt"}, 0.1), bild);
}

// Enough types that compilation spreads over helper contexts; 4 and 9 do
// not compile. Each good type inverts through an entry of its own.
constexpr std::string_view kVieleNamen[] = {"viel0", "viel1", "viel2", "viel3", "viel4", "viel5",
                                            "viel6", "viel7", "viel8", "viel9", "viel10", "viel11"};
// Must match the length of `kVieleNamen`, because `Viel<N>` indexes that array with every N below
// this count.
constexpr int kViele = 12;
constexpr bool vielKaputt(int n) { return n == 4 || n == 9; }
// The effect's name, such as "V9", is distinct from its shader entry "viel9"; the error message
// checked below contains both.
std::string vielName(int n) {
    std::string s = "V";
    return s += std::to_string(n);
}

// Each N instantiates its own static entry and text, so twelve types compile from separate
// Shadertext objects even though their sources are just the two above.
template <int N>
struct Viel : Testeffekt {
    static inline const Shadereinstieg eintrag{kVieleNamen[N], Stufe::fragment,
                                               vielKaputt(N) ? kKaputt.text : kUmkehren.text, kTestdateien};
    static inline const Shadertext text{&eintrag};
    Viel() : Testeffekt(vielName(N), [](EffektSchritt& s) { s.zeichnen(std::string(kVieleNamen[N])); }, &text) {}
};

template <int... N>
Effektliste vieleTypen(std::integer_sequence<int, N...>) {
    // The pack expands in order from 0 to 11, which makes the registration order equal to the
    // numbers. The check for the last broken type relies on this.
    return {[] { return std::make_unique<Viel<N>>(); }...};
}

TEST(EngineKaputt, VieleTypenUebersetzenNebeneinanderWieNacheinander) {
    Pruefstand p{vieleTypen(std::make_integer_sequence<int, kViele>{})};
    const BGRABild bild = testbild::flach(8, 6, 40, 100, 200);
    const BGRABild umgekehrt = testbild::flach(8, 6, 215, 155, 55);
    for (int n = 0; n < kViele; ++n) {
        const std::string name = vielName(n);
        EXPECT_EQ(p.rendern(bild, {name}, 0.1 * n), vielKaputt(n) ? bild : umgekehrt) << name;
        EXPECT_EQ(p.nativ.shaderFehler().count(name), vielKaputt(n) ? 1u : 0u) << name;
    }
    // The last broken type in registration order is the one reported, as when
    // the types compile one after the other.
    ASSERT_TRUE(p.nativ.fehler());
    // Types 4 and 9 fail, and 9 is registered later, so its message must win whichever helper
    // finishes first.
    EXPECT_EQ(p.nativ.fehler()->rfind("Shader V9: viel9: ", 0), 0u) << *p.nativ.fehler();
}

TEST(EngineReihenfolge, FolgtDerMenuetabelle) {
    // Captures the name by value, since the returned factory runs after this call has ended.
    auto test = [](std::string n) { return [n] { return std::make_unique<Testeffekt>(n, nullptr); }; };
    Pruefstand p{{test("Eigener"), test("Blur"), test("Optik Vignette"), test("Mosaik"), test("Blur")}};
    // Names known to the table come first, in its order and not in that of registration. The
    // second "Blur" is dropped, and "Eigener", which the table doesn't hold, goes to the end.
    EXPECT_EQ(p.nativ.namen(), (std::vector<std::string>{"Mosaik", "Blur", "Optik Vignette", "Eigener"}));
    EXPECT_EQ(p.nativ.kategorie("Blur"), "Test");
    EXPECT_EQ(p.nativ.kategorie("Fehlt"), "");
    EXPECT_FALSE(p.nativ.nutztZellen("Fehlt"));
    EXPECT_TRUE(p.nativ.optionen("Fehlt").empty());
    EXPECT_EQ(p.nativ.optionen("Blur").at("modus").front(), "a");
    p.nativ.naechsteZelle();
    p.nativ.naechsteZelle();
    EXPECT_EQ(p.nativ.zelle(), 2);
    p.rendern(testbild::flach(4, 4, 0, 0, 0), {"Blur"}, 0.0);
    EXPECT_EQ(p.nativ.zelle(), 0);  // a new chain starts at cell 0
}

}  // namespace
