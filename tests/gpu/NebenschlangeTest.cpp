// The GPU's second queue: jobs run on a thread of their own in a context
// that shares the effect context's objects, see what that context issued
// before them, keep their order, run their completion handlers after their
// work, and let the effect thread go on meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "GpuTestHilfen.h"
#include "Nebenschlange.h"
#include "Puffer.h"

namespace {

// w[i] = w[i] * 10 + extra.x for the first extra.y entries.
constexpr Shadereinstieg kNsSchritt{"nsSchritt", Stufe::compute, R"glsl(#line 100001 1
layout(local_size_x = 8) in;
layout(std430, binding = 1) buffer Werte { uint w[]; } werte;
void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i < uint(u.extra.y)) werte.w[i] = werte.w[i] * 10u + uint(u.extra.x);
}
)glsl", kTestdateien};

const Shadertext kNsText{&kNsSchritt};

struct NebenschlangeTest : ::testing::Test {
    Pruefstand p{{[] { return std::make_unique<Testeffekt>("Test", nullptr, &kNsText); }}};

    // One pass of nsSchritt over `n` entries of `b` in the pass `s`.
    static void schritt(EffektSchritt& s, const Puffer& b, int n, int ziffer) {
        s.rechnen("nsSchritt", {}, {&b}, n, 1, Vier{static_cast<float>(ziffer), static_cast<float>(n), 0, 0});
    }
    // A job running one pass on the queue's context.
    Nebenschlange::Arbeit auftrag(const Puffer& b, int n, int ziffer, std::function<void()> danach = {}) {
        NativeBildeffekte* bib = &p.nativ;
        return [bib, &b, n, ziffer, danach](GPU& gpu, Befehlspuffer& cb) {
            Textur leer;
            EffektSchritt s(cb, gpu, leer, leer, EffektUniforms{}, *bib, nullptr);
            schritt(s, b, n, ziffer);
            if (danach) cb.beiAbschluss(danach);
        };
    }
    std::vector<uint32_t> lesen(const Puffer& b, int n) {
        p.gpu.aktivieren();
        std::vector<uint32_t> w(static_cast<size_t>(n));
        b.lesen(w.data(), w.size() * 4);
        return w;
    }
};

}  // namespace

TEST_F(NebenschlangeTest, AuftraegeSehenDenKontextUndBehaltenIhreReihenfolge) {
    p.gpu.aktivieren();
    ASSERT_NE(p.nativ.computePipeline("nsSchritt"), nullptr);
    Nebenschlange* q = p.gpu.nebenschlange();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(p.gpu.nebenschlange(), q) << "one queue per device";
    // Made and filled in the effect context just before the jobs.
    Puffer b = Puffer::erzeugen(16 * 4);
    std::vector<uint32_t> anfang(16);
    for (uint32_t i = 0; i < 16; ++i) anfang[i] = i;
    ASSERT_TRUE(b.schreiben(anfang.data(), anfang.size() * 4));
    // Handlers run after the job's work, in order, off the effect thread.
    std::mutex m;
    std::vector<std::vector<uint32_t>> gesehen;
    std::vector<std::thread::id> faeden;
    auto merken = [&] {
        std::vector<uint32_t> w(16);
        b.lesen(w.data(), w.size() * 4);  // in the queue's context
        std::lock_guard<std::mutex> l(m);
        gesehen.push_back(w);
        faeden.push_back(std::this_thread::get_id());
    };
    ASSERT_TRUE(q->einreihen(auftrag(b, 16, 1, merken)));
    ASSERT_TRUE(q->einreihen(auftrag(b, 8, 2, merken)));
    ASSERT_TRUE(q->einreihen(auftrag(b, 16, 3, merken)));
    q->abwarten();
    EXPECT_EQ(q->offen(), 0);
    ASSERT_EQ(gesehen.size(), 3u);
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t eins = i * 10 + 1;
        const uint32_t zwei = i < 8 ? eins * 10 + 2 : eins;
        EXPECT_EQ(gesehen[0][i], eins) << i;
        EXPECT_EQ(gesehen[1][i], zwei) << i;
        EXPECT_EQ(gesehen[2][i], zwei * 10 + 3) << i;
    }
    for (const auto& f : faeden) EXPECT_NE(f, std::this_thread::get_id());
    // The effect context sees the result too.
    EXPECT_EQ(lesen(b, 16), gesehen[2]);
}

