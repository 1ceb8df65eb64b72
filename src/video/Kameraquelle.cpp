/*
 * Defines the source's destructor out of line, once for all implementations.
 */
#include "Kameraquelle.h"

Kameraquelle::~Kameraquelle() = default;
