// Small writer-made resources: the seeds of the fuzz targets and the files the hostile
// input tests cut and damage. Each is a few hundred bytes to a few kilobytes and takes
// the readers through their main paths.
#pragma once

#include <vector>

#include "AreaWriter.h"
#include "ResourceWriter.h"

namespace kadrograf::samples {

// Two cycles over three frames: run-length coded with runs that cross row ends, raw,
// hot spots on both sides of the frames; the second cycle lists a frame twice.
inline rw::Bytes Bam() {
    rw::Bam bam;
    bam.RleIndex = 3;
    rw::SetColor(bam.Pal, 3, 0, 255, 0);
    bam.Frames.push_back({.Width = 5, .Height = 3, .CenterX = 2, .CenterY = 1,
                          .Pixels = {1, 3, 3, 3, 3, 3, 3, 7, 8, 9, 3, 3, 3, 3, 3}});
    bam.Frames.push_back({.Width = 3, .Height = 2, .CenterX = -4, .CenterY = 6, .Pixels = {3, 4, 5, 6, 3, 3},
                          .Compressed = false});
    bam.Frames.push_back({.Width = 1, .Height = 1, .CenterX = 7, .CenterY = -2, .Pixels = {200}});
    bam.Cycles.push_back({.Frames = {0, 1}});
    bam.Cycles.push_back({.Frames = {2, 0, 2}});
    return rw::WriteBam(bam);
}

// A 7 x 5 picture in 3 x 2 tiles of 3 pixels: the last column and row are cut short.
inline rw::Bytes Mos() {
    rw::Mos mos{.Width = 7, .Height = 5, .BlockSize = 3};
    for (int i = 0; i < 35; ++i) mos.Pixels.push_back(uint8_t(i * 7));
    return rw::WriteMos(mos);
}

// An archive of three entries: a BAM, a MOS and a resource the viewer does not show. The
// index never reads the resources, so they are only their first bytes.
inline rw::Bytes Bif() {
    return rw::WriteBif({{rw::ResTypeBam, {'B', 'A', 'M', ' '}}, {rw::ResTypeMos, {'M', 'O', 'S', ' '}},
                         {rw::ResTypeText, {'h', 'i'}}});
}

// An archive with a file entry and two tileset entries: palette tiles, then page tiles.
inline rw::Bytes TilesetBif() {
    return rw::WriteBif({{rw::ResTypeBam, {'B', 'A', 'M', ' '}}},
                        {rw::TilesetEntryOf(rw::WriteTis({rw::PlainTile(9, 8, 7)})),
                         rw::TilesetEntryOf(rw::WritePageTis({{0, 0, 0}, {0xFFFFFFFF, 0, 0}}))});
}

}  // namespace kadrograf::samples
