// The glitch-retro family: realtime glitch, datamosh, pixel sorting and the old film.

#include "NativDatamosh.h"
#include "NativPixelSort.h"
#include "NativRealtimeGlitch.h"
#include "NativUralterFilm.h"

void familie_glitch(Effektliste& liste) {
    effektAnmelden<NativRealtimeGlitch>(liste);
    effektAnmelden<NativDatamosh>(liste);
    effektAnmelden<NativPixelSort>(liste);
    effektAnmelden<NativUralterFilm>(liste);
}
