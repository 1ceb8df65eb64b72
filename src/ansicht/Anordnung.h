#pragma once
// Layout of the main window's central area: the side of the four square
// track tiles and the frames of the level meter, crossfader, right-hand
// rack, light organ and video turntable, for any size of the area.
//
// Pure arithmetic on doubles: no state, no Qt, no allocation. The main view
// recomputes it on every layout pass and animates when the result changes.
// Origin top left, y downwards, in points.

#include <optional>

struct Anordnung {
    struct Rechteck {
        double x = 0, y = 0, breite = 0, hoehe = 0;
        bool operator==(const Rechteck&) const = default;
    };

    double seite = 0;      // side of every tile
    bool imSpalt = true;   // meter and crossfader between the tile columns, else in a row below
    double links = 0;      // x of the left tile column
    double rechts = 0;     // x of the right tile column
    double oben = 0;       // y of the top row; the bottom row starts at oben + seite + 16
    Rechteck pegel;
    Rechteck fader;
    Rechteck leisteRahmen;
    std::optional<Rechteck> lampen;      // absent when there is no room
    std::optional<Rechteck> video;       // square; absent when off or too small
    std::optional<Rechteck> videoRegler; // present exactly when video is

    Anordnung() = default;
    // `breite` × `hoehe`: the central area; `leiste`: width of the right-hand
    // rack. Accepts any size, also too small, negative or non-finite ones
    // (those count as 0). Allocates nothing.
    Anordnung(double breite, double hoehe, double leiste, bool mitPegel, bool mitVideo) noexcept;

    bool operator==(const Anordnung&) const = default;
};
