#pragma once
// A ring of band pictures for the effects that replay past frames: up to
// `laenge` textures of one size, made on demand, filled by plain GPU copies
// (no read-back). The slot arithmetic is a pure function so it can be
// checked without a GPU. Effect worker thread only.

#include <vector>

#include "Textur.h"

class EffektSchritt;

class NativVHSRing {
public:
    explicit NativVHSRing(int laenge) : laenge(laenge) {}

    // The slot the next picture goes to, and (anfang, anzahl) after it.
    struct Schritt {
        int platz, anfang, anzahl;
    };
    static Schritt naechster(int anfang, int anzahl, int laenge) {
        if (anzahl < laenge) return {(anfang + anzahl) % laenge, anfang, anzahl + 1};
        return {anfang, (anfang + 1) % laenge, anzahl};
    }

    // Empties the ring when its pictures are not w x h; true when it did.
    bool groessePruefen(int w, int h);
    // Copies `quelle` (w x h) into the next slot; returns the slot, -1 when no
    // texture can be made (the ring then stays as it was).
    int anhaengen(EffektSchritt& s, const Textur& quelle);
    // The picture in slot i.
    const Textur& bild(int platz) const { return bilder[static_cast<size_t>(platz)]; }
    // Starts again from slot 0; the textures stay.
    void zuruecksetzen() { anfang = anzahl = 0; }
    size_t bytes() const;

    int laenge;
    std::vector<Textur> bilder;
    int anfang = 0;
    int anzahl = 0;
};
