#pragma once
// "VHS Schwacher Sender": the tape picture received like a weak broadcast.
// A simulated signal strength wanders slowly and sometimes fades; the
// weaker it is, the more snow, line noise, ghost, hum bar and colour noise,
// the less colour, the more the lines jitter sideways, and below a
// threshold the picture rolls with a dark bar.

#include <random>

#include "NativVHSEffekt.h"

class NativVHSSchwacherSender : public NativVHSEffekt {
public:
    // Pixels of a row per invocation of the main kernel (NVHSSS_LAUF there).
    static constexpr int kLauf = 8;

    NativVHSSchwacherSender();
    const Shadertext& shader() const override;
    void aktivieren() override;

    // What the strength carries between frames.
    struct Empfang {
        double drift = 0;
        int fadeRest = 0;
        double fadeTiefe = 0;
    };
    // The strength 0..1 at the (advanced) tick; draws from `zufall`.
    static double staerke(long long tick, Empfang& e, std::mt19937_64& zufall);
    // One standard normal number (u1 in [2^-52, 1), then u2 in [0, 1)).
    static double normal(std::mt19937_64& zufall);
    // The jitter after one frame: `alt` (replaced by `n` when its length differs)
    // smoothed in time with the [1 4 6 4 1] / 16 blur of fresh noise `n` across lines.
    static std::vector<float> zittern(std::vector<float> alt, const std::vector<float>& n);
    // The roll offset in lines after adding this frame's roll, or -1.
    static int rollen(double& summe, double s, int h);
    static std::vector<Vier> hauptSaetze(double s, long long tick, int w, float saat);
    static Vier endeSatz(double s, int w, int h, int off);

    Empfang empfang;
    double rollSumme = 0;
    std::vector<float> zitterLinien;
    std::mt19937_64 zufall{std::random_device{}()};

protected:
    void original(EffektSchritt& s) override;
};
