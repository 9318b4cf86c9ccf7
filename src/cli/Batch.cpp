#include "cli/Batch.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "cli/Failures.h"
#include "cli/Generations.h"
#include "cli/Resources.h"
#include "export/Exports.h"
#include "export/SpriteSheet.h"
#include "formats/BAMImage.h"
#include "formats/FileBIFF.h"
#include "formats/GameIndex.h"

namespace kadrograf::cli {

namespace {

namespace fs = std::filesystem;

// A loose file or an archive that resources are taken from. An archive stays open for
// its jobs, which read it through readers of their own: a compressed one is inflated
// once for all of them, and let go when its last job is done.
struct TInput {
    std::string Path;
    std::string Stem;  // output names begin with it
    std::shared_ptr<const TFileBIFF> Archive;
    size_t Jobs = 0;
    // A game: its jobs are its resources, which it opens (and their pages) itself.
    std::shared_ptr<const TGame> Game;
    // The pages of second-generation resources, beside the file: one cache for every
    // input of a folder, so that each page is decoded once for the batch.
    std::shared_ptr<TPageCache> Pages;
    // A game's resources in one of its archives form an input of their own, so that the
    // archive is let go after their last job as a lone archive is.
    std::optional<uint32_t> GameArchive;

    // After the last job: the archive is let go.
    void Release() {
        Archive.reset();
        if (GameArchive) Game->ReleaseArchive(*GameArchive);
    }
};

// One resource to export: a loose file, an archive entry, or a game's resource (Entry
// then indexes its listing). A few bytes each, so a huge archive or a whole game costs
// little to list.
struct TBatchJob {
    uint32_t Input = 0;
    std::optional<uint32_t> Entry;
};

// A resource name as a file name: letters, digits and a few safe marks as they are, any
// other byte as %XX, so that no name of a key leads out of the output folder ("..", "/")
// or holds what a terminal or a shell would take for something else.
std::string SafeStem(std::string_view Name) {
    std::string stem;
    for (const char c : Name) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '#' || c == '$' || c == '@' ||
            c == '!' || c == '~') {
            stem += c;
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            stem += code;
        }
    }
    return stem;
}

bool IsArchiveName(const fs::path& Path) {
    const std::string ext = LowerExtension(Path);
    return ext == ".bif" || ext == ".cbf";
}

std::string Numbered(const std::string& Stem, const char* Format, unsigned Number) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, Format, Number);
    return Stem + suffix;
}

// Gathers the jobs. A source that cannot be read, or whose output names would clash
// with another's, is a failure of that source; the others go on.
class TJobList {
public:
    explicit TJobList(TBatchProgress& Progress) : FProgress(Progress) {}

    void AddSource(const std::string& Text) {
        std::error_code error;
        if (fs::is_directory(Text, error)) return AddFolder(Text);
        const TSourceName name = ParseSourceName(Text);
        if (!name.Resource.empty() || (!name.Entry && IsKeyFile(name.Path)))
            AddGame(name);
        else if (name.Entry || IsArchiveName(name.Path))
            AddArchive(name);
        else
            AddLoose(name.Path);
    }

