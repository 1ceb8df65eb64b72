// The fluid transformations on llvmpipe: frames of a small scene with a
// faked person analysis and an injected clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>

#include "Goldbild.h"
#include "NativFluidVerwandlung.h"
#include "Nebenschlange.h"
#include "VwTestHilfen.h"

namespace {

using Fluid = NativFluidVerwandlung;

Effektliste fluidListe(Fluid::Art art) {
    Effektliste l;
    l.push_back([art] { return std::make_unique<Fluid>(art); });
    return l;
}

// One fluid art alone on the engine; the analysis finds a standing
// rectangle of half width `halb` in the middle.
struct FluidBuehne : vwtest::Buehne<Fluid> {
    // `eigeneSchlange` off: every run in the frame's stream (the frames then
    // do not depend on when the second queue gets round to a run).
    FluidBuehne(Fluid::Art art, int halb, bool eigeneSchlange = false)
        : vwtest::Buehne<Fluid>(Fluid::nameVon(art), halb, fluidListe(art)) {
        if (e) e->eigeneSchlange = eigeneSchlange;
    }
    Nebenschlange* schlange() { return lauf.p.gpu.nebenschlange(); }
};

// The fluid without the kernel that sizes the surface's passes: a type of
// its own, so that the engine compiles its own list.
class FluidOhneKasten : public Fluid {
public:
    using Fluid::Fluid;
    const Shadertext& shader() const override {
        static const Shadertext t = [this] {
            Shadertext l = Fluid::shader();
            std::erase_if(l, [](const Shadereinstieg* e) { return e->name == "vwf_kasten"; });
            return l;
        }();
        return t;
    }
};

// Holds the second queue with a job until `frei` is called (or it goes).
struct FluidSperrjob {
    std::mutex m;
    std::condition_variable cv;
    bool los = false;
    explicit FluidSperrjob(Nebenschlange& q) {
        q.einreihen([this](GPU&, Befehlspuffer&) {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return los; });
        });
    }
    void frei() {
        {
            std::lock_guard<std::mutex> l(m);
            los = true;
        }
        cv.notify_all();
    }
    ~FluidSperrjob() { frei(); }
};

// Snapshot floats of an entry (the GPU has written it).
std::vector<float> fluidWerte(const VwfEintrag& e) {
    std::vector<float> w(e.puffer.groesse() / 4);
    e.puffer.lesen(w.data(), w.size() * 4);
    return w;
}

}  // namespace

TEST(FluidEffektGPU, ErstEingefrorenDannMaterialUndSchleife) {
    FluidBuehne st(Fluid::Art::metallII, 6);
    ASSERT_NE(st.e, nullptr);
    EXPECT_EQ(st.e->kategorie(), "Verwandlungen");
    EXPECT_EQ(st.e->px(), "vwf");
    Zeit::Ersatz uhr(20.0);
    const BGRABild ein = vwtest::szenenBild(48, 40);
    const BGRABild null = st.anspielen(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::spielen);
    ASSERT_NE(st.e->simulation(), nullptr);
    EXPECT_TRUE(st.e->vorbereitet());
    // t = 0: reveal 0, the frozen picture unchanged.
    EXPECT_EQ(testbild::maxAbweichung(null, ein), 0);
    // Material at 1.5 s: the body changes, the far corner of the room does not.
    uhr.setzen(21.5);
    const BGRABild chrom = st.bild(ein);
    EXPECT_GT(testbild::maxAbweichungIm(chrom, ein, 22, 14, 26, 30), 30);
    EXPECT_LE(testbild::maxAbweichungIm(chrom, ein, 0, 0, 4, 4), 2);
    EXPECT_EQ(st.bild(ein).daten, chrom.daten);
    // The history grows by one finished snapshot per live frame.
    const auto l = st.e->verlaufKopie();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l.front()->zeit, 0.0);
    EXPECT_TRUE(l.back()->fertig);
    EXPECT_FALSE(st.e->schleifenEnde());
    // Past 16 s with particles still alive the loop begins at the newest snapshot.
    for (double t = 2.5; t <= 17.0; t += 1.0) {
        uhr.setzen(20.0 + t);
        st.bild(ein);
    }
    ASSERT_TRUE(st.e->schleifenEnde());
    const double E = *st.e->schleifenEnde();
    EXPECT_GT(E, 1.7);
    EXPECT_LE(E, 17.0);
    const auto zahl = st.e->verlaufKopie().size();
    // In the loop no more simulation: the history stays as it is.
    uhr.setzen(20.0 + 18.0);
    st.bild(ein);
    EXPECT_EQ(st.e->verlaufKopie().size(), zahl);
    // A gap in the frame numbers restarts: a new generation, the history emptied.
    const auto g = st.e->generation();
    st.nr += 5;
    st.bild(ein);
    EXPECT_GT(st.e->generation(), g);
    EXPECT_EQ(st.e->simulation(), nullptr);
}

