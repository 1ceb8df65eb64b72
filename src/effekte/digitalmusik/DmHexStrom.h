#pragma once
// "Hex-Strom": rows of hexadecimal digits over the darkened picture, each
// pair of digits the grey value of the picture under it; rows scroll
// sideways in turn left and right, faster with the bass; on a beat about a
// third of them jump ahead by one to three bytes and flash. The rows come
// from a fixed seed, so every set-up gives the same rows. One draw pass.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "DmDurchgang.h"
#include "DmEffekt.h"
#include "DmGlyphen.h"
#include "DmTakt.h"
#include "DmZufall.h"

class DmHexStrom : public DmEffekt {
public:
    DmHexStrom();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;
    // "dichte" also empties the rows.
    void option(const std::string& schluessel, const std::string& wert) override;

    static const std::string zeichensatz;  // "0123456789ABCDEF"
    static constexpr uint64_t kSaat = 4736344;  // 0x484558
    static int zeilenZahl(int dichte);
    static float bildFaktor(int bild);

    // One frame's CPU work; the pass's list (offsets, flashes, 32 bands).
    std::vector<float> schritt(const std::array<float, 32>& baender, float bass, double zeit);

    int farbe = 0;   // "Bildfarben", "Cyan", "Grün"
    int dichte = 0;  // "Mittel", "Locker", "Dicht" (45, 30, 68 rows)
    int bild = 0;    // "Mittel", "Hell", "Dunkel" (0.45, 0.7, 0.2)
    DmZufall zufall{kSaat};
    DmTakt takt;
    std::vector<float> versatz;  // per row, in character widths
    std::vector<float> tempo;    // per row, characters per second, signed
    std::vector<float> blitz;    // per row
    double letzteZeit = -1.0;

protected:
    int* optionsFeld(const std::string& schluessel) override;

private:
    DmAtlasTextur atlas_;
    DmDaten daten_;
    bool gemeldet_ = false;
};