    std::vector<TInput> Inputs;
    std::vector<TBatchJob> Jobs;

private:
    // The folder's archives (.bif, .cbf), .bam and .mos files, in name order; subfolders
    // are not entered.
    void AddFolder(const fs::path& Folder) {
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::directory_iterator it(Folder, error), end; !error && it != end; it.increment(error)) {
            const std::string ext = LowerExtension(it->path());
            if ((IsArchiveName(it->path()) || ext == ".bam" || ext == ".mos") && it->is_regular_file(error))
                files.push_back(it->path());
        }
        if (error) FProgress.Failed(Folder.string() + ": cannot read the folder: " + error.message());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            if (IsArchiveName(file))
                AddArchive({file.string(), std::nullopt, {}});
            else
                AddLoose(file.string());
        }
    }

    // The BAM and MOS entries of a whole archive, or the one entry named.
    void AddArchive(const TSourceName& Name) {
        try {
            auto archive = std::make_shared<const TFileBIFF>(Name.Path);
            if (Name.Entry) CheckEntry(*archive, *Name.Entry);
            const auto input = AddInput(Name, fs::path(Name.Path).filename().string());
            if (!input) return;
            const size_t before = Jobs.size();
            const uint32_t first = Name.Entry.value_or(0);
            const uint32_t last = Name.Entry ? first + 1 : archive->FileCount;
            for (uint32_t i = first; i < last; ++i) {
                // An entry named alone is tried whatever it is, so that its failure is told.
                if (archive->EntryKind(i) != KindNone || Name.Entry) Jobs.push_back({*input, i});
            }
            Inputs[*input].Archive = std::move(archive);
            Inputs[*input].Jobs = Jobs.size() - before;
        } catch (const std::exception& e) {
            FProgress.Failed(DescribeFailure(e, Name.Text(), ""));
        }
    }

    // Every BAM and MOS of a game, or the one resource named. Each is named after itself
    // (HERO-cycle01.gif), so a game is exported once in a batch: two would share names.
    void AddGame(const TSourceName& Name) {
        try {
            auto game = std::make_shared<const TGame>(Name.Path);
            std::optional<uint32_t> only;
            if (!Name.Resource.empty()) {
                std::string name;
                uint16_t type = 0;
                SplitResourceName(Name.Resource, name, type);
                const TGameResource* found = game->Find(name, type);
                if (!found) throw EStreamError(game->Locate(name, type).Reason);
                only = uint32_t(found - game->Resources().data());
            }
            std::error_code error;
            fs::path canonical = fs::weakly_canonical(Name.Path, error);
            if (error) canonical = Name.Path;
            if (!FGame.empty() && FGame != canonical.string()) {
                FProgress.Failed(Name.Text() + ": its output names would be those of the game " + FGame +
                                 "; not exported");
                return;
            }
            FGame = canonical.string();
            const std::vector<TGameResource>& resources = game->Resources();
            std::vector<uint32_t> chosen;
            for (uint32_t i = only.value_or(0); i < (only ? *only + 1 : resources.size()); ++i)
                if (resources[i].Type == KeyTypeBAM || resources[i].Type == KeyTypeMOS) chosen.push_back(i);
            // Archive by archive, entries in order, the loose and missing ones first: each
            // archive is done with before the next is opened.
            const auto archiveOrder = [&](uint32_t I) {
                const TGameResource& r = resources[I];
                return r.Place == TResourcePlace::Archive ? uint64_t(1) << 32 | r.Locator : 0;
            };
            std::stable_sort(chosen.begin(), chosen.end(),
                             [&](uint32_t A, uint32_t B) { return archiveOrder(A) < archiveOrder(B); });
            for (const uint32_t i : chosen) {
                std::optional<uint32_t> archive;
                if (resources[i].Place == TResourcePlace::Archive) archive = resources[i].Archive();
                if (Inputs.empty() || Inputs.back().Game != game || Inputs.back().GameArchive != archive)
                    Inputs.push_back({Name.Path, "", nullptr, 0, game, game->PageCache(), archive});
                Jobs.push_back({uint32_t(Inputs.size() - 1), i});
                ++Inputs.back().Jobs;
            }
        } catch (const std::exception& e) {
            FProgress.Failed(DescribeFailure(e, Name.Text(), ""));
        }
    }

    void AddLoose(const std::string& Path) {
        const auto input = AddInput({Path, std::nullopt, {}}, fs::path(Path).stem().string());
        if (input) Jobs.push_back({*input, std::nullopt});
    }

    // Registers a file under its output stem, unless another file already claimed the
    // stem's names (hero.bam and HERO.BAM in two folders: both would write
    // hero-cycle01.gif). A BAM and a MOS may share a stem: their names differ.
    std::optional<uint32_t> AddInput(const TSourceName& Name, const std::string& Stem) {
        std::error_code error;
        fs::path canonical = fs::weakly_canonical(Name.Path, error);
        if (error) canonical = Name.Path;
        const std::string key = Stem + LowerExtension(Name.Path);
        const auto [claim, added] = FClaims.try_emplace(key, canonical.string(), Name.Path);
        if (!added && claim->second.first != canonical.string()) {
            FProgress.Failed(Name.Text() + ": its output names would be those of " + claim->second.second +
                             "; not exported");
            return std::nullopt;
        }
        const std::string folder = canonical.parent_path().string();
        auto& pages = FPagesByFolder[folder];
        if (!pages) pages = PagesBeside(folder);
        Inputs.push_back({Name.Path, Stem, nullptr, 0, nullptr, pages, std::nullopt});
        return uint32_t(Inputs.size() - 1);
    }

    TBatchProgress& FProgress;
    // Stem and kind of file -> the canonical path and the name as given of the file.
    std::map<std::string, std::pair<std::string, std::string>> FClaims;
    std::map<std::string, std::shared_ptr<TPageCache>> FPagesByFolder;
    std::string FGame;  // the canonical key of the game exported, if any
};