TEST(FluidEffektGPU, SzenentexturenEntstehenWaehrendDerAnalyse) {
    // The frames of the analysis make the scene's textures; the frame that
    // takes the scene over uses them and makes none of its own kinds.
    FluidBuehne st(Fluid::Art::lava, 6);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(20.0);
    const BGRABild ein = vwtest::szenenBild(48, 40);
    st.bild(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::analyse);
    const size_t gewuenscht = st.e->vorratArten(48, 40).size();
    EXPECT_EQ(st.e->vorratJetzt().vorraetig(), 0u);  // not in the freeze frame
    int bilder = 0;
    while (!st.e->vorratJetzt().voll() && bilder < 40) {
        st.bild(ein);
        ++bilder;
        EXPECT_EQ(st.e->phase(), VwVerwandlung::Phase::analyse);
    }
    EXPECT_LT(bilder, 40);  // a share per frame until the set is complete
    EXPECT_EQ(st.e->vorratJetzt().vorraetig(), gewuenscht);
    st.welt.analyse->alle();
    const BGRABild null = st.bild(ein);
    ASSERT_EQ(st.e->phase(), VwVerwandlung::Phase::spielen);
    ASSERT_NE(st.e->simulation(), nullptr);
    EXPECT_EQ(st.e->vorratJetzt().vorraetig(), 0u);
    EXPECT_EQ(testbild::maxAbweichung(null, ein), 0);  // t = 0 shows the frozen picture
    uhr.setzen(21.5);
    EXPECT_GT(testbild::maxAbweichungIm(st.bild(ein), ein, 22, 14, 26, 30), 30);
}

TEST(FluidEffektGPU, FremderZusatzGibtKeineSimulation) {
    FluidBuehne st(Fluid::Art::gold, 6);
    ASSERT_NE(st.e, nullptr);
    st.lauf.p.gpu.aktivieren();
    Textur ein = st.lauf.p.gpu.zielTextur(8, 8), ziel = st.lauf.p.gpu.zielTextur(8, 8, true);
    Befehlspuffer cb;
    EffektSchritt s(cb, st.lauf.p.gpu, ein, ziel, EffektUniforms{}, st.lauf.p.nativ, nullptr);
    VwVorbereitung v;
    v.b = 16;
    v.h = 12;
    v.zusatz = std::make_shared<VwZusatz>();
    st.e->einrichten(s, v);
    EXPECT_EQ(st.e->simulation(), nullptr);
    EXPECT_FALSE(st.e->vorbereitet());
    EXPECT_FALSE(st.e->zeichnenLive(s, 2.0));
    cb.abschliessen();
}

TEST(FluidEffektGPU, PfuetzeRechntVorausUndBeginntAufDerPfuetze) {
    FluidBuehne st(Fluid::Art::pfuetze, 5);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(30.0);
    const BGRABild ein = vwtest::szenenBild(40, 32);
    st.anspielen(ein);
    ASSERT_NE(st.e->simulation(), nullptr);
    // The whole melt was computed when the scene arrived, in 1/30 s steps.
    const auto l = st.e->verlaufKopie();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l.front()->zeit, 0.0);
    for (size_t i = 1; i < l.size(); ++i) {
        EXPECT_TRUE(l[i]->fertig);
        EXPECT_LE(l[i]->zeit, i / 30.0 + 1e-4);
    }
    // The first frame cut the history and began the loop on the puddle.
    ASSERT_TRUE(st.e->schleifenEnde());
    EXPECT_EQ(*st.e->schleifenEnde(), l.back()->zeit);
    EXPECT_EQ(st.e->versatz(), 0.0);
    const int n = st.e->simulation()->n;
    const size_t schnitt = Fluid::schnitt(l, n);
    EXPECT_EQ(schnitt, l.size() - 1);
    // The intact person is shown after 1 s of puddle and E s of rising.
    const double E = *st.e->schleifenEnde();
    uhr.setzen(30.0 + 1.0 + E + 0.5);
    const BGRABild heil = st.bild(ein);
    EXPECT_LE(testbild::maxAbweichungIm(heil, ein, 0, 0, 4, 4), 2);
    uhr.setzen(30.0 + 0.5);
    EXPECT_GT(testbild::maxAbweichung(st.bild(ein), heil), 10);
}

