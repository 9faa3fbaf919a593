// The fonts of both windows, defined in one place. The windows ask for the faces of the platform
// they were designed on ("MS Sans Serif" for the windows and the button, "Arial" for the labels
// and fields); where those are missing, as on a plain Linux desktop, the toolkit would take any
// face the font configuration lists first, fixed-pitch ones included, and the captions would no
// longer fit. So both names are substituted explicitly by the metric-compatible Liberation Sans
// (which the package depends on), then by the usual system sans faces.
#pragma once

#include <QFont>

// Installs the substitutions, once for the process; every font below calls it.
void InstallFontSubstitutes();

// The windows' own font: "MS Sans Serif" at 8 points (the button and the two-line caption).
QFont WindowFont();

// The labels', fields' and check boxes' font: "Arial" with a character height of 11 pixels.
QFont ControlFont();
