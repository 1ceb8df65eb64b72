// The background face search of "Optik Bokeh": throttle, one search at a
// time, a private copy of the frame, the largest face, and failures.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "NativFOFokusSuche.h"
#include "Zeit.h"

namespace {

// A finder that reports given faces, counts its calls, remembers the first
// pixel it saw and, while `halten` is set, waits until released.
class Testfinder : public FOGesichtsfinder {
public:
    std::vector<FOGesichtsrechteck> finden(const BGRABild& bild) const override {
        std::unique_lock<std::mutex> l(m_);
        ++aufrufe_;
        erstesPixel_ = bild.daten.empty() ? -1 : bild.daten[0];
        frei_.wait(l, [&] { return !halten_; });
        if (werfen_) throw std::runtime_error("kaputt");
        return gesichter_;
    }
    void halten(bool h) {
        {
            std::lock_guard<std::mutex> l(m_);
            halten_ = h;
        }
        frei_.notify_all();
    }
    void gesichter(std::vector<FOGesichtsrechteck> g, bool werfen = false) {
        std::lock_guard<std::mutex> l(m_);
        gesichter_ = std::move(g);
        werfen_ = werfen;
    }
    int aufrufe() const {
        std::lock_guard<std::mutex> l(m_);
        return aufrufe_;
    }
    int erstesPixel() const {
        std::lock_guard<std::mutex> l(m_);
        return erstesPixel_;
    }

private:
    mutable std::mutex m_;
    mutable std::condition_variable frei_;
    mutable int aufrufe_ = 0;
    mutable int erstesPixel_ = -1;
    bool halten_ = false;
    bool werfen_ = false;
    std::vector<FOGesichtsrechteck> gesichter_;
};

// Releases a held finder and waits for the queue, also when a check fails.
struct Aufraeumen {
    Testfinder& f;
    ~Aufraeumen() {
        f.halten(false);
        NativFOFokusSuche::abwarten();
    }
};

BGRABild bild(uint8_t wert) {
    BGRABild b(4, 3);
    std::fill(b.daten.begin(), b.daten.end(), wert);
    return b;
}

TEST(FokusSuche, DrosselUndNurEineSucheZurZeit) {
    Zeit::Ersatz uhr(100.0);
    auto finder = std::make_shared<Testfinder>();
    Aufraeumen aufraeumen{*finder};
    NativFOFokusSuche suche(finder);
    const BGRABild b = bild(7);

    suche.anstossen(nullptr);  // no picture: nothing starts
    NativFOFokusSuche::abwarten();
    EXPECT_EQ(finder->aufrufe(), 0);

    suche.anstossen(&b);  // the first search starts at once after creation
    NativFOFokusSuche::abwarten();
    EXPECT_EQ(finder->aufrufe(), 1);

    uhr.weiter(0.2);  // 0.2 s later: too soon
    suche.anstossen(&b);
    NativFOFokusSuche::abwarten();
    EXPECT_EQ(finder->aufrufe(), 1);

    uhr.weiter(0.11);  // 0.31 s after the first start
    finder->halten(true);
    suche.anstossen(&b);
    EXPECT_TRUE(suche.laeuft());
    uhr.weiter(1.0);  // running: ignored even long after 0.3 s
    suche.anstossen(&b);
    suche.anstossen(&b);
    finder->halten(false);
    NativFOFokusSuche::abwarten();
    EXPECT_EQ(finder->aufrufe(), 2);
    EXPECT_FALSE(suche.laeuft());

    uhr.weiter(0.3);  // after the 0.3 s from the last start, a new one may begin
    suche.anstossen(&b);
    NativFOFokusSuche::abwarten();
    EXPECT_EQ(finder->aufrufe(), 3);
}

TEST(FokusSuche, SuchtAufEinerKopieDesBildes) {
    Zeit::Ersatz uhr(5.0);
    auto finder = std::make_shared<Testfinder>();
    Aufraeumen aufraeumen{*finder};
    NativFOFokusSuche suche(finder);
    finder->halten(true);
    BGRABild b = bild(11);
    suche.anstossen(&b);
    // The next frame overwrites the caller's buffer while the search waits.
    std::fill(b.daten.begin(), b.daten.end(), 99);
    b.daten.clear();
    b.daten.shrink_to_fit();
    finder->halten(false);
    NativFOFokusSuche::abwarten();
    EXPECT_EQ(finder->erstesPixel(), 11);
}

TEST(FokusSuche, GroesstesGesichtUndFehlschlaege) {
    Zeit::Ersatz uhr(0.0);
    auto finder = std::make_shared<Testfinder>();
    Aufraeumen aufraeumen{*finder};
    NativFOFokusSuche suche(finder);
    const BGRABild b = bild(1);
    EXPECT_FALSE(suche.gesicht());

    finder->gesichter({{0.1f, 0.1f, 0.1f, 0.2f}, {0.5f, 0.2f, 0.3f, 0.4f}, {0.0f, 0.6f, 0.3f, 0.4f}});
    suche.anstossen(&b);
    NativFOFokusSuche::abwarten();
    ASSERT_TRUE(suche.gesicht());
    EXPECT_FLOAT_EQ(suche.gesicht()->x, 0.65f);  // the earlier of the two equal heights
    EXPECT_FLOAT_EQ(suche.gesicht()->y, 0.4f);
    EXPECT_FLOAT_EQ(suche.gesicht()->hoehe, 0.4f);

    uhr.weiter(0.5);
    finder->gesichter({{0.1f, 0.1f, 0.1f, 0.2f}}, true);  // a failing search clears the face
    suche.anstossen(&b);
    NativFOFokusSuche::abwarten();
    EXPECT_FALSE(suche.gesicht());
    EXPECT_FALSE(suche.laeuft());

    uhr.weiter(0.5);
    finder->gesichter({{0.1f, 0.1f, 0.1f, 0.2f}});
    suche.anstossen(&b);
    NativFOFokusSuche::abwarten();
    ASSERT_TRUE(suche.gesicht());
    uhr.weiter(0.5);
    finder->gesichter({});  // no face: cleared as well
    suche.anstossen(&b);
    NativFOFokusSuche::abwarten();
    EXPECT_FALSE(suche.gesicht());
}

TEST(FokusSuche, DieFamilieFindetOhneSehschichtNichts) {
    EXPECT_TRUE(FOGesichtsfinder::aktuell()->finden(bild(3)).empty());
    auto finder = std::make_shared<Testfinder>();
    FOGesichtsfinder::setzen(finder);
    EXPECT_EQ(FOGesichtsfinder::aktuell(), finder);
    FOGesichtsfinder::setzen(nullptr);
    EXPECT_NE(FOGesichtsfinder::aktuell(), nullptr);
    EXPECT_TRUE(FOGesichtsfinder::aktuell()->finden(bild(3)).empty());
}

TEST(FokusSuche, ArbeitUeberlebtDieSuche) {
    Zeit::Ersatz uhr(0.0);
    auto finder = std::make_shared<Testfinder>();
    Aufraeumen aufraeumen{*finder};
    finder->halten(true);
    {
        NativFOFokusSuche suche(finder);
        const BGRABild b = bild(1);
        suche.anstossen(&b);
    }  // the effect goes away while its search waits
    finder->halten(false);
    NativFOFokusSuche::abwarten();
    EXPECT_EQ(finder->aufrufe(), 1);
}

}  // namespace
