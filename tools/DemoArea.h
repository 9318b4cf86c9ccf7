// The demo's area AR0100: the valley cut into 64-pixel tiles (10 x 7, the landscape's
// full tiles), laid out by a map with a door, a gate in the middle of the lake shore
// whose two cells show a barred gate when closed, and an animated cell (its second frame
// a darker twin of the first).
#pragma once

#include "ResourceWriter.h"

struct DemoArea {
    rw::Bytes Wed;  // AR0100.WED
    rw::Bytes Tis;  // AR0100.TIS
};

constexpr int DemoAreaColumns = 10, DemoAreaRows = 7;
// The door's cells, and the animated cell, as cell indexes (row * columns + column).
constexpr int DemoDoorCells[2] = {4 * DemoAreaColumns + 4, 4 * DemoAreaColumns + 5};
constexpr int DemoAnimatedCell = 5 * DemoAreaColumns + 2;

DemoArea MakeDemoArea();
