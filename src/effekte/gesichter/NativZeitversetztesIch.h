#pragma once
// "Zeitversetztes Ich": the face is replaced by the same face of about four
// seconds earlier, warped onto the present face's position and shape and
// matched to its brightness, so the face seems to react late. Every frame
// with a face records its crop (a copy of "klein" in a texture of its own,
// sides rounded up to multiples of 32) with the points; entries leave after
// 5 s and their textures go to a free pool that later crops reuse, so the
// recording stops allocating once it runs. Render thread only.

#include <deque>
#include <vector>

#include "GesichtsSchleife.h"

class NativZeitversetztesIch final : public GesichtsSchleife {
public:
    struct Eintrag {
        double zeit = 0.0;  // clock time of the recording
        Textur textur;      // the crop in its top-left b x h pixels
        int b = 0;
        int h = 0;
        std::vector<Punkt> punkte;  // in that crop's coordinates
    };

    using GesichtsSchleife::GesichtsSchleife;

    std::string name() const override { return "Zeitversetztes Ich"; }
    std::string kategorie() const override { return "Gesichter"; }
    const Shadertext& shader() const override;
    std::string praefix() const override { return "zi"; }

    static constexpr double kVerzoegerung = 4.0;  // seconds the shown face lags
    static constexpr double kAufbewahrung = 5.0;  // seconds an entry is kept

    // The newest entry at least kVerzoegerung old at clock time `jetzt`, or null.
    const Eintrag* gewaehlt(double jetzt) const;
    const std::deque<Eintrag>& verlauf() const { return verlauf_; }
    const std::vector<Textur>& frei() const { return frei_; }

protected:
    void zustandZuruecksetzen() override;
    void beobachten(EffektSchritt& s, const std::optional<std::vector<Punkt>>& punkte, double jetzt) override;
    bool abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                   double t) override;

private:
    std::deque<Eintrag> verlauf_;
    std::vector<Textur> frei_;
};
