#pragma once
// "VHS Camcorder-Heimvideo": the tape picture as a home video from a
// consumer camcorder: a sluggish automatic exposure that overshoots (a
// follower on the GPU, never read back), a focus that hunts every 150
// frames, blooming around highlights, a warm cast, fine noise, and the
// camcorder's display: month and day with the year 1994, the clock, and a
// blinking red dot with "REC".

#include <ctime>
#include <functional>
#include <random>

#include "NativVHSEffekt.h"
#include "NativVHSOSD.h"

class NativVHSCamcorder : public NativVHSEffekt {
public:
    NativVHSCamcorder();
    const Shadertext& shader() const override;
    void aktivieren() override;

    // Pixels per invocation of the blurs (NVHSCC_K in the kernels).
    static constexpr int kLauf = 8;
    // Radius of a Gaussian of sigma s: half the odd size made from round(8 s + 1).
    static int radius(double s);
    // The focus after one frame at the (advanced) tick; the target is drawn from `zufall` at position 60.
    static void fokusSchritt(long long tick, double& fokus, double& ziel, std::mt19937& zufall);
    // p[0] (focus sigma, radius, highlight sigma, radius) and p[1] (tick, seed).
    static std::vector<Vier> saetze(double fokus, long long tick, int w, int h, float saat);
    // The display texts at a local time: "DEC 15 1994" and "09:05:03".
    static std::pair<std::string, std::string> texte(const std::tm& zeit);
    static bool rec(long long tick) { return (tick / 18) % 2 == 0; }
    static void anzeige(NativVHSLeinwand& l, int w, int h, const std::string& datum, const std::string& uhr, bool rec);

    NativVHSOSD osd;
    double fokus = 0;
    double fokusZiel = 0;
    Puffer zustand;  // exposure gain and its velocity, written only by the GPU
    Puffer zeilenSummen;  // channel sum per band row, for the exposure
    std::mt19937 zufall{std::random_device{}()};
    // The calendar clock (tests put a fixed one in place).
    std::function<std::time_t()> uhrzeit = [] { return std::time(nullptr); };

protected:
    void original(EffektSchritt& s) override;
};
