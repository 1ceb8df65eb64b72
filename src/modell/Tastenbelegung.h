#pragma once
// The single-key controls of the main window as a pure function: from the
// key, its modifiers, its characters and the state the model is in, to what
// the key does. The model's key monitor (an event filter on the application
// object) asks it and carries the result out; tests check the table here.
//
// Keys as Qt names them: Ctrl is the command key, Alt the option key, Meta
// the control key. Any of the three hands the key on to the menus and the
// system; Shift does not count. Pure; any thread.
//
// The same place holds the one rule for a context click, which the
// turntable and the model's mouse monitor both follow.

#include <QString>
#include <Qt>

#include <cstdint>

namespace Tastenbelegung {

enum class Befehl {
    durchlassen,            // the key goes on to the application
    schlucken,              // consumed, nothing happens (introduction open)
    einfuehrungWeiter,      // next introduction page, or close on the last
    einfuehrungSchliessen,
    einfuehrungZurueck,
    klick,                  // plain click on track `spur`
    tippen,                 // tap tempo
    sync,                   // every playing track into the beat
    markierungLoeschen,     // the bar-line sheet deletes its marked range
};

struct Wirkung {
    Befehl befehl = Befehl::durchlassen;
    int64_t spur = -1;  // for `klick`

    bool operator==(const Wirkung&) const = default;
};

// What the model's state says about keys.
struct Lage {
    bool einfuehrungOffen = false;
    bool textfeld = false;        // a text field has the keyboard focus
    bool taktstrichBlatt = false; // the bar-line sheet is open
    // A popup or a modal dialog has the keyboard (a menu, a completion
    // list, a file dialog): its keys are its own. The bar-line sheet is a
    // modal dialog too; while it is open its own rule holds.
    bool fremdesFenster = false;
};

// `taste`: the Qt key code; `zeichen`: the key's text (Shift applied, other
// modifiers ignored), empty for keys without one.
Wirkung wirkung(int taste, Qt::KeyboardModifiers modifikatoren, const QString& zeichen, Lage lage);

// Whether a mouse press asks for the context menu: a right click (what the
// control-click of the design is on Linux), or a left click with Ctrl, which
// the turntable takes too for a mouse without a second button. Meta (the
// Super key) does not count.
bool kontextKlick(Qt::MouseButton knopf, Qt::KeyboardModifiers modifikatoren);

// Key symbols of a text in Linux words: "⌘Z" reads "Strg+Z", "⌥-Klick"
// reads "Alt-Klick", ⇧ becomes "Umschalt". Every text that shows a key
// symbol goes through here.
QString lesbar(const QString& text);

}  // namespace Tastenbelegung
