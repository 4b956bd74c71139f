/*
 * Construction and assignment change nothing; the one function answers 42.
 */
#include "tarnwick.h"

CTarnwick::CTarnwick() {}

CTarnwick& CTarnwick::operator=(const CTarnwick&) { return *this; }

int nTarnwick = 0;

int fnTarnwick() { return 42; }
