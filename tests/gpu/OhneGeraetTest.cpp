// Without any GPU device (the test runs with a driver path that holds no
// driver): the context reports keinGeraet, and a caller that offers the
// effect list this way shows none and goes on.

#include <gtest/gtest.h>

#include <memory>

#include "GPU.h"
#include "Videoeffekte.h"

namespace {

TEST(OhneGeraet, KeinKontextUndLeereEffektliste) {
    try {
        GPU gpu;
        FAIL() << "a context without a driver: " << gpu.beschreibung();
    } catch (const GPUFehler& f) {
        EXPECT_EQ(f.fall, GPUFehler::Fall::keinGeraet);
    }
    std::unique_ptr<Videoeffekte> effekte;
    std::vector<Videoeffekte::Eintrag> liste;
    try {
        effekte = std::make_unique<Videoeffekte>(Effektliste{});
        liste = effekte->liste();
    } catch (const GPUFehler&) {
    }
    EXPECT_EQ(effekte, nullptr);
    EXPECT_TRUE(liste.empty());
}

}  // namespace