TEST_F(NebenschlangeTest, EffektfadenWartetNichtUndEndeVerwirftWartende) {
    p.gpu.aktivieren();
    ASSERT_NE(p.nativ.computePipeline("nsSchritt"), nullptr);
    Nebenschlange* q = p.gpu.nebenschlange();
    ASSERT_NE(q, nullptr);
    Puffer b = Puffer::erzeugen(8 * 4);
    // The first job holds the queue until the effect thread has rendered.
    std::mutex m;
    std::condition_variable cv;
    bool los = false, angefangen = false;
    std::atomic<int> gelaufen{0};
    ASSERT_TRUE(q->einreihen([&](GPU&, Befehlspuffer&) {
        std::unique_lock<std::mutex> l(m);
        angefangen = true;
        cv.notify_all();
        cv.wait(l, [&] { return los; });
        ++gelaufen;
    }));
    ASSERT_TRUE(q->einreihen(auftrag(b, 8, 5, [&] { ++gelaufen; })));
    EXPECT_EQ(q->offen(), 2);
    // Meanwhile the effect context renders.
    const BGRABild bild = p.rendern(testbild::verlauf(8, 6), {"Test"}, 0.0);
    EXPECT_EQ(bild.breite, 8);
    EXPECT_EQ(gelaufen.load(), 0);
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return angefangen; });
    }
    // Ending lets the running job finish and drops the waiting one, whose
    // handler never runs; a later request makes a new queue.
    q->beenden();
    EXPECT_FALSE(q->einreihen(auftrag(b, 8, 7)));
    {
        std::lock_guard<std::mutex> l(m);
        los = true;
    }
    cv.notify_all();
    p.gpu.nebenschlangeSchliessen();
    EXPECT_EQ(gelaufen.load(), 1);
    EXPECT_EQ(lesen(b, 8), std::vector<uint32_t>(8, 0u));
    Nebenschlange* neu = p.gpu.nebenschlange();
    ASSERT_NE(neu, nullptr);
    ASSERT_TRUE(neu->einreihen(auftrag(b, 8, 5)));
    neu->abwarten();
    EXPECT_EQ(lesen(b, 8), std::vector<uint32_t>(8, 5u));
}

// While the effect thread renders a frame the queue holds back its passes,
// but only for a bounded time each: a frame that never ends (or frames
// back to back) must not starve it. The results are the same as without.
TEST_F(NebenschlangeTest, BilderGehenVorOhneDassDieSchlangeVerhungert) {
    p.gpu.aktivieren();
    ASSERT_NE(p.nativ.computePipeline("nsSchritt"), nullptr);
    Nebenschlange* q = p.gpu.nebenschlange();
    ASSERT_NE(q, nullptr);
    Puffer b = Puffer::erzeugen(8 * 4);
    std::vector<uint32_t> anfang(8, 1);
    ASSERT_TRUE(b.schreiben(anfang.data(), anfang.size() * 4));
    {
        const GPU::Vordergrund bild(p.gpu);
        const GPU::Vordergrund nochEins(p.gpu);  // nested frames count up and down
        for (int ziffer = 1; ziffer <= 3; ++ziffer) ASSERT_TRUE(q->einreihen(auftrag(b, 8, ziffer)));
        q->abwarten();  // returns although the frames are still being rendered
        EXPECT_EQ(q->offen(), 0);
    }
    // With the frames done the queue runs without holding back.
    ASSERT_TRUE(q->einreihen(auftrag(b, 8, 4)));
    q->abwarten();
    for (uint32_t w : lesen(b, 8)) EXPECT_EQ(w, 11234u);
}
