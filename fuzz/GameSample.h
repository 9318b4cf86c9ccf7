// The small game the KEY target's inputs are the key of: archives of every kind in
// data/ (one under another case), one on CD 1, an override folder, and a key naming them
// with one archive that is not there. The seeds are keys of it; the target writes its
// files once into its scratch folder.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "KeyWriter.h"
#include "PvrzWriter.h"
#include "Samples.h"

namespace kadrograf::samples {

inline rw::Bytes PvrzPage() {
    rw::Bytes rgba;
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {uint8_t(i * 16), 80, uint8_t(255 - i * 16), 255});
    return rw::WritePvrz({.Width = 4, .Height = 4, .Rgba = rgba});
}

// The game's files by path under the game folder.
inline std::vector<std::pair<std::string, rw::Bytes>> GameFiles() {
    const rw::Bytes text = {'h', 'i'};
    return {
        {"data/A.bif", rw::WriteBif({{rw::ResTypeBam, Bam()}, {rw::ResTypeMos, Mos()}, {rw::ResTypePvrz, PvrzPage()},
                                     {rw::ResTypeBam, rw::WriteBamc(Bam())}, {rw::ResTypeText, text}},
                                    {rw::TilesetEntryOf(rw::WriteTis({rw::PlainTile(9, 8, 7)}))})},
        {"DATA/b.bif",
         rw::WriteBifc(rw::WriteBif({{rw::ResTypeBam, Bam()}, {rw::ResTypeMos, rw::WriteMosc(Mos())}}), 256)},
        {"data/c.cbf", rw::WriteCbf(rw::WriteBif({{rw::ResTypeBam, Bam()}}))},
        {"CD1/data/d.bif", rw::WriteBif({{rw::ResTypeMos, Mos()}})},
        // Refused on opening: a version not read, a container in a container.
        {"data/e.bif", [] {
             rw::Bytes bytes = rw::WriteBifc(rw::WriteBif({{rw::ResTypeBam, Bam()}}));
             std::copy_n("V1  ", 4, bytes.begin() + 4);
             return bytes;
         }()},
        {"data/f.bif", rw::WriteBifc(rw::WriteBifc(rw::WriteBif({{rw::ResTypeBam, Bam()}})))},
        {"override/HERO.bam", Bam()},
        {"override/extra.MOS", Mos()},
        {"override/MOS0002.pvrz", PvrzPage()},
    };
}

inline rw::Key GameKey() {
    rw::Key key;
    key.Archives = {{.Name = "data\\A.bif"},
                    {.Name = "data\\B.bif"},
                    {.Name = "data\\C.bif"},  // found as data/c.cbf
                    {.Name = "data\\D.bif", .Location = rw::KeyLocationCD(1)},
                    {.Name = "data\\gone.bif"}};
    key.Resources = {{"HERO", rw::ResTypeBam, rw::Locator(0, 0)},    {"AR0100", rw::ResTypeMos, rw::Locator(0, 1)},
                     {"MOS0001", rw::ResTypePvrz, rw::Locator(0, 2)}, {"TORCH", rw::ResTypeBam, rw::Locator(0, 3)},
                     {"NOTES", rw::ResTypeText, rw::Locator(0, 4)},   {"BIRD", rw::ResTypeBam, rw::Locator(1, 0)},
                     {"AR0200", rw::ResTypeMos, rw::Locator(1, 1)},   {"CDMB1G11", rw::ResTypeBam, rw::Locator(2, 0)},
                     {"AR0300", rw::ResTypeMos, rw::Locator(3, 0)},   {"GHOST", rw::ResTypeBam, rw::Locator(4, 0)},
                     // A tileset of A.bif's tileset table, and one it does not hold.
                     {"AR0100", rw::ResTypeTis, rw::Locator(0, 0, 1)},  {"AR0200", rw::ResTypeTis, rw::Locator(0, 0, 2)}};
    return key;
}

}  // namespace kadrograf::samples
