#pragma once
// The Help menu's items: "Vindora-Hilfe" (Strg+?) opens the help window or
// brings it to the front, "Einführung …" opens the introduction at its first
// page, "Handbuch (PDF)" opens the manual when one is installed.
//
// Main thread only.

#include <functional>

class AppModell;
class QAction;
class QMenu;

namespace HilfeMenue {

// Puts the items into `menue` ahead of `davor`, with a separator before it
// (at the end when it is null); `hilfeOeffnen` opens the help window,
// `handbuchOeffnen` the manual.
void fuellen(QMenu& menue, QAction* davor, AppModell& modell, std::function<void()> hilfeOeffnen,
             std::function<void()> handbuchOeffnen);

}  // namespace HilfeMenue