TEST(FluidEffektGPU, EigeneSchlangeRechnetNebenDenBildernDasselbe) {
    FluidBuehne st(Fluid::Art::metallII, 6, true);
    FluidBuehne peer(Fluid::Art::metallII, 6, false);
    ASSERT_NE(st.e, nullptr);
    ASSERT_NE(peer.e, nullptr);
    Zeit::Ersatz uhr(20.0);
    const BGRABild ein = vwtest::szenenBild(48, 40);
    st.anspielen(ein);
    peer.anspielen(ein);
    ASSERT_NE(st.e->simulation(), nullptr);
    Nebenschlange* q = st.schlange();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(st.e->simulation()->schlange, q);
    EXPECT_EQ(peer.e->simulation()->schlange, nullptr);
    q->abwarten();
    // While the queue is held, a frame hands its run over and draws the
    // newest finished snapshot without waiting for it.
    uhr.setzen(22.5);
    const size_t vorher = st.e->verlaufKopie().size();
    {
        FluidSperrjob sperre(*q);
        st.bild(ein);
        EXPECT_EQ(st.e->verlaufKopie().size(), vorher);
        EXPECT_EQ(q->offen(), 2);
        sperre.frei();
        q->abwarten();
    }
    // The run arrived: the same snapshot the frame's own stream computes.
    peer.bild(ein);
    const auto l = st.e->verlaufKopie(), lp = peer.e->verlaufKopie();
    ASSERT_EQ(l.size(), vorher + 1);
    ASSERT_TRUE(l.back()->fertig);
    ASSERT_TRUE(lp.back()->fertig);
    EXPECT_EQ(l.back()->zeit, lp.back()->zeit);
    EXPECT_EQ(l.back()->lebend, lp.back()->lebend);
    st.lauf.p.gpu.aktivieren();
    EXPECT_EQ(fluidWerte(*l.back()), fluidWerte(*lp.back()));
    // A reset while a run is on the queue: its result is dropped.
    uhr.setzen(23.0);
    {
        FluidSperrjob sperre(*q);
        st.bild(ein);
        st.nr += 5;
        st.bild(ein);  // the gap restarts the effect
        sperre.frei();
        q->abwarten();
    }
    EXPECT_EQ(st.e->simulation(), nullptr);
    EXPECT_TRUE(st.e->verlaufKopie().empty());
}

TEST(FluidEffektGPU, PfuetzeRechntStueckweiseAufDerEigenenSchlange) {
    FluidBuehne st(Fluid::Art::pfuetze, 5, true);
    FluidBuehne peer(Fluid::Art::pfuetze, 5, false);
    ASSERT_NE(st.e, nullptr);
    Zeit::Ersatz uhr(30.0);
    const BGRABild ein = vwtest::szenenBild(40, 32);
    peer.anspielen(ein);
    ASSERT_TRUE(peer.e->schleifenEnde());
    Nebenschlange* q = st.schlange();
    ASSERT_NE(q, nullptr);
    // The scene arrives with the first chunk on the queue, not computed.
    {
        FluidSperrjob sperre(*q);
        st.anspielen(ein);
        EXPECT_FALSE(st.e->schleifenEnde());
        EXPECT_EQ(st.e->verlaufKopie().size(), 1u);
        // t = 0.3 s: the frozen scene and the puddle half and half.
        uhr.setzen(30.3);
        const BGRABild halb = st.bild(ein);
        EXPECT_GT(testbild::maxAbweichung(halb, ein), 10);
        sperre.frei();
        q->abwarten();
    }
    // One chunk of 30 steps per frame while the puddle shows, until it is
    // complete; then the loop starts on the puddle.
    int bilder = 0;
    size_t stand = 1;
    while (!st.e->schleifenEnde() && bilder < 40) {
        q->abwarten();
        const auto l = st.e->verlaufKopie();
        EXPECT_TRUE(l.size() == stand || l.size() == stand + 30) << l.size();
        stand = l.size();
        uhr.setzen(30.3 + (++bilder) / 30.0);
        st.bild(ein);
    }
    ASSERT_TRUE(st.e->schleifenEnde());
    EXPECT_LE(bilder, 17);
    EXPECT_NEAR(st.e->versatz(), 0.3 + bilder / 30.0, 1e-9);
    // The same melt as the one computed at once.
    const auto l = st.e->verlaufKopie(), lp = peer.e->verlaufKopie();
    ASSERT_EQ(l.size(), lp.size());
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i]->zeit, lp[i]->zeit) << i;
        EXPECT_EQ(l[i]->lebend, lp[i]->lebend) << i;
    }
    EXPECT_EQ(*st.e->schleifenEnde(), *peer.e->schleifenEnde());
}

