#pragma once
// The picture of one turntable frame: platter, record with its ring image,
// bar lines and label turning with the loop, needle, state overlays, beat
// ring, countdown, key dots and badge, texts and level arc.
//
// Drawn step by step, one frame costs several milliseconds, too much for
// four turntables at 60 Hz. So everything that does not change from frame
// to frame is kept in images, each rebuilt only when what it shows changes:
// - the glow, drawn at full strength and laid on with the pulse's opacity;
// - the base: platter, record and grooves (the record and its grooves are
//   round about the centre, so they need no turning);
// - the ring image scaled to the record once per size and picture, turned
//   each frame and laid on with the pulse's opacity;
// - bar lines and label, turned each frame;
// - the still top: glare, spindle, needle, key dots, key badge and the
//   beat ring without its current segment;
// - label and subtitle texts.
// What stays per frame: the pulsing rim or the blinking outline, the current
// beat segment, the countdown arc and the level arc. The caches only ever
// lie under or beside the per-frame strokes, so the layering is unchanged.
//
// Threads: called on one thread at a time (the view's: the main thread).
// Qt's raster engine splits every larger fill across the global thread pool
// when it paints on a thread outside that pool; on a busy machine the
// hand-overs cost far more than the drawing (a stroked circle: 0.14 ms in
// one piece, above 1 ms split). So the frame is painted in one piece on a
// thread of that pool, while the caller waits, into an image of its own,
// and laid into the caller's painter with a plain copy. One `Tellerbild` per
// view: the caches and the frame belong to it.

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Studio.h"

class QPainter;
struct SpurAnzeige;

// Everything of a frame besides the track record.
struct Tellerlage {
    std::optional<QColor> farbe;          // track colour; none: a plain grey turntable
    double puls = 0.0;                    // beat pulse 0 ... 1 (0 unless pulsing is on)
    double anteil = 0.0;                  // loop position 0 ... < 1
    float pegel = 0.0f;                   // track level
    double rate = 1.0;                    // actual playback rate
    double sekunden = 0.0;                // live loop length
    std::optional<double> bpm;            // master tempo
    std::optional<QColor> wartendeFarbe;  // colour of the record waiting for the loop end
    bool wenigBewegung = false;           // reduced motion: no blinking
    double zeit = 0.0;                    // clock in seconds, for the blinking
};

class Tellerbild {
public:
    // Draws a frame of a view of `groesse` (logical units) at device pixel
    // ratio `pixel` into `maler`, whose origin is the view's top left.
    void zeichnen(QPainter& maler, QSizeF groesse, double pixel, const SpurAnzeige& spur, const Tellerlage& lage);

    // The label in the record's centre: the track number or a state sign.
    static QString labelText(const SpurAnzeige& spur);
    // The line under the label.
    static QString untertitel(const SpurAnzeige& spur, double rate, double sekunden);
    // The subtitle's font size in pixels on a platter of radius `r`:
    // max(0.065 r, 9), made smaller where the text would reach past the
    // record's label (small tiles), since on the black record it cannot be read.
    static double untertitelGroesse(double r, const QString& text);
    // The number of beat-ring segments for a tempo and a loop length; 0 when
    // no ring is drawn (no tempo, or fewer than 2 or more than 64 beats).
    static int64_t schlaege(std::optional<double> bpm, double sekunden);

private:
    // A size as the caches see it: logical size and pixel ratio.
    struct Masz {
        double breite = 0, hoehe = 0, pixel = 1;
        bool operator==(const Masz&) const = default;
    };
    struct FarbSchluessel {
        bool da = false;
        Studio::RGB rgb;
        bool operator==(const FarbSchluessel&) const = default;
    };
    static FarbSchluessel schluessel(const std::optional<QColor>& farbe);

    struct Grund {
        Masz masz;
        FarbSchluessel farbe;
        QImage bild;
    };
    struct Glut {
        Masz masz;
        FarbSchluessel farbe;
        QImage bild;
    };
    struct Ring {
        Masz masz;
        qint64 bildKennung = 0;
        QImage bild;
    };
    struct Platte {
        Masz masz;
        Spurzustand zustand = Spurzustand::leer;
        bool overdub = false;
        bool eigene = false;
        int64_t laenge = 0;
        std::vector<int64_t> striche;
        QImage bild;
        double radius = 0;  // logical radius of the square image
    };
    struct Oben {
        Masz masz;
        bool nadel = false;
        std::vector<float> chroma;
        std::optional<std::string> tonart;
        int64_t schlaege = 0;
        QImage bild;
    };
    struct Drehbild {
        QImage bild;          // ring at `deckkraft` with bar lines and label over it
        qint64 ringKennung = 0;
        qint64 platteKennung = 0;
        double deckkraft = -1;
    };
    struct Text {
        QString text;
        double groesse = 0;
        double pixel = 1;
        QImage bild;
    };

    const QImage& grund(const Masz& m, const Tellerlage& lage);
    const QImage& glut(const Masz& m, const Tellerlage& lage);
    const QImage& ring(const Masz& m, const QImage& quelle);
    const Platte& platte(const Masz& m, const SpurAnzeige& spur);
    const QImage& oben(const Masz& m, const SpurAnzeige& spur, int64_t schlaege);
    // The turning layer: the bar lines and label, with the ring under them.
    const QImage& drehbild(const Masz& m, const SpurAnzeige& spur, double deckkraft);
    static const QImage& text(Text& cache, const QString& inhalt, double groesse, bool fett, double deckkraft,
                              bool mono, double pixel);
    // Paints the whole frame into `bild_`.
    void malen(const Masz& m, const SpurAnzeige& spur, const Tellerlage& lage);

    Grund grund_;
    Glut glut_;
    Ring ring_;
    Platte platte_;
    Oben oben_;
    Drehbild dreh_;
    QImage bild_;
    Text label_;
    Text untertitel_;
    // The last subtitle size worked out, for this radius and text.
    struct UntertitelMass {
        double r = -1;
        QString text;
        double groesse = 0;
    };
    UntertitelMass untertitelMass_;
};
