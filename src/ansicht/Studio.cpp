/*
 * Picks the palette colour for a track or a track state and splits a QColor into its red, green
 * and blue parts.
 */
#include "Studio.h"

#include "Zahlen.h"

QColor Studio::spurFarbe(int64_t index) {
    // Index 7 takes entry 2, so the colours repeat after five tracks.
    const RGB& f = spurFarben[static_cast<size_t>(Zahl::modulo(index, int64_t{5}))];
    return srgb(f.r, f.g, f.b);
}

QColor Studio::zustandsfarbe(Spurzustand zustand, bool overdub) {
    switch (zustand) {
        case Spurzustand::wartet:
            return srgb(0.95, 0.75, 0.30);
        case Spurzustand::aufnahme:
            return srgb(0.90, 0.25, 0.22);
        case Spurzustand::wiedergabe:
            return overdub ? srgb(0.95, 0.60, 0.20) : srgb(0.40, 0.78, 0.45);
        case Spurzustand::pause:
            return srgb(0.85, 0.78, 0.35);
        // An empty track shares the grey below with any value outside the enum.
        case Spurzustand::leer:
            break;
    }
    return grau(0.55);
}

Studio::RGB Plattform::rgb(const QColor& farbe) {
    const QColor f = farbe.toRgb();
    if (!f.isValid()) return {0.5, 0.5, 0.5};
    return {f.redF(), f.greenF(), f.blueF()};
}
