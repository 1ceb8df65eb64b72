/*
 * Switches C number formatting to the "C" locale, process-wide.
 */
#include "Zahlenformat.h"

#include <clocale>

void zahlenformatFestlegen() { std::setlocale(LC_NUMERIC, "C"); }
