#pragma once
// The bar-line sheet's state and rules without widgets: loading a loop's
// data and envelope, the mapping between points and sample positions, the
// drag, mark, double-click and shift rules, the status line and what goes
// back to the model. Every edit is handed to the model at the end of its
// action, so closing the sheet saves nothing further.
// Main thread only (it calls the model).

#include <QPointF>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppModell.h"

class TaktstrichEditor {
public:
    // Lengths in points, times in seconds.
    static constexpr double rand = 18.0;            // each side of the waveform area
    static constexpr double kGreifradiusOben = 14.0;  // a press in the top zone
    static constexpr double kGreifradiusUnten = 4.0;
    static constexpr double kObereZone = 24.0;
    static constexpr double kEinrastAbstand = 7.0;
    static constexpr double kFeinFaktor = 0.25;
    static constexpr double kNachbarAbstand = 0.020;
    static constexpr double kVerschiebeSchritt = 1.0;  // milliseconds
    static constexpr double kKuerzesteMarkierung = 0.001;
    static constexpr int64_t kHoechstensEimer = 1600;
    static constexpr double kDoppelklickRadius = 14.0;

    struct Huellpaar {
        float minimum = 0.0f;
        float maximum = 0.0f;
        bool operator==(const Huellpaar&) const = default;
    };
    // Half-open: `von` belongs to it, `bis` not.
    struct Bereich {
        int64_t von = 0;
        int64_t bis = 0;
        bool operator==(const Bereich&) const = default;
    };
    struct ZugStart {
        int64_t stelle = 0;
        double x = 0.0;
    };

    // `piepen` sounds the refusal beep; the sheet passes the system beep.
    TaktstrichEditor(AppModell& modell, int64_t spur, std::function<void()> piepen = {});

    int64_t spur() const { return spur_; }
    const std::optional<TaktstrichDaten>& daten() const { return daten_; }
    const std::vector<Huellpaar>& huelle() const { return huelle_; }
    std::optional<int64_t> gezogen() const { return gezogen_; }
    std::optional<int64_t> gewaehlt() const { return gewaehlt_; }
    const std::optional<Bereich>& markierung() const { return markierung_; }
    // Counts the loads: what is drawn from the samples and onsets is redrawn when it moves.
    int64_t stand() const { return stand_; }

    // (Re)loads data and envelope; without data for the track the sheet keeps
    // what it shows.
    void laden();
    // The model changed the track's content or lines elsewhere.
    void neuGeladen();
    // Shows these data with their envelope (what loading does with the model's).
    void zeigen(TaktstrichDaten daten);

    // The sample under x in an area `breite` wide for a loop of n samples.
    static int64_t stelle(int64_t n, double x, double breite);
    // Where position p of a loop of n samples sits, read modulo n.
    static double xVon(double p, int64_t n, double breite);

    // One update of the drag gesture, in the area's own coordinates; `fein`
    // is whether Alt is held at this update.
    void ziehen(QPointF start, QPointF ort, double breite, bool fein);
    void ziehenEnde();
    // Double-click: the nearest line within reach back onto its suggestion.
    void zuruecksetzen(double x, double breite);
    void alleVerschieben(double ms);
    void zurueckAufAutomatik();
    void einsSetzen(int64_t strich);
    void markierungLoeschen();

    // Whether any line sits off its suggestion.
    bool eigeneStriche() const;
    std::string zustandZeile() const;

private:
    // The line nearest to x within `radius` points; the lower index on a tie.
    std::optional<int64_t> naechsterStrich(double x, double radius, double breite) const;
    void zurueckschreiben();
    void huelleBauen();

    AppModell& modell_;
    int64_t spur_;
    std::function<void()> piepen_;
    std::optional<TaktstrichDaten> daten_;
    std::vector<Huellpaar> huelle_;
    std::optional<int64_t> gezogen_;
    ZugStart zugStart_;
    std::optional<int64_t> gewaehlt_;
    std::optional<Bereich> markierung_;
    std::optional<int64_t> markStart_;
    // This drag met a place its neighbours leave no room for and beeped once.
    bool zugAbgelehnt_ = false;
    int64_t stand_ = 0;
};