// The BAM in Format: every cycle with frames to its own GIF or animated PNG, every
// frame with pixels of those cycles to its own PNG, or all of its cycles to one sheet.
// Cycles without frames (and, for PNGs, frames without pixels) are skipped; a BAM with
// no frames at all is a failure, since nothing of it can be written. Any other failure
// is of the one file it keeps from being written.
void ExportBAM(const TSourceName& Name, TOpenedBAM& Bam, TBatchFormat Format, const fs::path& Stem,
               TBatchProgress& Progress) {
    const TBAMImage& image = Bam.Tables();
    const TExportSettings settings = BuiltInDefaults();
    if (std::all_of(image.CycleFrames.begin(), image.CycleFrames.end(), [](const auto& f) { return f.empty(); }))
        throw EResourceError("no cycle has frames: nothing to write");
    const auto write = [&](const std::string& What, const std::string& Output, auto&& Export) {
        try {
            Export();
            Progress.Written(Output);
            return true;
        } catch (const std::exception& e) {
            Progress.Failed(DescribeFailure(e, Name.Text() + What, Output));
            return false;
        }
    };
    if (Format == TBatchFormat::Sheet) {
        const std::string output = Stem.string() + "-sheet.png";
        if (write("", output, [&] { Bam.Sheet(std::nullopt, settings, output); }))
            Progress.Written(SheetJsonName(output));
        return;
    }
    for (size_t c = 0; c < image.CycleFrames.size(); ++c) {
        const std::vector<uint16_t>& frames = image.CycleFrames[c];
        if (frames.empty()) {
            Progress.SkippedEmptyCycle();
            continue;
        }
        const int cycle = int(c);
        const std::string cycleStem = Numbered(Stem.string(), "-cycle%02u", unsigned(c + 1));
        const std::string what = ", cycle " + std::to_string(c + 1);
        if (Format == TBatchFormat::GIF) {
            const std::string output = cycleStem + ".gif";
            write(what, output, [&] { Bam.CycleGIF(cycle, settings, TGifColors::BAMPalette, output); });
        } else if (Format == TBatchFormat::APNG) {
            const std::string output = cycleStem + ".png";
            write(what, output, [&] { Bam.CycleAPNG(cycle, settings, output); });
        } else {
            for (size_t p = 0; p < frames.size(); ++p) {
                const TBAMFrame& frame = image.Frames[frames[p]];
                if (frame.Width == 0 || frame.Height == 0) {
                    Progress.SkippedEmptyFrame();
                    continue;
                }
                const std::string output = Numbered(cycleStem, "-%03u.png", unsigned(p + 1));
                write(what + ", frame " + std::to_string(p + 1), output,
                      [&] { Bam.FramePNG(cycle, int(p), settings, output); });
            }
        }
    }
}

// Reads through its own stream, so that jobs on different threads share no position. A
// game's resource is the game's to open: a missing one fails with the game's reason.
void RunJob(const TBatchJob& Job, const TInput& Input, const fs::path& OutDir, TBatchFormat Format,
            TBatchProgress& Progress) {
    const TGameResource* named = Input.Game ? &Input.Game->Resources()[*Job.Entry] : nullptr;
    const TSourceName name = named ? TSourceName{Input.Path, std::nullopt, ResourceFileName(*named)}
                                   : TSourceName{Input.Path, Job.Entry, {}};
    const fs::path stem = OutDir / (named        ? SafeStem(NameBytes(named->Name))
                                    : Job.Entry ? Numbered(Input.Stem, "-%04u", *Job.Entry)
                                                : Input.Stem);
    std::string output;
    try {
        TOpenedResource resource = named       ? Input.Game->Open(*named)
                                   : Job.Entry ? OpenArchiveEntry(*Input.Archive, *Job.Entry, Input.Pages)
                                               : OpenResourceFile(Input.Path, Input.Pages);
        if (resource.Kind == KindMOS) {
            const bool bmp = Format == TBatchFormat::GIF;
            output = stem.string() + (bmp ? ".bmp" : ".png");
            ExportOpenedMOS(resource, bmp ? TPictureFormat::BMP : TPictureFormat::PNG, std::nullopt, output);
            Progress.Written(output);
        } else {
            CheckKind(name, resource, KindBAM);
            TOpenedBAM bam(resource);
            ExportBAM(name, bam, Format, stem, Progress);
        }
    } catch (const std::exception& e) {
        Progress.Failed(DescribeFailure(e, name.Text(), output));
    }
    Progress.ResourceDone();
}

}  // namespace

bool ExportAll(const TBatchRequest& Request, TBatchProgress& Progress) {
    TJobList list(Progress);
    for (const std::string& source : Request.Sources) list.AddSource(source);

    std::error_code error;
    fs::create_directories(Request.OutDir, error);
    if (error) throw Exception("cannot make the output folder: " + error.message());
    if (!fs::is_directory(Request.OutDir, error)) throw Exception("not a folder");

    Progress.Start(list.Jobs.size());
    std::atomic<size_t> next = 0;
    std::vector<std::atomic<size_t>> pending(list.Inputs.size());
    for (size_t i = 0; i < list.Inputs.size(); ++i) pending[i] = list.Inputs[i].Jobs;
    // Files written over earlier outputs are flushed together at the end, not one by one.
    TDeferredReplacements replacements;
    auto work = [&] {
        const TDeferredReplacements::TScope scope(replacements);
        for (size_t i = next++; i < list.Jobs.size(); i = next++) {
            TInput& input = list.Inputs[list.Jobs[i].Input];
            RunJob(list.Jobs[i], input, Request.OutDir, Request.Format, Progress);
            // The last job of an archive lets it go: the others are done with it.
            if ((input.Archive || input.GameArchive) && --pending[list.Jobs[i].Input] == 0) input.Release();
        }
    };
    {
        std::vector<std::jthread> workers;
        const size_t count = std::min<size_t>(std::max(Request.Jobs, 1u), list.Jobs.size());
        for (size_t t = 0; t < count; ++t) workers.emplace_back(work);
    }
    for (const auto& [target, reason] : replacements.Commit()) Progress.Failed(target + ": not replaced: " + reason);
    return Progress.Finish(Request.OutDir);
}

}  // namespace kadrograf::cli
