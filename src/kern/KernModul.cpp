#include "KernModul.h"

#include <memory>

#include "Metronom.h"
#include "Schnalzerkennung.h"

void KernModul::registrieren(Behaelter& behaelter) const {
    const Kernkonfiguration k = konfiguration;

    behaelter.registriereInstanz<Kernkonfiguration>("", std::make_shared<Kernkonfiguration>(k));

    // TODO: Schleifenverbund (anzahl = spuren, abtastrate, maxSekunden) goes
    // here, between the configuration and the snap detector, once the loop
    // group is part of the core.

    behaelter.registriere<Schnalzerkennung>("", Lebensdauer::einzeln, [k](Behaelter&) {
        return std::make_shared<Schnalzerkennung>(k.abtastrate, 256);
    });
    behaelter.registriere<Metronom>("", Lebensdauer::einzeln,
                                    [k](Behaelter&) { return std::make_shared<Metronom>(k.abtastrate); });

    // TODO: still to be registered here, in this order, once they are part of
    // the core:
    //   EffektFabrik "delay" (VerzoegerungFabrik) and "hall" (HallFabrik);
    //   Ringdarstellung "wellenform" (Wellenformring), "spektrum"
    //   (Spektralring: 24 bands, FFT 1024, 60 Hz to 12000 Hz, 60 dB range)
    //   and "farbwelle" (Farbwellenring);
    //   Pegelverteiler, unnamed, whose factory collects every Pegelsenke
    //   registered at its first resolution (aufloeseAlle<Pegelsenke>).
}
