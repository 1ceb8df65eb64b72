#pragma once
// The mouse wheel over a form that scrolls: a slider, spin box or pop-up
// takes the wheel only while it has the keyboard focus (a click or the Tab
// key gives it); otherwise the wheel scrolls the page around it. Without
// this rule the wheel that scrolls the settings window changes, and stores,
// whatever value passes under the pointer.
//
// Main thread only.

class QWidget;

namespace Radsperre {

// Applies the rule to every slider, spin box and pop-up inside `bereich`
// now; they no longer take the focus by the wheel either.
void anwenden(QWidget& bereich);

}  // namespace Radsperre