TEST(FluidEffektGPU, Goldbilder) {
    // Every material has its own surface kernel: each one a picture.
    for (Fluid::Art art : {Fluid::Art::gold, Fluid::Art::lava, Fluid::Art::metallII, Fluid::Art::glas, Fluid::Art::honig}) {
        FluidBuehne st(art, 5);
        ASSERT_NE(st.e, nullptr);
        Zeit::Ersatz uhr(10.0);
        const BGRABild ein = vwtest::szenenBild(40, 32);
        st.anspielen(ein);
        uhr.setzen(11.0);
        st.bild(ein);
        uhr.setzen(12.5);
        const std::string name = "verwandlungen/fluid_" + std::string(art == Fluid::Art::gold       ? "gold"
                                                                      : art == Fluid::Art::lava     ? "lava"
                                                                      : art == Fluid::Art::metallII ? "chrom"
                                                                      : art == Fluid::Art::glas     ? "glas"
                                                                                                    : "honig");
        EXPECT_TRUE(goldbild::gleich(st.bild(ein), name, st.lauf.p.gpu.beschreibung()));
    }
}

TEST(FluidEffektGPU, OberflaecheNurUeberDerFluessigkeit) {
    // The surface runs over the rectangle of the pixels with liquid alone:
    // the rectangle must hold every one of them, and outside it lava's glow
    // (which is blurred) must be what the surface writes there, (0, 0, 0, 1).
    for (Fluid::Art art : {Fluid::Art::metallII, Fluid::Art::lava}) {
        FluidBuehne st(art, 6);
        ASSERT_NE(st.e, nullptr);
        Zeit::Ersatz uhr(20.0);
        const BGRABild ein = vwtest::szenenBild(64, 48);
        st.anspielen(ein);
        for (double t : {1.0, 3.0, 6.0}) {
            uhr.setzen(20.0 + t);
            st.bild(ein);
            const Textur& a = st.e->texturA();
            const int w = a.breite(), h = a.hoehe();
            std::vector<float> alpha(size_t(w) * h * 4), glut(alpha.size());
            ASSERT_TRUE(a.rohAuslesen(alpha.data(), alpha.size() * sizeof(float)));
            int x0 = w, x1 = -1, y0 = h, y1 = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (alpha[(size_t(y) * w + x) * 4] != 0.0f) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                        y0 = std::min(y0, y);
                        y1 = std::max(y1, y);
                    }
            ASSERT_GE(x1, 0) << "no liquid at " << t;
            // Part of the picture is dry, so the rectangle is a real part of it.
            EXPECT_LT((x1 - x0 + 1) * (y1 - y0 + 1), w * h) << t;
            const auto k = st.e->kastenLesen();
            EXPECT_EQ(k, (std::array<std::int32_t, 7>{-x0, x1, -y0, y1, (x1 - x0 + 16) / 16, (y1 - y0 + 16) / 16, 1}))
                << t;
            if (art != Fluid::Art::lava) continue;
            ASSERT_TRUE(st.e->texturE().rohAuslesen(glut.data(), glut.size() * sizeof(float)));
            int anders = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (x >= x0 && x <= x1 && y >= y0 && y <= y1) continue;
                    const float* g = &glut[(size_t(y) * w + x) * 4];
                    anders += g[0] != 0.0f || g[1] != 0.0f || g[2] != 0.0f || g[3] != 1.0f;
                }
            EXPECT_EQ(anders, 0) << t;
        }
    }
}

TEST(FluidEffektGPU, OhneKastenkernelUeberDasGanzeBild) {
    // Without the group counts the surface and its depth blur run over the
    // whole picture (the buffer's initial bytes are no dispatch): the same
    // picture, and the missing kernel named.
    Effektliste l;
    l.push_back([] { return std::make_unique<FluidOhneKasten>(Fluid::Art::metallII); });
    vwtest::Buehne<Fluid> ohne(Fluid::nameVon(Fluid::Art::metallII), 6, l);
    FluidBuehne mit(Fluid::Art::metallII, 6);
    ASSERT_NE(ohne.e, nullptr);
    ASSERT_NE(mit.e, nullptr);
    ohne.e->eigeneSchlange = false;
    Zeit::Ersatz uhr(20.0);
    const BGRABild ein = vwtest::szenenBild(64, 48);
    ohne.anspielen(ein);
    mit.anspielen(ein);
    for (double t : {1.0, 3.0}) {
        uhr.setzen(20.0 + t);
        const BGRABild a = ohne.bild(ein);
        EXPECT_EQ(VwGPU::letzterFehler(), std::optional<std::string>("Kernel fehlt: vwf_kasten")) << t;
        EXPECT_EQ(a.daten, mit.bild(ein).daten) << t;
    }
}
