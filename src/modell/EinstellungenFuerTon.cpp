/*
 * Answers the engine host's questions by reading the matching setting anew on each call. Nothing
 * is cached here, so a value written meanwhile shows with the next call. lesen() has already
 * applied defaults, choices and ranges, so the values pass on unchecked, with texts turned from
 * QString into UTF-8 strings.
 */
#include "EinstellungenFuerTon.h"

#include "Einstellungen.h"

std::string EinstellungenFuerTon::ausgangGeraet() const { return Einstellungen::ausgangGeraet.lesen().toStdString(); }

std::string EinstellungenFuerTon::eingangGeraet() const { return Einstellungen::eingangGeraet.lesen().toStdString(); }

int64_t EinstellungenFuerTon::puffer() const { return Einstellungen::puffer.lesen(); }

bool EinstellungenFuerTon::echoUnterdruecken() const { return Einstellungen::echoUnterdruecken.lesen(); }

std::string EinstellungenFuerTon::eingangKanaele() const { return Einstellungen::eingangKanaele.lesen().toStdString(); }

// A stored -250 arrives as -1, meaning automatic; 5000 arrives as 1000.
double EinstellungenFuerTon::latenzMs() const { return Einstellungen::latenzMs.lesen(); }

bool EinstellungenFuerTon::zeitdehnen() const { return Einstellungen::zeitdehnen.lesen(); }

bool EinstellungenFuerTon::slip() const { return Einstellungen::slip.lesen(); }

double EinstellungenFuerTon::anlaufZeit() const { return Einstellungen::anlaufZeit.lesen(); }

double EinstellungenFuerTon::handStillNach() const { return Einstellungen::handStillNach.lesen(); }

double EinstellungenFuerTon::metronomLautstaerke() const { return Einstellungen::metronomLautstaerke.lesen(); }
