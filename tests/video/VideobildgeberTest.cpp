// The effect worker on llvmpipe with test effects: no job without an
// effect, requests dropped while a job runs, the last finished picture shown
// only for its own effect, a failed build retried, and the picture's bytes
// on their way to the GPU and back.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "Bildwandlung.h"
#include "GpuTestHilfen.h"
#include "Videobildgeber.h"

namespace {

// Holds every render until it is opened.
struct Tor {
    std::mutex m;
    std::condition_variable cv;
    bool offen = true;
    // Renders inside the gate's wait; like offen, read and written only under m.
    int wartend = 0;

    // Needs no notify: closing wakes nobody and only holds renders that arrive later.
    void schliessen() {
        std::lock_guard<std::mutex> l(m);
        offen = false;
    }
    void oeffnen() {
        std::lock_guard<std::mutex> l(m);
        offen = true;
        // Both sides wait on this one condition variable, renders for offen and the test for
        // wartend, so every waiter is woken to check its own condition.
        cv.notify_all();
    }
    // Waits until a render stands at the closed gate.
    bool abwarten() {
        std::unique_lock<std::mutex> l(m);
        // The time limit returns false, so a render that never arrives fails the test instead of
        // hanging it.
        return cv.wait_for(l, std::chrono::seconds(30), [&] { return wartend > 0; });
    }
};

// Passes its picture through unchanged once the gate is open, which lets a test decide when a job
// ends and recognise the result by its colour.
class Toreffekt final : public EinfacherEffekt {
public:
    Toreffekt(std::string name, std::shared_ptr<Tor> tor) : EinfacherEffekt(std::move(name), "Test"), tor_(std::move(tor)) {}
    const Shadertext& shader() const override {
        // Static because the caller gets a reference; the effect draws nothing and so has no
        // shader to name.
        static const Shadertext leer;
        return leer;
    }
    void rendern(EffektSchritt& s) override {
        {
            // The inner block releases the mutex before the picture is passed on.
            std::unique_lock<std::mutex> l(tor_->m);
            ++tor_->wartend;
            tor_->cv.notify_all();
            tor_->cv.wait(l, [&] { return tor_->offen; });
            --tor_->wartend;
        }
        s.durchreichen();
    }

private:
    std::shared_ptr<Tor> tor_;
};

// Inverts each colour channel and sets alpha to one, so 200 becomes 55.
constexpr Shadereinstieg kUmkehren{"bildgeberUmkehren", Stufe::fragment, R"glsl(#line 100001 1
layout(binding = 0) uniform sampler2D bild;
void main() { farbe = vec4(1.0 - lin(bild, uv).rgb, 1.0); }
)glsl", kTestdateien};
const Shadertext kUmkehrText{&kUmkehren};

QImage videobildgeberTestFlach(QColor c, int w = 48, int h = 36) {
    QImage q(w, h, QImage::Format_RGB32);
    q.fill(c);
    return q;
}

// geber is declared last and therefore destroyed first, while the gate and the counters that its
// builder reaches through this still exist.
struct BildgeberTest : ::testing::Test {
    std::shared_ptr<Tor> tor = std::make_shared<Tor>();
    std::atomic<int> gebaut{0};
    std::atomic<bool> ersterScheitert{false};

    // The first argument builds the effects, the second runs a function it is given on the spot,
    // so no test here needs an event loop.
    Videobildgeber geber{
        [this] {
            // Counts attempts, failed ones too; only the first can fail, and only when the test
            // asked for it.
            if (++gebaut == 1 && ersterScheitert) throw std::runtime_error("kein Gerät (Test)");
            Effektliste l;
            // Two names for the same behaviour at the same gate, so tests can switch effects
            // without changing what a render does.
            for (const char* name : {"Tor", "Anders"})
                l.push_back([t = tor, name] { return std::make_unique<Toreffekt>(name, t); });
            l.push_back([] {
                return std::make_unique<Testeffekt>(
                    "Umkehren", [](EffektSchritt& s) { s.zeichnen("bildgeberUmkehren"); }, &kUmkehrText);
            });
            return std::make_unique<Videoeffekte>(l);
        },
        [](std::function<void()> f) { f(); }};

