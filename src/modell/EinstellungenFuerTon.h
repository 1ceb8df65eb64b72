#pragma once
// The engine host's view of the settings, read through the checked facade.

#include "TonEinstellungen.h"

class EinstellungenFuerTon final : public TonEinstellungen {
public:
    std::string ausgangGeraet() const override;
    std::string eingangGeraet() const override;
    int64_t puffer() const override;
    bool echoUnterdruecken() const override;
    std::string eingangKanaele() const override;
    double latenzMs() const override;
    bool zeitdehnen() const override;
    bool slip() const override;
    double anlaufZeit() const override;
    double handStillNach() const override;
    double metronomLautstaerke() const override;
};
