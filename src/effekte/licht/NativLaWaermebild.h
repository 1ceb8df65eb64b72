#pragma once
// "Wärmebild": a thermal camera. A temperature estimated from colour (skin
// warm, sky cold, light sources hot) at a low sensor resolution, with lens
// blur, halo, fall-off, fixed-pattern and temporal noise, mapped through an
// auto-ranging false-colour palette (± 2.2 standard deviations around the
// mean, eased 8 % per frame through the measurement of the sensor picture),
// with an optional crosshair and scale. It keeps only that measurement.

#include <array>

#include "LaEffekt.h"

class NativLaWaermebild : public LaEffekt {
public:
    NativLaWaermebild() : LaEffekt("Wärmebild") {}
    const Shadertext& shader() const override;

    // Sensor width and height for a target and the position of "sensor"
    // ("320×240", "640×480", "160×120"): the sensor's rows, and the width
    // that keeps the target's aspect (rounded half away from zero).
    static std::array<int, 2> sensor(int breite, int hoehe, int stufe);
    // Every how many texels the measurement samples the sensor picture.
    static int messSchritt(int sensorHoehe) { return sensorHoehe / 120 > 1 ? sensorHoehe / 120 : 1; }
    // The sensor picture after the optics (empty before the first frame).
    const Textur& optik() const { return optik_; }

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;

private:
    Textur roh_;
    Textur optik_;
};
