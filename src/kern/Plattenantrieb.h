#pragma once
// The virtual turntable under every loop track: a motor that reaches its
// target rate with inertia, a hand that can grab, move, hold and release the
// record, and the tricks (brake, backspin) that run on top of it.
//
// Rates are multiples of the recorded speed: 1 forward, 0 standing,
// negative backwards. Every input rate is clamped to +-kHoechstRate (the hand
// to +-8) and a NaN is ignored (a NaN hand holds still), so the track's play
// head stays finite.
//
// Not thread-safe; the host calls it under the engine lock. `naechste()` and
// the trick step run on the render thread and allocate nothing.

#include <cmath>
#include <cstdint>

class Plattenantrieb {
public:
    // Far beyond any musical rate (the group uses 0.25 ... 4, the hand 8,
    // the backspin 6); keeps grain positions and play heads representable.
    static constexpr double kHoechstRate = 1000.0;
    static constexpr double kHoechstHandRate = 8.0;

    explicit Plattenantrieb(double abtastrate);

    // The rate of the next sample; advances motor and hand by one sample.
    // Render thread; allocates nothing.
    double naechste() {
        const double r = abtastrate_;
        if (scratch_) {
            seitHand_ += 1;
            if (static_cast<double>(seitHand_) > loslassenNach_ * r) {
                // No hand input for too long: released, the motor takes over now.
                scratch_ = false;
                anlaufNachHand_ = true;
            } else {
                if (static_cast<double>(seitHand_) > handStillNach_ * r) handZiel_ = 0.0;
                handRate_ += (handZiel_ - handRate_) * 1.0 / (r * handGlaettung_);
                istRate_ = handRate_;
                return istRate_;
            }
        }
        // At the target the step is exactly 0; skipping it keeps the division
        // off the steady path.
        if (istRate_ != sollRate_) istRate_ += (sollRate_ - istRate_) * 1.0 / (anlaufZeit_ * r);
        if (anlaufNachHand_ && std::fabs(sollRate_) * 0.02 > std::fabs(istRate_ - sollRate_)) anlaufNachHand_ = false;
        return istRate_;
    }

    // Hand input: the record moves at this rate (clamped to +-8).
    void hand(double rate);
    // The hand lets go; the motor pulls the record to the target rate.
    void loslassen();
    // New target rate, taken over at once by a freely turning record.
    void sollSetzen(double x);
    // New target rate, reached through the motor's inertia.
    void sollMitAnlauf(double x);
    // Plain write of the target rate (the group's rate push); nothing else changes.
    void sollRateSetzen(double x);
    // The record turns at once at the target rate.
    void starten();
    // The record stands.
    void stopp();
    void istSetzen(double x);
    // Run up from standstill.
    void ausStandAnlaufen();

    // Motor time constant and hand timings in seconds; clamped to at least
    // one sample so the first-order steps stay stable.
    void anlaufZeitSetzen(double sekunden);
    void handStillNachSetzen(double sekunden);
    void handGlaettungSetzen(double sekunden);
    void loslassenNachSetzen(double sekunden);

    // Not held, not running up, and a forward target above 0.05.
    bool ruhig() const { return !scratch_ && !anlaufNachHand_ && sollRate_ > 0.05; }

    double abtastrate() const { return abtastrate_; }
    double sollRate() const { return sollRate_; }
    double istRate() const { return istRate_; }
    bool scratch() const { return scratch_; }
    bool anlaufNachHand() const { return anlaufNachHand_; }
    double anlaufZeit() const { return anlaufZeit_; }
    double handStillNach() const { return handStillNach_; }
    double handGlaettung() const { return handGlaettung_; }
    double loslassenNach() const { return loslassenNach_; }
    double handRate() const { return handRate_; }
    double handZiel() const { return handZiel_; }
    int64_t seitHand() const { return seitHand_; }

private:
    double zeitKlemmen(double sekunden, double bisher) const;

    const double abtastrate_;
    double sollRate_ = 1.0;
    double istRate_ = 0.0;
    bool scratch_ = false;
    bool anlaufNachHand_ = false;
    double anlaufZeit_ = 0.35;
    double handStillNach_ = 0.06;
    double handGlaettung_ = 0.004;
    double loslassenNach_ = 1.0;
    double handRate_ = 0.0;
    double handZiel_ = 0.0;
    int64_t seitHand_ = 0;
};

// The running turntable trick of a track (the track names it
// Schleifenspur::Kunststueck). Payloads are meaningful only for their case.
struct Kunststueck {
    enum class Art : uint8_t { bremsen, backspin, keins, steht, wartetEins };

    Art art = Art::keins;
    double von = 0.0;    // bremsen: start rate
    int64_t rest = 0;    // bremsen, backspin: samples still to run
    int64_t gesamt = 0;  // bremsen, backspin: samples in all

    static Kunststueck bremsen(double von, int64_t rest, int64_t gesamt) { return {Art::bremsen, von, rest, gesamt}; }
    static Kunststueck backspin(int64_t rest, int64_t gesamt) { return {Art::backspin, 0.0, rest, gesamt}; }
    static Kunststueck keins() { return {}; }
    static Kunststueck steht() { return {Art::steht, 0.0, 0, 0}; }
    static Kunststueck wartetEins() { return {Art::wartetEins, 0.0, 0, 0}; }

    bool operator==(const Kunststueck& o) const {
        if (art != o.art) return false;
        switch (art) {
            case Art::bremsen: return von == o.von && rest == o.rest && gesamt == o.gesamt;
            case Art::backspin: return rest == o.rest && gesamt == o.gesamt;
            default: return true;
        }
    }

    // One trick sample: its rate, the level it pulls towards, and whether
    // the trick has just come to wait for the downbeat.
    struct Schritt {
        double rate;
        float pegelZiel;
        bool wartetNun;
    };

    // Yields this sample's rate and level target and advances the trick.
    // Only for a running trick (art != keins). Render thread; allocates nothing.
    Schritt schritt() {
        switch (art) {
            case Art::bremsen: {
                // Rate falls linearly to 0; level stays full for three quarters.
                const double q = static_cast<double>(rest) / static_cast<double>(gesamt);
                const double z = 4.0 * q;
                const Schritt s{von * q, static_cast<float>(z < 1.0 ? z : 1.0), false};
                if (rest <= 1) *this = steht(); else rest -= 1;
                return s;
            }
            case Art::backspin: {
                // Flung from +1 to -6 within 4 %, then slowing quadratically to 0;
                // level full for 80 %, then falling linearly.
                const double p = 1.0 - static_cast<double>(rest) / static_cast<double>(gesamt);
                double r;
                if (p < 0.04) {
                    r = 1.0 - 7.0 * p / 0.04;
                } else {
                    const double x = (1.0 - p) / 0.96;
                    r = -6.0 * (x * x);
                }
                const double z = 5.0 * (1.0 - p);
                Schritt s{r, static_cast<float>(z < 1.0 ? z : 1.0), false};
                if (rest <= 1) {
                    *this = wartetEins();
                    s.wartetNun = true;
                } else {
                    rest -= 1;
                }
                return s;
            }
            default: return {0.0, 0.0f, false};
        }
    }
};
