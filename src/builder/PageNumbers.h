// The numbers of the texture pages a build writes, chosen so that no page of the output
// folder or of the game is taken unasked, and the resource written with its pages as one
// set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "builder/Build.h"
#include "formats/v2/PvrzWriter.h"

namespace kadrograf {

// The first number of Count pages to write beside the file Output, into its folder. With
// Options.FirstPage, that number, refused (EFormatError naming the page) where a page of
// the run is one that Options.Game's key names or Output itself is (its name a page's, in
// any case), or, unless Options.Force, a page file in the folder or the game's override
// folder. Without it, the first run of Count numbers from DefaultFirstPage up that none of
// those takes; EFormatError when there is none.
uint32_t FirstPageFor(uint32_t Count, const TBuildOptions& Options, const std::filesystem::path& Output);

// Writes Files.Resource as FileName and each of Files.Pages as the file PagePath names
// for its number, all as one set: all or none, no existing file changed after a failure.
void WriteWithPages(const std::string& FileName, const TWrittenFiles& Files,
                    const std::function<std::string(uint32_t Number)>& PagePath);

// Writes a second-generation resource of PageCount pages as FileName, and its pages, which
// Write makes once given their numbers, beside it ("MOSnnnn.PVRZ"), all as one set; the
// pages' numbers go into Report.
void SaveOnPages(uint32_t PageCount, const std::function<TWrittenFiles(const TPageOptions&)>& Write,
                 const TBuildOptions& Options, const std::string& FileName, TBuildReport& Report);

}  // namespace kadrograf
