// The head's yaw from its landmarks: the generic face turned by known angles
// and projected by a pinhole camera, then fitted back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Kopflage.h"
#include "VwZufall.h"

namespace {

struct Haltung {
    float gier, nicken, rollen;  // radians
    float tx, ty, tz;            // where the head sits before the camera
};

// The 68 landmarks of the generic face in a `b` x `h` image, the face turned
// by yaw, then pitch, then roll about its own axes (y up, x across, z out),
// seen by a camera with focal length `brennweite` pixels; the points the
// model lacks sit at the face's centre. `zittern` moves each point by up to
// that many pixels.
std::vector<Punkt> projiziert(const Haltung& k, int b, int h, float brennweite, float zittern, VwZufall& z) {
    const double cg = std::cos(k.gier), sg = std::sin(k.gier);
    const double cn = std::cos(k.nicken), sn = std::sin(k.nicken);
    const double cr = std::cos(k.rollen), sr = std::sin(k.rollen);
    std::vector<Punkt> p(68, Punkt{b / 2.0f, h / 2.0f});
    for (const Kopflage::Modellpunkt& m : Kopflage::modell()) {
        // Roll about z, pitch about x, yaw about y.
        double x = cr * m.x - sr * m.y, y = sr * m.x + cr * m.y, zz = m.z;
        const double y2 = cn * y - sn * zz, z2 = sn * y + cn * zz;
        y = y2;
        zz = z2;
        const double x3 = cg * x + sg * zz, z3 = -sg * x + cg * zz;
        x = x3;
        zz = z3;
        // Camera: x right, y down, z away from it.
        const double X = x + k.tx, Y = -y + k.ty, Z = -zz + k.tz;
        const float r1 = z.gleich(-zittern, zittern), r2 = z.gleich(-zittern, zittern);
        p[static_cast<size_t>(m.index)] = {static_cast<float>(brennweite * X / Z + b / 2.0) + r1,
                                           static_cast<float>(brennweite * Y / Z + h / 2.0) + r2};
    }
    return p;
}

}  // namespace

TEST(Kopflage, GierBekannterHaltungen) {
    const Haltung faelle[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f},    {0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f},
        {-0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f},   {0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f},
        {0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f},    {-0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f},
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f},    {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f},
        // Nodding, a tilted head and a face off the image's centre.
        {0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 60.0f},   {-0.5f, -0.2f, 0.3f, 0.0f, 0.0f, 60.0f},
        {0.0f, 0.0f, 0.44f, 0.0f, 0.0f, 60.0f},   {0.8f, 0.1f, -0.3f, 12.0f, -6.0f, 70.0f},
        {-0.9f, 0.0f, 0.0f, -15.0f, 8.0f, 90.0f}, {0.2f, -0.1f, 0.1f, 20.0f, 10.0f, 45.0f},
    };
    VwZufall z(71);
    for (const Haltung& k : faelle) {
        SCOPED_TRACE(::testing::Message() << "gier " << k.gier << " nicken " << k.nicken << " rollen " << k.rollen
                                          << " bei (" << k.tx << ", " << k.ty << ", " << k.tz << ")");
        for (const float zittern : {0.0f, 1.0f}) {
            const std::vector<Punkt> p = projiziert(k, 384, 288, 384.0f, zittern, z);
            const std::optional<float> g = Kopflage::gier(p, 384, 288);
            ASSERT_TRUE(g.has_value());
            EXPECT_NEAR(*g, k.gier, zittern == 0.0f ? 0.02f : 0.1f);
        }
    }
    // A camera whose lens is wider or narrower than the fit assumes.
    for (const float brennweite : {300.0f, 500.0f}) {
        const std::vector<Punkt> p = projiziert({0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f}, 384, 288, brennweite, 0.0f, z);
        const std::optional<float> g = Kopflage::gier(p, 384, 288);
        ASSERT_TRUE(g.has_value());
        EXPECT_NEAR(*g, 0.7f, 0.1f) << brennweite;
    }
}

TEST(Kopflage, KeineGierOhneBrauchbarePunkte) {
    VwZufall z(1);
    std::vector<Punkt> p = projiziert({0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f}, 384, 288, 384.0f, 0.0f, z);
    EXPECT_FALSE(Kopflage::gier(std::span<const Punkt>(p.data(), 67), 384, 288).has_value());
    EXPECT_FALSE(Kopflage::gier(p, 0, 288).has_value());
    p[30].x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Kopflage::gier(p, 384, 288).has_value());
}
