#pragma once
// The full table of the effects library: every effect name in registration
// order with its menu group, the title the menu shows and whether the menu
// hides it. It is data, fixed whether or not a family is built yet; the
// registry and the menu hold only the effects that are built, in this order.

#include <span>
#include <string_view>

struct Effekttabelleneintrag {
    std::string_view name;
    std::string_view kategorie;
    std::string_view titel;  // the shown title; equal to the name unless renamed
    bool verborgen;          // left out of the menu, refused when applied
};

std::span<const Effekttabelleneintrag> effekttabelle();
// Position of `name` in the table, -1 when it is not there.
int effekttabellenPlatz(std::string_view name);
