// What the viewer remembers of its own between runs (the zoom of the picture area, the
// language of its windows), in a settings file of its own through QSettings;
// settings.dat keeps the save options only, exactly as it always has.
#pragma once

#include <QString>

namespace kadrograf {

// The zoom steps of the picture area, smallest first; 1 is the default. The steps below 1
// show a picture larger than the window (an area) whole or nearly.
inline constexpr double ZoomSteps[] = {0.25, 0.5, 1, 2, 3, 4, 6, 8};

// The step Direction steps (+1 larger, -1 smaller) from Zoom, kept within the steps.
double SteppedZoom(double Zoom, int Direction);

// A step's name: "1/4x", "1/2x", "1x", "2x"...
QString ZoomName(double Zoom);

// The zoom remembered, 1 when none is or what is there is not a step.
double ReadZoom();
void WriteZoom(double Zoom);

// The language remembered: "en", or "ru" (the default) for anything else.
QString ReadLanguage();
void WriteLanguage(const QString& Language);

}  // namespace kadrograf