    // Blocks until the list has been delivered; the promise may live on the stack because get
    // returns only after the callback has set it.
    Videobildgeber::Liste vorbereiten() {
        std::promise<Videobildgeber::Liste> p;
        auto f = p.get_future();
        geber.vorbereiten([&](Videobildgeber::Liste l) { p.set_value(std::move(l)); });
        return f.get();
    }
    // A null effekt asks for no effect. The other arguments are fixed, so requests differ only in
    // picture, effect and strength.
    QImage bild(const QImage& q, const char* effekt, float staerke = 1.0f) {
        return geber.bild(q, effekt ? std::optional<std::string>(effekt) : std::nullopt, staerke, 0.5,
                          Vier{0.2f, 0.1f, 0.1f, 0.1f});
    }
};

// A strength of 0.001 still counts as none, 0.0011 starts a job. Equal cache keys show that the
// very same picture came back, not just an equal one.
TEST_F(BildgeberTest, OhneEffektOderStaerkeKeinAuftrag) {
    const QImage a = videobildgeberTestFlach(Qt::red);
    EXPECT_EQ(bild(a, nullptr).cacheKey(), a.cacheKey());
    EXPECT_EQ(bild(a, "Tor", 0.001f).cacheKey(), a.cacheKey());
    EXPECT_EQ(bild(a, "Tor", 0.0f).cacheKey(), a.cacheKey());
    geber.abwarten();
    EXPECT_EQ(geber.zaehler().auftraege, 0);
    EXPECT_EQ(gebaut.load(), 0);  // the effects are built only when asked
    bild(a, "Tor", 0.0011f);
    geber.abwarten();
    EXPECT_EQ(geber.zaehler().auftraege, 1);
}

TEST(Bildgeber, VorlaufEinmalMitDemErstenBildAuchOhneEffekt) {
    int vorlauf = 0;
    // The builder yields no effects at all, so the third argument's call cannot depend on a
    // working effect.
    Videobildgeber geber([] { return std::unique_ptr<Videoeffekte>(); }, [](std::function<void()> f) { f(); },
                         [&vorlauf] { ++vorlauf; });
    geber.abwarten();
    EXPECT_EQ(vorlauf, 0) << "not before a picture";
    const QImage a = videobildgeberTestFlach(Qt::green);
    EXPECT_EQ(geber.bild(a, std::nullopt, 1.0f, 0.0, {}).cacheKey(), a.cacheKey());
    EXPECT_EQ(vorlauf, 1);
    geber.bild(a, std::string("Tor"), 1.0f, 0.1, {});
    geber.bild(a, std::nullopt, 1.0f, 0.2, {});
    geber.abwarten();
    EXPECT_EQ(vorlauf, 1);
}

// Each request returns at once with what is already finished, and starts a job only if none is
// running. Closing the gate before a request keeps its job running while the test looks at the
// busy state.
TEST_F(BildgeberTest, VerwirftWaehrendBeschaeftigtUndZeigtNurDasEigeneErgebnis) {
    const auto liste = vorbereiten();
    ASSERT_EQ(liste.size(), 3u);
    const QImage rot = videobildgeberTestFlach(Qt::red), gruen = videobildgeberTestFlach(Qt::green), blau = videobildgeberTestFlach(Qt::blue);

    tor->schliessen();
    // First request: nothing finished yet, the plain picture.
    EXPECT_EQ(bild(rot, "Tor").cacheKey(), rot.cacheKey());
    // From here the job is certain to be running, so the next request must be dropped.
    ASSERT_TRUE(tor->abwarten());
    EXPECT_TRUE(geber.beschaeftigt());
    // Busy: dropped, and still nothing of this effect to show.
    EXPECT_EQ(bild(gruen, "Tor").cacheKey(), gruen.cacheKey());
    EXPECT_EQ(geber.zaehler().auftraege, 1);
    EXPECT_EQ(geber.zaehler().verworfen, 1);
    tor->oeffnen();
    geber.abwarten();
    EXPECT_FALSE(geber.beschaeftigt());

    // The finished red picture shows; a new job takes blue.
    tor->schliessen();
    // One call does both: it returns the finished red and starts the job for blue.
    QImage gezeigt = bild(blau, "Tor");
    EXPECT_EQ(gezeigt.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(gezeigt.size(), rot.size());
    ASSERT_TRUE(tor->abwarten());
    // While it runs: the last finished picture of the same effect, nothing queued.
    EXPECT_EQ(bild(gruen, "Tor").pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(geber.zaehler().verworfen, 2);
    tor->oeffnen();
    geber.abwarten();
    // This request also starts a job, for green, which has to end before the effect changes.
    EXPECT_EQ(bild(gruen, "Tor").pixelColor(3, 3), QColor(Qt::blue));
    geber.abwarten();

    // Another effect: its first request shows the plain picture.
    EXPECT_EQ(bild(rot, "Anders").cacheKey(), rot.cacheKey());
    geber.abwarten();
    EXPECT_EQ(bild(blau, "Anders").pixelColor(3, 3), QColor(Qt::red));
    geber.abwarten();
    // Back to the first: another effect finished in between, so the plain picture.
    EXPECT_EQ(bild(gruen, "Tor").cacheKey(), gruen.cacheKey());
    geber.abwarten();

    const auto z = geber.zaehler();
    // Jobs: red, blue, green for \"Tor\", red and blue for \"Anders\", then green for \"Tor\"
    // again. The two dropped ones are the green requests made while the gate was closed.
    EXPECT_EQ(z.auftraege, 6);
    EXPECT_EQ(z.verworfen, 2);
    EXPECT_EQ(z.ergebnisse, 6);
    EXPECT_EQ(gebaut.load(), 1);
    EXPECT_FALSE(geber.startFehler());
}

TEST_F(BildgeberTest, ListeNurEinmalGebaut) {
    const auto eins = vorbereiten();
    const auto zwei = vorbereiten();
    EXPECT_EQ(eins, zwei);
    EXPECT_EQ(gebaut.load(), 1);
    std::vector<std::string> namen;
    for (const auto& e : eins) namen.push_back(e.name);
    // Sorted so that the test does not depend on the list's order.
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, (std::vector<std::string>{"Anders", "Tor", "Umkehren"}));
}

TEST_F(BildgeberTest, GescheiterterBauWirdBeimNaechstenMalWiederholt) {
    // Has to be set before anything triggers the first build.
    ersterScheitert = true;
    EXPECT_TRUE(vorbereiten().empty());
    EXPECT_EQ(geber.startFehler(), "kein Gerät (Test)");
    // Render jobs find no effects: nothing finishes, the busy flag clears.
    const QImage rot = videobildgeberTestFlach(Qt::red);
    EXPECT_EQ(bild(rot, "Tor").cacheKey(), rot.cacheKey());
    geber.abwarten();
    EXPECT_FALSE(geber.beschaeftigt());
    // The jobs did not try to build again: a second attempt would have succeeded and given a
    // result, and the count below would exceed 2.
    EXPECT_EQ(geber.zaehler().ergebnisse, 0);
    EXPECT_EQ(bild(rot, "Tor").cacheKey(), rot.cacheKey());
    geber.abwarten();
    EXPECT_EQ(geber.zaehler().auftraege, 2);

    EXPECT_EQ(vorbereiten().size(), 3u);
    EXPECT_EQ(gebaut.load(), 2);
    EXPECT_FALSE(geber.startFehler());
    bild(rot, "Tor");
    geber.abwarten();
    EXPECT_EQ(geber.zaehler().ergebnisse, 1);
}

TEST_F(BildgeberTest, FarbenKommenUnvertauschtZurueck) {
    vorbereiten();
    // Three different channel values, so swapped red and blue would show as 245 and 55.
    const QImage q = videobildgeberTestFlach(QColor(200, 100, 10), 20, 10);
    bild(q, "Umkehren");
    // The first request only starts the job; its result comes with the second, after the wait.
    geber.abwarten();
    const QImage aus = bild(q, "Umkehren");
    ASSERT_EQ(aus.size(), q.size());
    const QColor c = aus.pixelColor(7, 4);
    EXPECT_NEAR(c.red(), 55, 1);
    EXPECT_NEAR(c.green(), 155, 1);
    EXPECT_NEAR(c.blue(), 245, 1);
    EXPECT_EQ(c.alpha(), 255);
    // Unknown names give nothing; the plain picture stays.
    const QImage b = videobildgeberTestFlach(Qt::green);
    bild(b, "Gibt es nicht");
    geber.abwarten();
    EXPECT_EQ(bild(b, "Gibt es nicht").cacheKey(), b.cacheKey());
}

TEST(Bildwandlung, HinUndZurueck) {
    QImage q(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) q.setPixelColor(x, y, QColor(x * 40, y * 70, 9));
    BGRABild b = zuBGRA(q);
    ASSERT_EQ(b.breite, 5);
    ASSERT_EQ(b.hoehe, 3);
    // Pixel (4, 2) was painted with red 4 * 40 = 160, green 2 * 70 = 140 and blue 9.
    EXPECT_EQ(b.pixel(4, 2)[0], 9);    // blue
    EXPECT_EQ(b.pixel(4, 2)[1], 140);  // green
    EXPECT_EQ(b.pixel(4, 2)[2], 160);  // red
    EXPECT_EQ(b.pixel(4, 2)[3], 255);
    const QImage z = zuQImage(std::move(b));
    EXPECT_EQ(z.format(), QImage::Format_ARGB32_Premultiplied);
    // With alpha at 255 premultiplying changes nothing, so the way back is exact.
    EXPECT_EQ(z.convertToFormat(QImage::Format_RGB32), q);
    // Other formats are converted first; null stays empty.
    const QImage rgb888 = q.convertToFormat(QImage::Format_RGB888);
    // Rows of five RGB888 pixels take 15 bytes and are padded to 16, so equal data also shows that
    // the padding does not get in.
    EXPECT_EQ(zuBGRA(rgb888).daten, zuBGRA(q).daten);
    EXPECT_EQ(zuBGRA(QImage()).breite, 0);
    EXPECT_TRUE(zuQImage(BGRABild()).isNull());
}

}  // namespace
