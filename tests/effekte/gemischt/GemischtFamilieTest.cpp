// The mixed family as the program sees it: every member registered under its
// name and group, shown in the effect menu with its title, rendering every
// pixel opaque without a kernel error.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GemischtHilfen.h"
#include "Gemischt.h"
#include "Videoeffekte.h"

// Fills an Effektliste from the mixed family and checks it from two sides: as the entries
// Videoeffekte lists for the menu, and as effects drawing frames on a Pruefstand. Registration
// comes first in both tests, because the menu and the engine are built from that list. Errors
// gather in the engine while frames are drawn, so they are read once at the end.
TEST(GemischtFamilie, ImMenuMitGruppeUndTitel) {
    Effektliste l;
    NativGemischt::effekte(l);
    Videoeffekte v(l);
    struct Zeile {
        std::string name;
        std::string titel;
        std::string gruppe;
    };
    // The rows stand in the expected menu order, since the comparison goes by index. A title may
    // differ from the name, as with Matrix-Code, and lookups use the name.
    const std::vector<Zeile> soll = {
        {"Kontur-Magnetfeld", "Kontur-Magnetfeld", "Kontur-Labor"},
        {"Silhouetten-Wellen", "Silhouetten-Wellen", "Kontur-Labor"},
        {"Lichtskulptur", "Lichtskulptur", "Kontur-Labor"},
        {"Kontur-Partikel", "Kontur-Partikel", "Kontur-Labor"},
        {"Matrix-Code", "Code-Regen", "Raum & Illusion"},
        {"Kaleidoskop-Tunnel", "Kaleidoskop-Tunnel", "Raum & Illusion"},
        {"Zeitwelle", "Zeitwelle", "Raum & Illusion"},
        {"Droste-Spirale", "Bild-im-Bild-Spirale", "Raum & Illusion"},
        {"Sand-Zerfall", "Sand-Zerfall", "Natur & Material"},
        {"Bio-Wucherung", "Bio-Wucherung", "Natur & Material"},
        {"Audio+Video Glitch", "Audio+Video Glitch", "Audio-reaktiv"},
        {"Klang-Beben", "Klang-Beben", "Audio-reaktiv"},
    };
    const auto liste = v.liste();
    ASSERT_EQ(liste.size(), soll.size());
    for (size_t i = 0; i < soll.size(); ++i) {
        EXPECT_EQ(liste[i].name, soll[i].name);
        EXPECT_EQ(liste[i].titel, soll[i].titel);
        EXPECT_EQ(liste[i].kategorie, soll[i].gruppe);
        EXPECT_TRUE(v.nativ().optionen(soll[i].name).empty());
        EXPECT_FALSE(v.nativ().nutztZellen(soll[i].name));
    }
}

TEST(GemischtFamilie, JedesMitgliedRendertDeckendOhneFehler) {
    Effektliste l;
    NativGemischt::effekte(l);
    Pruefstand p{l};
    const BGRABild ein = testbild::verlauf(40, 30);
    ASSERT_EQ(p.nativ.namen().size(), 12u);
    for (const std::string& name : p.nativ.namen()) {
        // The second frame, at time 1.1, runs on whatever state the first one left behind.
        for (int i = 0; i < 2; ++i) {
            const BGRABild a = p.rendern(ein, {name}, 1.0 + 0.1 * i, 1.0f, {}, Vier{0.6f, 0.5f, 0.4f, 0.3f});
            ASSERT_EQ(a.breite, 40) << name;
            bool deckend = true;
            // Alpha is the fourth byte of a pixel, hence the start at 3.
            for (size_t k = 3; k < a.daten.size(); k += 4) deckend = deckend && a.daten[k] == 255;
            EXPECT_TRUE(deckend) << name;
        }
    }
    // The message is evaluated only on failure, so the empty optional is not dereferenced.
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
    EXPECT_TRUE(p.nativ.shaderFehler().empty());
}
