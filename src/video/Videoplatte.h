#pragma once
// The pictures of the video turntable: the frames of one loaded video
// section, one camera recording or one set, spread evenly over one loop of
// engine track 4. It answers which frame belongs to a loop position and draws
// the ring-shaped film strip the view turns under its marker.
//
// The frames and the source name never change: new frames mean a new
// object, so a film strip once drawn never goes stale. The strip is cached
// (one image, keyed by its side length); the model shares the object as
// `std::shared_ptr<const Videoplatte>` and the cache is filled through the
// const interface. Main thread only: the cache has no lock.

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Videoplatte {
public:
    // The frame for a loop position.
    struct Treffer {
        int64_t nummer = 0;  // index into bilder()
        QImage bild;
    };

    // The measures of a film strip, all in pixels of the square image.
    struct Streifenmasse {
        int seite = 64;           // side length s: `pixel` up to a multiple of 32, at least 64
        double innen = 0.0;       // ri
        double aussen = 0.0;      // ra
        double breite = 0.0;      // w = ra - ri, the ring's width
        double rand = 0.0;        // o = 0.13 w, each sprocket margin
        double bildHoehe = 0.0;   // fh = 0.70 w
        double bildBreite = 0.0;  // fw = seitenverhaeltnis * fh
        double mitte = 0.0;       // rm = (ri + ra) / 2
        int plaetze = 6;          // frame slots n, at least 6
        int loecher = 24;         // sprocket holes per edge, 4 n
    };

    Videoplatte(std::vector<QImage> bilder, std::string quelle);

    const std::vector<QImage>& bilder() const { return bilder_; }
    // "Kamera", "Set" or the video file's name.
    const std::string& quelle() const { return quelle_; }

    // Width over height of the first frame; 16/9 without frames or height.
    double seitenverhaeltnis() const;
    // The frame for loop position x (folded into [0, 1), negative ones
    // too); nothing without frames or for a position that is not finite.
    std::optional<Treffer> bild(double x) const;

    // The square film strip for `pixel` with the ring from `innen` to
    // `aussen` (fractions of half the side; every caller passes 0.67 and
    // 0.95). Slot 0 stands at 12 o'clock, the slots follow counter-clockwise.
    // A null image when no bitmap could be made. Repeated calls with the same
    // rounded side return the cached image; the radii are not part of the key.
    QImage filmstreifen(int pixel, double innen, double aussen) const;

    static Streifenmasse streifenmasse(int pixel, double innen, double aussen, double seitenverhaeltnis);

private:
    QImage zeichnen(const Streifenmasse& m, double innen, double aussen) const;

    std::vector<QImage> bilder_;
    std::string quelle_;
    struct Streifen {
        int schluessel = 0;
        QImage bild;
    };
    mutable std::optional<Streifen> streifen_;
};
