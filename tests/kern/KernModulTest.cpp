/*
 * Checks that a KernModul, once handed to the container, makes the core services resolvable and
 * that they carry the values of its Kernkonfiguration. Each round builds a fresh container,
 * registers a level sink first and the module second, then resolves services by type, and by name
 * where several share one type. Order matters: the fan-out's list of sinks is fixed when it is
 * first resolved, and a second module changes what a resolve without a name returns.
 */
#include "KernModul.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Behaelter.h"
#include "Darstellung.h"
#include "Effekte.h"
#include "Metronom.h"
#include "Pegel.h"
#include "Schleifenverbund.h"
#include "Schnalzerkennung.h"

using Namen = std::vector<std::string>;

TEST(KernModul, RegistriertJedenKerndienstUnterSeinemNamen) {
    for (const double rate : {48000.0, 44100.0}) {
        Behaelter b;
        // The interface's sink comes first, as the model registers it before the host.
        const auto oberflaeche = std::make_shared<Pegelspeicher>();
        b.registriereInstanz<Pegelsenke>("oberflaeche", oberflaeche);
        const KernModul kern{Kernkonfiguration{rate, 5, 2.0, 360}};
        b.registriere({&kern});

        const auto verbund = b.aufloese<Schleifenverbund>();
        // Resolving again must give the same object, since all users have to share one loop group.
        EXPECT_EQ(b.aufloese<Schleifenverbund>(), verbund);
        EXPECT_EQ(verbund->anzahl(), 5);
        EXPECT_EQ(verbund->abtastrate(), rate);
        // Two seconds make 96000 samples at 48000 Hz and 88200 at 44100 Hz.
        EXPECT_EQ(verbund->kapazitaet(), static_cast<int64_t>(2.0 * rate));
        EXPECT_EQ(verbund->spur(4).kapazitaet(), verbund->kapazitaet());

        EXPECT_EQ(b.namen<EffektFabrik>(), (Namen{"delay", "hall"}));
        EXPECT_EQ(b.aufloese<EffektFabrik>("delay")->art(), EffektArt::delay);
        EXPECT_EQ(b.aufloese<EffektFabrik>("hall")->art(), EffektArt::hall);
        EXPECT_EQ(b.aufloese<EffektFabrik>()->art(), EffektArt::hall);  // the newest wins

        const Namen ringe{"wellenform", "spektrum", "farbwelle"};
        EXPECT_EQ(b.namen<Ringdarstellung>(), ringe);
        for (const std::string& name : ringe) EXPECT_EQ(b.aufloese<Ringdarstellung>(name)->name(), name);
        const auto spektrum = std::dynamic_pointer_cast<Spektralring>(b.aufloese<Ringdarstellung>("spektrum"));
        // Stops here on a failed cast, before the null pointer would be read below.
        ASSERT_NE(spektrum, nullptr);
        EXPECT_EQ(spektrum->baender, 24);
        EXPECT_EQ(spektrum->fftLaenge, 1024);
        EXPECT_EQ(spektrum->tiefsteFrequenz, 60.0);
        EXPECT_EQ(spektrum->hoechsteFrequenz, 12000.0);
        EXPECT_EQ(spektrum->dynamikDB, 60.0f);

        for (const bool da : {b.istRegistriert<Kernkonfiguration>(), b.istRegistriert<Schnalzerkennung>(),
                              b.istRegistriert<Metronom>(), b.istRegistriert<Pegelverteiler>()})
            EXPECT_TRUE(da);
        // These services are registered without a name, so the name list of their type stays empty
        // although the type resolves.
        for (const Namen& namen : {b.namen<Kernkonfiguration>(), b.namen<Schleifenverbund>(),
                                   b.namen<Schnalzerkennung>(), b.namen<Metronom>(), b.namen<Pegelverteiler>()})
            EXPECT_TRUE(namen.empty());

        // The fan-out holds the sinks registered before its first resolution only.
        b.registriereInstanz<Pegelsenke>("spaet", std::make_shared<Pegelspeicher>());
        // This is the first resolution, so "spaet" still gets in beside "oberflaeche";
        // istRegistriert above must not have built the fan-out already.
        const auto verteiler = b.aufloese<Pegelverteiler>();
        ASSERT_EQ(verteiler->anzahl(), 2);
        EXPECT_EQ(verteiler->senken()[0], oberflaeche);
        b.registriereInstanz<Pegelsenke>("noch spaeter", std::make_shared<Pegelspeicher>());
        EXPECT_EQ(b.aufloese<Pegelverteiler>()->anzahl(), 2);
        verteiler->verteile(Pegelbild{{0.5f}, 0.25f, 0.0f});
        EXPECT_EQ(oberflaeche->aufrufe, 1);

        // A rebuild at another rate: the newer group wins.
        const KernModul neu{Kernkonfiguration{96000.0, 5, 2.0, 360}};
        b.registriere({&neu});
        EXPECT_NE(b.aufloese<Schleifenverbund>(), verbund);
        EXPECT_EQ(b.aufloese<Schleifenverbund>()->abtastrate(), 96000.0);
        // Equal names do not replace each other: three rings from each module make six entries.
        EXPECT_EQ(b.namen<Ringdarstellung>().size(), 6u);
    }
}

TEST(KernModul, VerteilerOhneSenkenIstLeer) {
    Behaelter b;
    const KernModul kern{Kernkonfiguration{48000.0, 1, 1.0, 360}};
    b.registriere({&kern});
    // With no sink registered the fan-out must still resolve, as an empty one.
    EXPECT_EQ(b.aufloese<Pegelverteiler>()->anzahl(), 0);
}
