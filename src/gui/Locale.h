// What the windows take from the user's locale, in one place.
#pragma once

#include <string>

// The decimal separator of the user's locale (the toolkit's default locale): "." or "," for
// most. The readout and the LDT multipliers' captions write numbers with it; the entry fields
// always read a point.
std::string LocaleDecimalSeparator();
