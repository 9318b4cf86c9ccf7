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
#include "cli/Resources.h"
#include "export/Exports.h"
#include "export/ExportsV2.h"
#include "formats/BAMImage.h"
#include "formats/FileBIFF.h"

namespace kadrograf::cli {

namespace {

namespace fs = std::filesystem;

std::string LowerExtension(const fs::path& Path) {
    std::string ext = Path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// A loose file or an archive that resources are taken from. An archive stays open for
// its jobs, which read it through readers of their own: a compressed one is inflated
// once for all of them, and let go when its last job is done.
struct TInput {
    std::string Path;
    std::string Stem;  // output names begin with it
    std::shared_ptr<const TFileBIFF> Archive;
    size_t Jobs = 0;
    // The pages of second-generation resources, beside the file: one cache for every
    // input of a folder, so that each page is decoded once for the batch.
    std::shared_ptr<TPageCache> Pages;
};

// One resource to export: a loose file, or an archive entry. A few bytes each, so a
// huge archive costs little to list.
struct TBatchJob {
    uint32_t Input = 0;
    std::optional<uint32_t> Entry;
};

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
        if (name.Entry || IsArchiveName(name.Path))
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
                AddArchive({file.string(), std::nullopt});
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

    void AddLoose(const std::string& Path) {
        const auto input = AddInput({Path, std::nullopt}, fs::path(Path).stem().string());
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
        Inputs.push_back({Name.Path, Stem, nullptr, 0, pages});
        return uint32_t(Inputs.size() - 1);
    }

    TBatchProgress& FProgress;
    // Stem and kind of file -> the canonical path and the name as given of the file.
    std::map<std::string, std::pair<std::string, std::string>> FClaims;
    std::map<std::string, std::shared_ptr<TPageCache>> FPagesByFolder;
};

// Every cycle with frames to its own GIF; cycles without frames are skipped, and a BAM
// with none at all is a failure, since nothing of it can be written.
// Both generations: each cycle's GIF keeps the BAM's own colours (its palette, or one
// made for the cycle).
void ExportCycles(const TSourceName& Name, TOpenedResource& Resource, const fs::path& Stem, TBatchProgress& Progress) {
    std::optional<TBAMV2> v2;
    std::optional<TBAMImage> v1;
    if (Resource.Generation == 2)
        v2 = ReadBAMV2(*Resource.Stream, Resource.Offset);
    else
        v1.emplace(*Resource.Stream, Resource.Offset);
    const TBAMImage& image = v2 ? v2->Tables : *v1;
    const TExportSettings settings = BuiltInDefaults();
    const auto exportCycle = [&](int Cycle, const std::string& Output) {
        if (v2)
            ExportV2CycleGIF({*v2, *Resource.Pages}, Cycle, settings, Output, TGifColors::BAMPalette);
        else
            ExportCycleGIF({*v1, *Resource.Stream, Resource.Offset}, Cycle, settings, Output, TGifColors::BAMPalette);
    };
    bool anyFrames = false;
    for (size_t c = 0; c < image.CycleFrames.size(); ++c) {
        if (image.CycleFrames[c].empty()) {
            Progress.SkippedEmptyCycle();
            continue;
        }
        anyFrames = true;
        const std::string output = Numbered(Stem.string(), "-cycle%02u.gif", unsigned(c + 1));
        try {
            exportCycle(int(c), output);
            Progress.Written(output);
        } catch (const std::exception& e) {
            Progress.Failed(DescribeFailure(e, Name.Text() + ", cycle " + std::to_string(c + 1), output));
        }
    }
    if (!anyFrames) throw EResourceError("no cycle has frames: nothing to write");
}

// Reads through its own stream, so that jobs on different threads share no position.
void RunJob(const TBatchJob& Job, const TInput& Input, const fs::path& OutDir, TBatchProgress& Progress) {
    const TSourceName name{Input.Path, Job.Entry};
    const fs::path stem = OutDir / (Job.Entry ? Numbered(Input.Stem, "-%04u", *Job.Entry) : Input.Stem);
    std::string output;
    try {
        TOpenedResource resource = Job.Entry ? OpenArchiveEntry(*Input.Archive, *Job.Entry, Input.Pages)
                                             : OpenResourceFile(Input.Path, Input.Pages);
        if (resource.Kind == KindMOS) {
            output = stem.string() + ".bmp";
            if (resource.Generation == 2)
                ExportV2Bitmap(AssembleMOSV2(ReadMOSV2(*resource.Stream, resource.Offset), *resource.Pages),
                               std::nullopt, V2Background, output);
            else
                ExportMOSBMP(*resource.Stream, resource.Offset, std::nullopt, output);
            Progress.Written(output);
        } else {
            CheckKind(name, resource, KindBAM);
            ExportCycles(name, resource, stem, Progress);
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
    auto work = [&] {
        for (size_t i = next++; i < list.Jobs.size(); i = next++) {
            TInput& input = list.Inputs[list.Jobs[i].Input];
            RunJob(list.Jobs[i], input, Request.OutDir, Progress);
            // The last job of an archive lets it go: the others are done with it.
            if (input.Archive && --pending[list.Jobs[i].Input] == 0) input.Archive.reset();
        }
    };
    {
        std::vector<std::jthread> workers;
        const size_t count = std::min<size_t>(std::max(Request.Jobs, 1u), list.Jobs.size());
        for (size_t t = 0; t < count; ++t) workers.emplace_back(work);
    }
    return Progress.Finish(Request.OutDir);
}

}  // namespace kadrograf::cli
