#pragma once
// The Help menu's items: "Vindora-Hilfe" (Strg+?) opens the help window or
// brings it to the front, "Einführung …" opens the introduction at its first
// page, "Handbuch (PDF)" opens the manual when one is installed.
//
// Main thread only.

#include <functional>

class AppModell;
class QMenu;

namespace HilfeMenue {

// Fills `menue`; `hilfeOeffnen` opens the help window, `handbuchOeffnen`
// the manual.
void fuellen(QMenu& menue, AppModell& modell, std::function<void()> hilfeOeffnen,
             std::function<void()> handbuchOeffnen);

}  // namespace HilfeMenue
