#pragma once
// "Lichtstrahlen": volumetric rays from the brightest region (or from above
// its column, or from the centre): what is clearly brighter than the scene
// scatters, two radial blurs towards the source make the rays, and they are
// added in linear light, stronger near the source. Follows the source
// through the family measurement (12 % per frame).

#include "LaEffekt.h"

class NativLaLichtstrahlen : public LaEffekt {
public:
    NativLaLichtstrahlen() : LaEffekt("Lichtstrahlen") {}
    const Shadertext& shader() const override;
    // Share of the way to the source the rays reach, by "länge".
    static float laenge(int stufe);

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;

private:
    Textur maske_;
    Textur a_;
    Textur b_;
};
