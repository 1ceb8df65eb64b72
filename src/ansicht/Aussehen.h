#pragma once
// How Qt's own parts look and speak in this program: the German texts of
// Qt's dialogs and standard buttons ("Suchen in:", "Abbrechen"), and the
// program's dark palette for every window, so menus, popovers, message boxes
// and file dialogs, which are windows of their own and inherit nothing from
// the main view, are as dark as the instrument.
//
// Main thread, once at start after the application object exists.

#include <QPalette>

class QTranslator;

namespace Aussehen {

// The dark palette over `grundlage`: window, text, fields, buttons,
// tooltips, placeholder and selection in the program's colours.
QPalette dunklePalette(QPalette grundlage);

// Installs Qt's German translation (qtbase_de from Qt's translation folder)
// on the application; the translator belongs to the application object.
// None, and nothing installed, when the file is not there.
QTranslator* deutschLaden();

// The dark palette for the whole application.
void dunkelAnwenden();

// Both, as the program starts.
void einrichten();

}  // namespace Aussehen
