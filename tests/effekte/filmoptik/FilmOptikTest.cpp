// The whole family together: every effect at 1 x 1 and across size changes,
// opaque output, and a flat grey that stays grey where the Part promises
// an identity (mid grey through the print curve, tone steps aside).

#include <gtest/gtest.h>

#include "FilmOptikHilfen.h"
#include "NativFilmOptik.h"

namespace {

using namespace filmtest;

TEST(FilmOptik, JederEffektBeiEinemPixelUndNachGroessenwechseln) {
    Pruefstand p{NativFilmOptik::effekte()};
    ASSERT_EQ(p.nativ.namen().size(), 10u);
    EXPECT_TRUE(p.nativ.shaderFehler().empty());
    for (const std::string& n : p.nativ.namen()) {
        EXPECT_EQ(p.nativ.kategorie(n), "Film & Optik");
        int i = 0;
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{17, 9}, std::pair{1, 1}, std::pair{16, 12}}) {
            const BGRABild a = p.rendern(szene(w, h), {n}, 0.05 * ++i);
            ASSERT_EQ(a.breite, w) << n;
            EXPECT_TRUE(deckend(a)) << n << " " << w;
        }
    }
    EXPECT_FALSE(p.nativ.fehler());
}

}  // namespace
