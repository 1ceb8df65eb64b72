#pragma once
// The core's one module: registers the long-lived core services in a
// container from one configuration.

#include <cstdint>

#include "Behaelter.h"

struct Kernkonfiguration {
    double abtastrate = 0.0;   // engine sample rate, Hz
    int64_t spuren = 0;        // number of tracks
    double maxSekunden = 0.0;  // longest loop per track, seconds
    int64_t segmente = 0;      // angular segments of the ring displays
};

VINDORA_WERTDIENST(Kernkonfiguration);

struct KernModul final : Modul {
    Kernkonfiguration konfiguration;

    explicit KernModul(Kernkonfiguration k) : konfiguration(k) {}

    // All entries are `einzeln`; the host registers a further KernModul when
    // it rebuilds the core, and the newer entries win.
    void registrieren(Behaelter& behaelter) const override;
};
