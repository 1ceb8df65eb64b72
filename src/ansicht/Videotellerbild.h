#pragma once
// The picture of one frame of the video turntable: glow, platter, the vinyl
// turning with the sound, the film strip turning with the picture, the grip
// borders, gloss, the label with the (effect) picture, status pill, marker,
// state ring and camera dot.
//
// Everything that is the same from frame to frame is kept in images rebuilt
// only when the size or colour changes: the base (platter, vinyl disc and
// grooves; the disc and its grooves are round about the centre, so turning
// them changes nothing) and the top (grip borders and gloss); the empty
// label and the pill's text are cached by their content, the film strip
// scaled to its drawn side by the store's strip it came from. Per frame remain
// the glow, the turned ring image and film strip, the label picture and the
// state strokes.
//
// The frame is painted in one piece on a thread of Qt's pool while the
// caller waits (`Malfaden`), into an image of its own, and laid into the
// caller's painter with a plain copy; the film strip is read from the frame
// store there too, which is safe only because the caller waits.
// Called on one thread at a time (the view's: the main thread).

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include "Schleifenspur.h"

class QPainter;
class Videoplatte;

// Everything one frame shows, gathered by the view.
struct Videotellerlage {
    Spurzustand zustand = Spurzustand::leer;
    bool overdub = false;
    QImage ring;                      // the loop picture of track 4; null: none
    QColor farbe;                     // accent of this turntable
    double puls = 0.0;                // beat pulse 0 ... 1
    double tonAnteil = 0.0;           // the sound's loop position (turns the vinyl)
    double bildAnteil = 0.0;          // the picture's loop position (turns the strip)
    const Videoplatte* video = nullptr;  // the loaded frames; none: placeholder ring
    QImage bild;                      // the label's picture (effect applied); null: none
    bool laedt = false;               // a video file is being read
    bool kameraAn = false;
    double sekunden = 0.0;            // live seconds of track 4 (the pill)
    bool wenigBewegung = false;       // reduced motion: steady rings
    double zeit = 0.0;                // seconds, for the pulsing rings
};

class Videotellerbild {
public:
    // The status pill's text; empty: no pill.
    static QString zustandsText(Spurzustand zustand, bool kameraAn, double sekunden);
    // The platform's red, for the camera dot.
    static QColor systemRot();

    // One frame into `maler` at `groesse` (points) and pixel ratio `pixel`.
    void zeichnen(QPainter& maler, QSizeF groesse, double pixel, const Videotellerlage& lage);

private:
    void malen(QPainter& maler, QSizeF groesse, double pixel, const Videotellerlage& lage);

    struct Schluessel {
        QSizeF groesse;
        double pixel = 0;
        QRgb farbe = 0;
        bool operator==(const Schluessel&) const = default;
    };
    const QImage& grund(const Schluessel& s);
    const QImage& oben(const Schluessel& s);
    const QImage& etikett(const Schluessel& s, const QString& text);
    const QImage& streifenFuer(const QImage& streifen, double seite, double pixel);
    const QImage& pillentext(double s, double pixel, const QString& text, const QColor& farbe);

    Schluessel grundFuer_;
    QImage grund_;
    Schluessel obenFuer_;
    QImage oben_;
    Schluessel etikettFuer_;
    QString etikettText_;
    QImage etikett_;
    struct Pille {
        double s = 0, pixel = 0;
        QString text;
        QRgb farbe = 0;
        QImage bild;
    } pille_;
    struct Streifen {
        qint64 quelle = 0;  // cache key of the store's strip
        QImage bild;
    } streifen_;
    QImage bild_;  // the frame
};
