/*
 * Enters the configuration and the factories for the engine's loop, detection, metronome, effect,
 * display and level services into a container. The factories receive their settings through
 * captured copies or fixed arguments; the level fan-out instead asks the container for its sinks
 * when it is built.
 */
#include "KernModul.h"

#include <memory>

#include "Darstellung.h"
#include "Effekte.h"
#include "Metronom.h"
#include "Pegel.h"
#include "Schleifenverbund.h"
#include "Schnalzerkennung.h"

void KernModul::registrieren(Behaelter& behaelter) const {
    // The lambdas capture this copy by value, so they stay valid after this call and do not depend
    // on the module object.
    const Kernkonfiguration k = konfiguration;

    // The registered object is a separate copy: changing it would not alter the values the
    // factories captured.
    behaelter.registriereInstanz<Kernkonfiguration>("", std::make_shared<Kernkonfiguration>(k));
    behaelter.registriere<Schleifenverbund>("", Lebensdauer::einzeln, [k](Behaelter&) {
        return std::make_shared<Schleifenverbund>(k.spuren, k.abtastrate, k.maxSekunden);
    });
    behaelter.registriere<Schnalzerkennung>("", Lebensdauer::einzeln, [k](Behaelter&) {
        return std::make_shared<Schnalzerkennung>(k.abtastrate, 256);
    });
    behaelter.registriere<Metronom>("", Lebensdauer::einzeln,
                                    [k](Behaelter&) { return std::make_shared<Metronom>(k.abtastrate); });

    // Both factories share one type, so the name tells them apart; the names equal the raw values
    // of EffektArt.
    behaelter.registriere<EffektFabrik>("delay", Lebensdauer::einzeln,
                                        [](Behaelter&) { return std::make_shared<VerzoegerungFabrik>(); });
    behaelter.registriere<EffektFabrik>("hall", Lebensdauer::einzeln,
                                        [](Behaelter&) { return std::make_shared<HallFabrik>(); });

    // The ring displays likewise differ by name under one common type.
    behaelter.registriere<Ringdarstellung>("wellenform", Lebensdauer::einzeln,
                                           [](Behaelter&) { return std::make_shared<Wellenformring>(); });
    behaelter.registriere<Ringdarstellung>("spektrum", Lebensdauer::einzeln, [](Behaelter&) {
        return std::make_shared<Spektralring>(24, 1024, 60.0, 12000.0, 60.0f);
    });
    behaelter.registriere<Ringdarstellung>("farbwelle", Lebensdauer::einzeln,
                                           [](Behaelter&) { return std::make_shared<Farbwellenring>(); });

    // The sinks are collected when the fan-out is first resolved: one
    // registered later does not reach it.
    behaelter.registriere<Pegelverteiler>("", Lebensdauer::einzeln, [](Behaelter& b) {
        return std::make_shared<Pegelverteiler>(b.aufloeseAlle<Pegelsenke>());
    });
}
