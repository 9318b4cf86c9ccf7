#include "builder/PageNumbers.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/GameIndex.h"
#include "formats/Key.h"
#include "formats/v2/PageNames.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {

namespace {

namespace fs = std::filesystem;

// The number of a page named "MOSnnnn" (any case) followed by Tail ("", ".PVRZ").
std::optional<uint32_t> PageNumberOf(std::string_view Name, std::string_view Tail) {
    if (Name.size() != 7 + Tail.size()) return std::nullopt;
    const auto same = [](std::string_view A, std::string_view B) {
        return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                          [](char a, char b) { return std::toupper((unsigned char)a) == std::toupper((unsigned char)b); });
    };
    if (!same(Name.substr(0, 3), "MOS") || !same(Name.substr(7), Tail)) return std::nullopt;
    uint32_t number = 0;
    for (const char c : Name.substr(3, 4)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + uint32_t(c - '0');
    }
    return number;
}

// A page number something already has, and whether a build may write over it when forced.
struct TTaken {
    std::string Why;
    bool Replaceable = true;
};

void AddPageFiles(std::map<uint32_t, TTaken>& Taken, const fs::path& Folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Folder, error))
        if (const auto number = PageNumberOf(entry.path().filename().string(), ".PVRZ"))
            Taken.emplace(*number, TTaken{"the page " + entry.path().string() +
                                          " is there already; it is written over only when forced"});
}

// The folder of the file Output.
fs::path FolderOf(const fs::path& Output) { return Output.has_parent_path() ? Output.parent_path() : "."; }

// Every page number the page files of Output's folder, Output itself, and Options.Game's
// key and override folder take.
std::map<uint32_t, TTaken> TakenPages(const TBuildOptions& Options, const fs::path& Output) {
    std::map<uint32_t, TTaken> taken;
    if (!Options.Game.empty()) {
        for (const TKeyResource& r : ReadKeyFile(Options.Game).Resources)
            if (const auto number = r.Type == ResTypePVRZ ? PageNumberOf(NameBytes(r.Name), "") : std::nullopt)
                taken[*number] = {PageFileName(*number) + " is a page of the game " + Options.Game +
                                      "; give page numbers its key does not name",
                                  false};
        const TGame game(Options.Game);
        for (const TGameResource& r : game.Resources())
            if (r.Type == ResTypePVRZ && r.Place == TResourcePlace::Override)
                if (const auto number = PageNumberOf(NameBytes(r.Name), ""))
                    taken.emplace(*number, TTaken{"the page " + game.OverrideFile(r) +
                                                  " is there already; it is written over only when forced"});
    }
    AddPageFiles(taken, FolderOf(Output));
    // Output and the page of its name would be one file, each written over the other.
    if (const auto number = PageNumberOf(Output.filename().string(), ".PVRZ"))
        taken[*number] = {"the output " + Output.string() + " is one of its own pages", false};
    return taken;
}

}  // namespace

uint32_t FirstPageFor(uint32_t Count, const TBuildOptions& Options, const fs::path& Output) {
    const std::map<uint32_t, TTaken> taken = TakenPages(Options, Output);
    if (Options.FirstPage) {
        const uint64_t end = uint64_t(*Options.FirstPage) + Count;
        for (auto at = taken.lower_bound(*Options.FirstPage); at != taken.end() && at->first < end; ++at)
            if (!at->second.Replaceable || !Options.Force) throw EFormatError(at->second.Why);
        return *Options.FirstPage;
    }
    for (uint32_t first = DefaultFirstPage; uint64_t(first) + Count - 1 <= MaxPageNumber; ++first) {
        const auto clash = taken.lower_bound(first);
        if (clash == taken.end() || clash->first >= first + Count) return first;
        first = clash->first;
    }
    throw EFormatError("no run of " + std::to_string(Count) + " free page numbers from " +
                       std::to_string(DefaultFirstPage) + " to " + std::to_string(MaxPageNumber) + " in " +
                       FolderOf(Output).string() + (Options.Game.empty() ? "" : " and the game " + Options.Game));
}

void WriteWithPages(const std::string& FileName, const TWrittenFiles& Files,
                    const std::function<std::string(uint32_t Number)>& PagePath) {
    std::vector<TAtomicFile> set = {
        {FileName, [&](TStream& Dest) { Dest.WriteBuffer(Files.Resource.data(), Files.Resource.size()); }}};
    for (const TWrittenPage& page : Files.Pages)
        set.push_back({PagePath(page.Number),
                       [&page](TStream& Dest) { Dest.WriteBuffer(page.File.data(), page.File.size()); }});
    WriteFilesAtomic(set);
}

void SaveOnPages(uint32_t PageCount, const std::function<TWrittenFiles(const TPageOptions&)>& Write,
                 const TBuildOptions& Options, const std::string& FileName, TBuildReport& Report) {
    const fs::path folder = FolderOf(FileName);
    const uint32_t first = PageCount ? FirstPageFor(PageCount, Options, FileName) : 0;
    const TWrittenFiles files = Write({first, Options.Dxt, Options.Quality});
    WriteWithPages(FileName, files, [&](uint32_t Number) { return (folder / PageFileName(Number)).string(); });
    for (const TWrittenPage& page : files.Pages) Report.Pages.push_back(page.Number);
}

}  // namespace kadrograf
