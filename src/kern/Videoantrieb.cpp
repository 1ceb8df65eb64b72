#include "Videoantrieb.h"

#include <algorithm>
#include <cmath>

#include "Zahlen.h"

void Videoantrieb::greifen(Griff griff, double tonRate) {
    griff_ = griff;
    einrasten_.reset();
    nachlaufSeit_.reset();
    handSumme_ = 0.0;
    // A non-finite speed would poison the offset for good.
    if (griff == Griff::video || griff == Griff::ton) nennRate_ = std::isfinite(tonRate) ? tonRate : 0.0;
}

void Videoantrieb::hand(double umdrehungen) {
    if (griff_ == Griff::video && std::isfinite(umdrehungen)) handSumme_ += umdrehungen;
}

void Videoantrieb::rasteEin(double zeit) {
    const double nach = ziel(versatz_, schlaege_);
    if (std::fabs(nach - versatz_) < 1e-9)
        einrasten_.reset();
    else
        einrasten_ = Einrasten{versatz_, nach, zeit};
}

void Videoantrieb::loslassen(double zeit) {
    const Griff vorher = griff_;
    griff_ = Griff::keiner;
    if (vorher == Griff::ton)
        nachlaufSeit_ = zeit;  // the sound platter runs back up to speed first
    else if (vorher == Griff::video)
        rasteEin(zeit);
}

double Videoantrieb::schritt(double zeit, double tonAnteil, double tonRate) {
    // A non-finite audio phase counts as standing still.
    const double a = std::isfinite(tonAnteil) ? tonAnteil : letzterTon_.value_or(0.0);

    double e = 0.0;
    if (letzterTon_) {
        e = a - *letzterTon_;
        // The audio phase wrapped at the loop end.
        if (e > 0.5)
            e -= 1.0;
        else if (e < -0.5)
            e += 1.0;
    }
    double dt = 0.0;
    if (letzteZeit_) {
        const double roh = zeit - *letzteZeit_;
        // A stalled view or a clock jump must not throw the picture far.
        dt = std::isnan(roh) ? 0.0 : std::clamp(roh, 0.0, 0.25);
    }
    letzterTon_ = a;
    letzteZeit_ = zeit;

    switch (griff_) {
        case Griff::video:
            // The picture stands still except for the hand, whatever the sound does.
            versatz_ += handSumme_ - e;
            handSumme_ = 0.0;
            break;
        case Griff::ton:
            // The picture keeps its nominal speed while the sound is scratched.
            versatz_ += dt * nennRate_ - e;
            break;
        case Griff::beide:
            break;
        case Griff::keiner:
            if (nachlaufSeit_) {
                const bool wiederImTakt = std::fabs(tonRate - nennRate_) <= std::max(0.005, 0.03 * std::fabs(nennRate_));
                if (wiederImTakt || zeit - *nachlaufSeit_ > 1.2) {
                    nachlaufSeit_.reset();
                    rasteEin(zeit);
                } else {
                    versatz_ += dt * nennRate_ - e;
                }
            }
            break;
    }

    if (einrasten_) {
        double p = 1.0;
        if (!(einrastDauer_ <= 0.0)) {
            const double roh = (zeit - einrasten_->start) / einrastDauer_;
            p = std::isnan(roh) ? 0.0 : std::clamp(roh, 0.0, 1.0);
        }
        const double q = 1.0 - p;
        versatz_ = einrasten_->von + (einrasten_->nach - einrasten_->von) * (1.0 - q * q);
        if (p >= 1.0) einrasten_.reset();
    }

    const double x = Zahl::bruchteil(a + versatz_);
    return std::isfinite(x) ? x : 0.0;
}

void Videoantrieb::zuruecksetzen() {
    versatz_ = 0.0;
    griff_ = Griff::keiner;
    einrasten_.reset();
    nachlaufSeit_.reset();
    handSumme_ = 0.0;
}

double Videoantrieb::ziel(double wert, int64_t schlaege) {
    if (schlaege <= 0) return wert;
    const double n = static_cast<double>(schlaege);
    return std::round(wert * n) / n;
}
