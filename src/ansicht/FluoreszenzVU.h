#pragma once
// The level meter drawn like a vacuum-fluorescent display: two rows of
// mint-green segments ("OUT" for the mix, "IN" for the input) on a dark glass
// face, a dB scale between them, a glow round the lit segments and an
// optional held-peak marker.
//
// `FluoreszenzVU` is a value: its five fields and the size it is given decide
// every pixel, so it also draws off-screen. The drawing falls into a part
// that changes only with size, brightness and the active rows (`grund`: face,
// labels, unlit segments) and the lit part (`leuchten`); a view may keep the
// first as a picture and draw only the second on each frame.
//
// Main thread only (it measures text with the application's fonts).

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "VUBallistik.h"

class QFont;
class QPainter;

struct FluoreszenzVU {
    VUStand stand;
    bool aktivAus = true;
    bool aktivEin = true;
    double helligkeit = 1.0;
    bool spitzeHalten = true;

    // The lit phosphor and an unlit segment.
    static const QColor& leuchtfarbe();
    static const QColor& dunkelfarbe();

    // The scale: 14 marks, 13 intervals of equal width.
    static constexpr std::array<double, 14> marken{-20, -15, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3, 5, 8};
    // Position of `db` on the scale, 0 … 1.
    static double anteil(double db);
    // The brightness as drawn: 0.25 … 1.
    static double helligkeitWirksam(double helligkeit);

    enum class Form { strich, quadrat, rahmen, feld };
    struct Segment {
        double x = 0;
        double breite = 0;
        double db = 0;
        Form form = Form::strich;
        bool lang = false;
    };

    // Every measure of the drawing for one size, in points.
    struct Geometrie {
        double breite = 0, hoehe = 0;
        double etikett = 0;  // label column I
        double einheit = 0;  // unit column K
        double skala = 0;    // S
        double zeile = 0;    // row height R
        double feld = 0;     // over-range cell O
        double null = 0;     // zero cell Z
        double quadrat = 0;  // −1 cell Q
        double nullLinks = 0, quadratLinks = 0;
        double balkenEnde = 0;  // E
        double balken = 0;      // B
        double yAus = 0, yEin = 0;
        // Left edge of the over-range cell of mark 1, 2, 3, 5 or 8.
        double feldLinks(double marke) const;
    };
    static Geometrie geometrie(QSizeF groesse);
    // Bar ticks, the −1 cell, the zero cell, the over-range cells.
    static std::vector<Segment> segmente(const Geometrie& g);
    // Number of bar ticks.
    static int strichZahl(const Geometrie& g);

    // One scale number as placed; `gezeichnet` false when it would overlap
    // a number of higher priority.
    struct Zahl {
        double marke = 0;
        QString text;
        double x = 0;
        bool gezeichnet = false;
    };
    // The scale numbers in priority order, measured with `schrift`.
    static std::vector<Zahl> zahlen(const Geometrie& g, const QFont& schrift);
    // The font of the scale numbers for a meter `hoehe` high.
    static QFont zahlenSchrift(double hoehe);

    // Draws the whole meter into (0, 0, size).
    void zeichnen(QPainter& p, QSizeF groesse) const;
    // Face, labels and unlit segments.
    void grundZeichnen(QPainter& p, const Geometrie& g, const std::vector<Segment>& segs) const;
    // Both rows fully lit, with the glow round the cells (a blurred shadow
    // of radius 0.45 row heights), on a clear picture of the meter's size;
    // `pixelProPunkt` is the device pixel ratio. Depends only on the size
    // and the brightness.
    QImage leuchtBild(const Geometrie& g, const std::vector<Segment>& segs, double pixelProPunkt) const;
    // Draws, from a `leuchtBild` of this brightness, the lit cells of each
    // active row (the cells are in rising order, so they are a run from the
    // left) and the held peak.
    void leuchtZeichnen(QPainter& p, const Geometrie& g, const std::vector<Segment>& segs, const QImage& bild) const;

    // How many cells from the left light for `pegel`, and the index of the
    // held peak's cell (or -1).
    static size_t leuchtend(const std::vector<Segment>& segs, double pegel);
    static int64_t spitzenZelle(const std::vector<Segment>& segs, double pegel, double spitze, bool halten);

private:
    void zeileLeuchten(QPainter& p, const Geometrie& g, const std::vector<Segment>& segs, const QImage& bild,
                       double y, double pegel, double spitze, bool aktiv) const;
};
