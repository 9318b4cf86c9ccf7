#include "formats/GameIndex.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "formats/FileBIFF.h"
#include "formats/ResourceNames.h"
#include "formats/area/Tis.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace fs = std::filesystem;

namespace {

// The folders the location flags name, looked in after the game folder itself: the
// cache (bit 1), then the CDs (bits 2 to 7), each name matched without regard to case.
struct TLocationFolder {
    uint16_t Bit;
    const char* Name;
};
constexpr TLocationFolder LocationFolders[] = {
    {KeyLocationCache, "cache"},    {KeyLocationCD1, "CD1"},      {KeyLocationCD1 << 1, "CD2"},
    {KeyLocationCD1 << 2, "CD3"},   {KeyLocationCD1 << 3, "CD4"}, {KeyLocationCD1 << 4, "CD5"},
    {KeyLocationCD1 << 5, "CD6"},
};

// Names in byte order read as one number: the sort key of the listing.
uint64_t NameKey(const TResourceName& Name) {
    uint64_t key;
    std::memcpy(&key, Name.data(), sizeof key);
    return __builtin_bswap64(key);
}

bool Before(const TGameResource& A, const TGameResource& B) {
    const uint64_t a = NameKey(A.Name), b = NameKey(B.Name);
    return a != b ? a < b : A.Type < B.Type;
}

bool Same(const TGameResource& A, const TGameResource& B) {
    return NameKey(A.Name) == NameKey(B.Name) && A.Type == B.Type;
}

// The digits of the sort key, the least significant first: the type's low 11 bits and
// its high 5 (all zero, so passed over, while no type is past 0x7FF), then the name's 64
// bits (NameKey) in six. A pass over 11 bits costs what a pass over a byte does (2048
// counts still stay in the cache), so the key takes 7 passes where bytes would take 10.
struct TSortDigit {
    bool OfName;
    uint8_t Shift;
};
constexpr TSortDigit SortDigits[] = {{false, 0},  {false, 11}, {true, 0},  {true, 11},
                                     {true, 22}, {true, 33},  {true, 44}, {true, 55}};
constexpr size_t SortDigitValues = 2048;

uint32_t SortDigit(const TGameResource& R, TSortDigit Digit) {
    return uint32_t((Digit.OfName ? NameKey(R.Name) : R.Type) >> Digit.Shift) % SortDigitValues;
}

// Sorted by name and type, the first of each name and type kept. A stable radix sort,
// passing over the digits that are the same in every resource: a game's tens of
// thousands sort several times faster than by comparisons, which would take most of the
// time of opening a game.
void SortKeepingFirst(std::vector<TGameResource>& Resources) {
    const size_t count = Resources.size();
    std::vector<std::array<uint32_t, SortDigitValues>> counts(std::size(SortDigits));
    for (const TGameResource& r : Resources)
        for (size_t d = 0; d < std::size(SortDigits); ++d) ++counts[d][SortDigit(r, SortDigits[d])];
    std::vector<TGameResource> sorted(count);
    for (size_t d = 0; d < std::size(SortDigits) && count > 1; ++d) {
        std::array<uint32_t, SortDigitValues>& starts = counts[d];
        if (starts[SortDigit(Resources[0], SortDigits[d])] == count) continue;
        uint32_t start = 0;
        for (uint32_t& c : starts) start += std::exchange(c, start);
        for (const TGameResource& r : Resources) sorted[starts[SortDigit(r, SortDigits[d])]++] = r;
        Resources.swap(sorted);
    }
    Resources.erase(std::unique(Resources.begin(), Resources.end(), Same), Resources.end());
}

// Folder / Name, joined as fs::path joins them.
std::string Joined(std::string_view Folder, std::string_view Name) {
    std::string path(Folder);
    if (!path.empty() && path.back() != '/') path += '/';
    return path += Name;
}

// The entries of the folders met while the game is opened, by their lower-case names, so
// that each folder is listed once however many archives lie in it. Listed by readdir,
// which gives each entry's kind with its name: std::filesystem builds a path for every
// entry, which doubles the time of listing a folder of archives.
class TFolderNames {
public:
    // Of the entries whose names differ only in case, the first folder and the first
    // regular file in byte order; "" for none.
    struct TEntry {
        std::string Folder;
        std::string File;
    };
    using TEntries = std::unordered_map<std::string, TEntry>;

    // The entries of Folder, listed when first asked for.
    const TEntries& Entries(const std::string& Folder) {
        auto [listed, added] = FFolders.try_emplace(Folder);
        if (added) List(Folder, listed->second);
        return listed->second;
    }

    // The entry of Folder named Name in any case.
    const TEntry& Find(const std::string& Folder, std::string_view Name) {
        const TEntries& entries = Entries(Folder);
        const auto found = entries.find(Lowered(Name));
        return found == entries.end() ? FNone : found->second;
    }

    // The regular file Path / Folders... / File, each part matched without regard to
    // case; "" when there is none.
    std::string Resolve(std::string Path, const std::vector<std::string>& Folders, std::string_view File) {
        for (const std::string& part : Folders) {
            const std::string& folder = Find(Path, part).Folder;
            if (folder.empty()) return {};
            Path = Joined(Path, folder);
        }
        const std::string& file = Find(Path, File).File;
        return file.empty() ? std::string() : Joined(Path, file);
    }

private:
    static void List(const std::string& Folder, TEntries& Entries) {
        DIR* dir = ::opendir(Folder.c_str());
        if (!dir) return;
        while (const dirent* e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            if (name == "." || name == "..") continue;
            unsigned type = e->d_type;
            struct stat status;  // a link is taken for what it leads to
            if ((type == DT_LNK || type == DT_UNKNOWN) && ::stat(Joined(Folder, name).c_str(), &status) == 0)
                type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
            if (type != DT_DIR && type != DT_REG) continue;
            TEntry& entry = Entries[Lowered(name)];
            std::string& kept = type == DT_DIR ? entry.Folder : entry.File;
            if (kept.empty() || name < kept) kept = name;
        }
        ::closedir(dir);
    }

    std::unordered_map<std::string, TEntries> FFolders;
    const TEntry FNone{};
};

// The parts of an archive name ("data\AREA000A.bif"); empty with Problem set when the
// name is not a path inside the game folder.
std::vector<std::string> ArchiveNameParts(std::string_view Name, std::string& Problem) {
    std::vector<std::string> parts;
    if (!IsPrintableName(Name)) {
        Problem = "its name holds bytes outside printable ASCII";
    } else if (!Name.empty() && (Name[0] == '\\' || Name[0] == '/')) {
        Problem = "its name is an absolute path";
    } else if (Name.find(':') != std::string_view::npos) {
        Problem = "its name names a drive";
    } else {
        size_t start = 0;
        while (start <= Name.size()) {
            const size_t end = std::min(Name.find_first_of("\\/", start), Name.size());
            const std::string_view part = Name.substr(start, end - start);
            if (part == "..") {
                Problem = "its name leads out of the game folder (\"..\")";
                return {};
            }
            if (!part.empty() && part != ".") parts.emplace_back(part);
            start = end + 1;
        }
        if (parts.empty()) Problem = "the key gives it no name";
    }
    if (!Problem.empty()) parts.clear();
    return parts;
}

// The name of the compressed twin of an archive's last part ("x.bif": "x.cbf"); empty
// for a name that does not end in ".bif" (any case).
std::string CompressedTwin(const std::string& Name) {
    const std::string plain = "." + std::string(ArchiveExtensions[0]);
    if (Name.size() < plain.size() || !SameNameAnyCase(std::string_view(Name).substr(Name.size() - plain.size()), plain))
        return {};
    return Name.substr(0, Name.size() - plain.size()) + "." + std::string(ArchiveExtensions[1]);
}

std::string Quoted(std::string_view Name) { return "\"" + EscapedName(Name) + "\""; }

}  // namespace

std::string ResourceFileName(const TResourceName& Name, uint16_t Type) {
    const std::string name = EscapedName(NameBytes(Name));
    const std::string_view extension = ResTypeExtension(Type);
    return extension.empty() ? name + " (type " + ResTypeName(Type) + ")" : name + "." + std::string(extension);
}

std::string ResourceFileName(const TGameResource& Resource) { return ResourceFileName(Resource.Name, Resource.Type); }

// ---- opening the game ----

struct TGame::TIndex {
    // An archive opened, with what finds its entries by file index.
    struct TOpenedArchive {
        explicit TOpenedArchive(const std::string& Path);
        // The entry of file index FileIndex, if the archive holds one.
        std::optional<uint32_t> FindEntry(uint32_t FileIndex) const;
        // The first tileset entry of tileset index TilesetIndex, if the archive holds one.
        std::optional<uint32_t> FindTileset(uint32_t TilesetIndex) const;

        std::shared_ptr<const TFileBIFF> Archive;
        // (file index, entry) sorted by file index, when the entries are not each at the
        // index their locator names (the usual case, looked up directly).
        std::vector<std::pair<uint32_t, uint32_t>> FileIndexes;
    };
    // Either is set once the archive was tried: what was opened (until it is let go), or
    // what opening it raised, as one of our exceptions.
    struct TArchiveSlot {
        std::mutex Lock;
        std::shared_ptr<const TOpenedArchive> Opened;
        std::exception_ptr Failure;
    };

    explicit TIndex(const std::string& KeyFileName);
    void FindArchives(const std::vector<TKeyArchive>& KeyArchives, TFolderNames& Names);
    void ListResources(const std::vector<TKeyResource>& KeyResources, TFolderNames& Names);
    void ListOverride(TFolderNames& Names);

    const TGameResource* Find(std::string_view Name, uint16_t Type) const;
    std::shared_ptr<const TOpenedArchive> OpenArchive(uint32_t Index) const;
    void ReleaseArchive(uint32_t Index) const;
    TGameLocation Locate(const TGameResource& Resource) const;
    std::vector<uint8_t> ReadBytes(const TGameResource& Resource, uint64_t MaxBytes) const;
    // Why Resource cannot be read, for Reason; Detail is what opening its archive found
    // (the error, the archive's entry count) for the reasons met only then.
    std::string MissingReason(const TGameResource& Resource, TMissingReason Reason,
                              const std::string& Detail = {}) const;

    std::string Folder;
    std::vector<TGameArchive> Archives;
    std::unique_ptr<TArchiveSlot[]> Slots;  // one per archive: its opened TFileBIFF
    std::vector<std::string> OverrideFiles;
    std::vector<TGameResource> Resources;
};

TGame::TIndex::TIndex(const std::string& KeyFileName) {
    const fs::path folder = fs::path(KeyFileName).parent_path();
    Folder = folder.empty() ? std::string(".") : folder.string();
    const TKey key = ReadKeyFile(KeyFileName);
    TFolderNames names;
    FindArchives(key.Archives, names);
    ListResources(key.Resources, names);
}

void TGame::TIndex::FindArchives(const std::vector<TKeyArchive>& KeyArchives, TFolderNames& Names) {
    Archives.resize(KeyArchives.size());
    Slots = std::make_unique<TArchiveSlot[]>(KeyArchives.size());
    for (size_t i = 0; i < KeyArchives.size(); ++i) {
        TGameArchive& archive = Archives[i];
        archive.KeyName = KeyArchives[i].Name;
        archive.Location = KeyArchives[i].Location;
        std::vector<std::string> parts = ArchiveNameParts(archive.KeyName, archive.Problem);
        if (parts.empty()) {
            archive.Missing = TMissingReason::ArchiveRefused;
            continue;
        }
        const std::string file = std::move(parts.back()), twin = CompressedTwin(file);
        parts.pop_back();

        std::vector<std::string> folders = {Folder};
        std::string lookedIn = "the game folder";
        for (const TLocationFolder& location : LocationFolders) {
            if (!(archive.Location & location.Bit)) continue;
            const std::string& folder = Names.Find(Folder, location.Name).Folder;
            if (!folder.empty()) folders.push_back(Joined(Folder, folder));
            lookedIn += std::string(", ") + location.Name;
        }
        for (size_t f = 0; f < folders.size() && archive.Path.empty(); ++f) {
            archive.Path = Names.Resolve(folders[f], parts, file);
            if (archive.Path.empty() && !twin.empty()) archive.Path = Names.Resolve(folders[f], parts, twin);
        }
        if (archive.Path.empty()) {
            archive.Missing = TMissingReason::ArchiveNotFound;
            archive.Problem = "no such file" + std::string(twin.empty() ? "" : " (nor its .cbf twin)") + " in " +
                              lookedIn + ", in any case";
        }
    }
}

void TGame::TIndex::ListResources(const std::vector<TKeyResource>& KeyResources, TFolderNames& Names) {
    // The loose files first: the sort is stable and keeps the first of a name and type,
    // so a loose file takes the place of the key's resource it names.
    ListOverride(Names);
    Resources.reserve(Resources.size() + KeyResources.size());
    for (const TKeyResource& k : KeyResources) {
        TGameResource& r = Resources.emplace_back();
        r.Name = k.Name;
        r.Type = k.Type;
        r.Locator = k.Locator;
        if (r.Archive() >= Archives.size()) {
            r.Missing = TMissingReason::NoSuchArchive;
        } else if (Archives[r.Archive()].Missing != TMissingReason::None) {
            r.Missing = Archives[r.Archive()].Missing;
        } else {
            r.Place = TResourcePlace::Archive;
        }
    }
    SortKeepingFirst(Resources);
}

void TGame::TIndex::ListOverride(TFolderNames& Names) {
    const std::string& override = Names.Find(Folder, "override").Folder;
    if (override.empty()) return;
    const std::string folder = Joined(Folder, override);
    for (const auto& [lower, entry] : Names.Entries(folder)) {
        const std::string& file = entry.File;  // of names differing in case only, the first wins
        const size_t dot = file.rfind('.');
        if (dot == std::string::npos || dot == 0) continue;
        TGameResource r;
        r.Type = ResTypeOfExtension(std::string_view(file).substr(dot + 1));
        if (r.Type == 0 || !MakeResourceName(std::string_view(file).substr(0, dot), r.Name)) continue;
        r.Place = TResourcePlace::Override;
        r.Locator = uint32_t(OverrideFiles.size());
        OverrideFiles.push_back(Joined(folder, file));
        Resources.push_back(r);
    }
}

// ---- finding and opening resources ----

const TGameResource* TGame::TIndex::Find(std::string_view Name, uint16_t Type) const {
    TGameResource wanted;
    if (!MakeResourceName(Name, wanted.Name)) return nullptr;
    wanted.Type = Type;
    const auto found = std::lower_bound(Resources.begin(), Resources.end(), wanted, Before);
    return found != Resources.end() && Same(*found, wanted) ? &*found : nullptr;
}

TGame::TIndex::TOpenedArchive::TOpenedArchive(const std::string& Path)
    : Archive(std::make_shared<const TFileBIFF>(Path)) {
    const uint32_t count = Archive->FileCount;
    bool inOrder = true;
    for (uint32_t i = 0; i < count && inOrder; ++i) inOrder = LocatorFile(Archive->Entry(i).Locator) == i;
    if (inOrder) return;
    FileIndexes.resize(count);
    for (uint32_t i = 0; i < count; ++i) FileIndexes[i] = {LocatorFile(Archive->Entry(i).Locator), i};
    std::stable_sort(FileIndexes.begin(), FileIndexes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::optional<uint32_t> TGame::TIndex::TOpenedArchive::FindEntry(uint32_t FileIndex) const {
    if (FileIndexes.empty()) return FileIndex < Archive->FileCount ? std::optional(FileIndex) : std::nullopt;
    const auto found = std::lower_bound(FileIndexes.begin(), FileIndexes.end(), std::pair<uint32_t, uint32_t>(FileIndex, 0));
    return found != FileIndexes.end() && found->first == FileIndex ? std::optional(found->second) : std::nullopt;
}

std::optional<uint32_t> TGame::TIndex::TOpenedArchive::FindTileset(uint32_t TilesetIndex) const {
    for (uint32_t i = 0; i < Archive->TilesetCount; ++i)
        if (LocatorTileset(Archive->TilesetEntry(i).Locator) == TilesetIndex) return i;
    return std::nullopt;
}

std::shared_ptr<const TGame::TIndex::TOpenedArchive> TGame::TIndex::OpenArchive(uint32_t Index) const {
    if (Index >= Archives.size())
        throw EListError("archive " + std::to_string(Index) + " is past the key's " +
                         std::to_string(Archives.size()) + " archives");
    const TGameArchive& archive = Archives[Index];
    if (archive.Path.empty()) throw EStreamError("archive " + Quoted(archive.KeyName) + ": " + archive.Problem);

    TArchiveSlot& slot = Slots[Index];
    std::lock_guard lock(slot.Lock);
    if (!slot.Opened && !slot.Failure) {
        // Whatever opening raises is kept as one of ours, so that every later look-up
        // tells it as the first did.
        try {
            slot.Opened = std::make_shared<const TOpenedArchive>(archive.Path);
        } catch (const Exception&) {
            slot.Failure = std::current_exception();
        } catch (const std::bad_alloc&) {
            slot.Failure = std::make_exception_ptr(
                EOutOfMemory("out of memory opening archive " + Quoted(archive.KeyName)));
        } catch (const std::exception& e) {
            slot.Failure = std::make_exception_ptr(Exception(e.what()));
        } catch (...) {
            slot.Failure = std::make_exception_ptr(Exception("archive " + Quoted(archive.KeyName) + " cannot be opened"));
        }
    }
    if (!slot.Opened) std::rethrow_exception(slot.Failure);
    return slot.Opened;
}

void TGame::TIndex::ReleaseArchive(uint32_t Index) const {
    TArchiveSlot& slot = Slots[Index];
    std::lock_guard lock(slot.Lock);
    slot.Opened.reset();
}

TGameLocation TGame::TIndex::Locate(const TGameResource& Resource) const {
    TGameLocation location;
    location.Place = Resource.Place;
    switch (Resource.Place) {
        case TResourcePlace::Override: location.File = OverrideFiles.at(Resource.Locator); return location;
        case TResourcePlace::Missing:
            location.Missing = Resource.Missing;
            location.Reason = MissingReason(Resource, Resource.Missing);
            return location;
        case TResourcePlace::Archive: break;
    }
    const TGameArchive& archive = Archives.at(Resource.Archive());
    location.Archive = Resource.Archive();
    location.File = archive.Path;
    const auto missing = [&](TMissingReason Reason, const std::string& Detail) {
        location.Place = TResourcePlace::Missing;
        location.Missing = Reason;
        location.File.clear();
        location.Reason = MissingReason(Resource, Reason, Detail);
        return location;
    };
    std::shared_ptr<const TOpenedArchive> opened;
    try {
        opened = OpenArchive(Resource.Archive());
    } catch (const Exception& e) {
        return missing(TMissingReason::ArchiveUnreadable, e.Message());
    }
    if (const uint32_t tileset = LocatorTileset(Resource.Locator); tileset != 0) {
        const std::optional<uint32_t> entry = opened->FindTileset(tileset);
        if (!entry) return missing(TMissingReason::NoSuchTileset, std::to_string(opened->Archive->TilesetCount));
        location.Entry = *entry;
        location.Tileset = true;
        return location;
    }
    const uint32_t fileIndex = LocatorFile(Resource.Locator);
    if (const std::optional<uint32_t> entry = opened->FindEntry(fileIndex)) {
        location.Entry = *entry;
        return location;
    }
    return missing(TMissingReason::NoSuchEntry, std::to_string(opened->Archive->FileCount));
}

TGameLocation TGame::Locate(std::string_view Name, uint16_t Type) const {
    if (const TGameResource* resource = Find(Name, Type)) return Locate(*resource);
    TGameLocation location;
    location.Missing = TMissingReason::NotInGame;
    TResourceName name;
    location.Reason = MakeResourceName(Name, name)
                          ? ResourceFileName(name, Type) + " is not in the game"
                          : "\"" + EscapedName(Name) + "\" is not a resource name: it is longer than 8 characters";
    return location;
}

TOpenedResource TGame::Open(const TGameResource& Resource) const {
    const TGameLocation location = Locate(Resource);
    switch (location.Place) {
        case TResourcePlace::Override: return OpenResourceFile(location.File, FPages);
        case TResourcePlace::Archive:
            if (location.Tileset)
                throw EFormatError(ResourceFileName(Resource) + " is tileset entry " + std::to_string(location.Entry) +
                                   " of archive " + Quoted(FIndex->Archives[location.Archive].KeyName) +
                                   ": tiles without a header, opened as a tileset");
            return OpenArchiveEntry(*FIndex->OpenArchive(location.Archive)->Archive, location.Entry, FPages);
        case TResourcePlace::Missing: break;
    }
    throw EStreamError(location.Reason);
}

const TGameResource& TGame::Require(std::string_view Name, uint16_t Type) const {
    if (const TGameResource* resource = Find(Name, Type)) return *resource;
    throw EStreamError(Locate(Name, Type).Reason);
}

TOpenedResource TGame::Open(std::string_view Name, uint16_t Type) const { return Open(Require(Name, Type)); }

std::vector<uint8_t> TGame::TIndex::ReadBytes(const TGameResource& Resource, uint64_t MaxBytes) const {
    const TGameLocation location = Locate(Resource);
    const auto tooLarge = [&](uint64_t Size) {
        return EFormatError(ResourceFileName(Resource) + " is " + std::to_string(Size) + " bytes, more than the " +
                            std::to_string(MaxBytes) + " it may have");
    };
    std::unique_ptr<TStream> stream;
    uint64_t offset = 0, size = 0;
    switch (location.Place) {
        case TResourcePlace::Missing: throw EStreamError(location.Reason);
        case TResourcePlace::Override:
            stream = std::make_unique<TFileStream>(location.File, TFileMode::fmOpenRead);
            size = uint64_t(stream->Size());
            break;
        case TResourcePlace::Archive: {
            const std::shared_ptr<const TFileBIFF> archive = OpenArchive(location.Archive)->Archive;
            stream = archive->NewReader();
            if (location.Tileset) {
                const TBIFFTilesetEntry entry = archive->TilesetEntry(location.Entry);
                offset = entry.Offset;
                size = uint64_t(entry.TileCount) * entry.TileSize;
            } else {
                const TBIFFEntry entry = archive->Entry(location.Entry);
                offset = entry.Offset;
                size = entry.Size;
            }
            if (size <= MaxBytes && offset + size > uint64_t(stream->Size()))
                throw EFormatError(ResourceFileName(Resource) + ": its entry (" + std::to_string(size) +
                                   " bytes at offset " + std::to_string(offset) + ") runs past the end of archive " +
                                   Quoted(Archives[location.Archive].KeyName));
            break;
        }
    }
    if (size > MaxBytes) throw tooLarge(size);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    stream->Seek(int64_t(offset), TSeekOrigin::soBeginning);
    stream->ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

std::unique_ptr<TTileset> TGame::OpenTileset(const TGameResource& Resource) const {
    const TGameLocation location = Locate(Resource);
    switch (location.Place) {
        case TResourcePlace::Missing: throw EStreamError(location.Reason);
        case TResourcePlace::Override: {
            auto file = std::make_unique<TFileStream>(location.File, TFileMode::fmOpenRead);
            const int64_t size = file->Size();
            return std::make_unique<TTileset>(std::move(file), 0, uint64_t(size));
        }
        case TResourcePlace::Archive: break;
    }
    const std::shared_ptr<const TFileBIFF> archive = FIndex->OpenArchive(location.Archive)->Archive;
    std::unique_ptr<TStream> reader = archive->NewReader();
    const uint64_t archiveSize = uint64_t(reader->Size());
    const std::string archiveName = "archive " + Quoted(FIndex->Archives[location.Archive].KeyName);
    if (location.Tileset) {
        const std::string where = ResourceFileName(Resource) + ", tileset entry " + std::to_string(location.Entry) +
                                  " of " + archiveName;
        const TBIFFTilesetEntry entry = archive->TilesetEntry(location.Entry);
        if (entry.Offset > archiveSize)
            throw EFormatError(where + ": its tiles start at offset " + std::to_string(entry.Offset) +
                               ", past the archive's " + std::to_string(archiveSize) + " bytes");
        try {
            return std::make_unique<TTileset>(std::move(reader), entry.Offset, archiveSize - entry.Offset,
                                              entry.TileCount, entry.TileSize);
        } catch (const EFormatError& e) {
            throw EFormatError(where + ": " + e.Message());
        }
    }
    const TBIFFEntry entry = archive->Entry(location.Entry);
    if (uint64_t(entry.Offset) + entry.Size > archiveSize)
        throw EFormatError(ResourceFileName(Resource) + ": its entry runs past the end of " + archiveName);
    return std::make_unique<TTileset>(std::move(reader), entry.Offset, entry.Size);
}

TPageLoader TGame::Pages() const {
    return [Index = std::shared_ptr<const TIndex>(FIndex)](uint32_t Number) {
        const std::string file = PageFileName(Number);  // "MOS0042.PVRZ"
        const std::string name = file.substr(0, file.find('.'));
        const TGameResource* page = Index->Find(name, ResTypePVRZ);
        if (!page) throw EStreamError("texture page " + file + " is missing: the game has no resource of that name");
        return Index->ReadBytes(*page, MaxPageFileBytes);
    };
}

std::string TGame::TIndex::MissingReason(const TGameResource& Resource, TMissingReason Reason,
                                         const std::string& Detail) const {
    const std::string name = ResourceFileName(Resource);
    const auto archive = [&] { return "archive " + Quoted(Archives.at(Resource.Archive()).KeyName); };
    switch (Reason) {
        case TMissingReason::None: return {};
        case TMissingReason::NoSuchArchive:
            return name + " is missing: its locator names archive " + std::to_string(Resource.Archive()) +
                   ", and the key lists " + std::to_string(Archives.size());
        case TMissingReason::ArchiveRefused:
            return name + " is missing: " + archive() + " is refused, " + Archives[Resource.Archive()].Problem;
        case TMissingReason::ArchiveNotFound:
            return name + " is missing: " + archive() + " is not there: " + Archives[Resource.Archive()].Problem;
        case TMissingReason::NoSuchTileset:
            return name + " is missing: " + archive() + " holds no tileset entry of tileset index " +
                   std::to_string(LocatorTileset(Resource.Locator)) + " (it has " + Detail + " tileset entries)";
        case TMissingReason::NoSuchEntry:
            return name + " is missing: " + archive() + " holds no entry of file index " +
                   std::to_string(LocatorFile(Resource.Locator)) + " (it has " + Detail + " entries)";
        case TMissingReason::ArchiveUnreadable: return name + " is missing: " + archive() + " cannot be read (" + Detail + ")";
        case TMissingReason::NotInGame: return name + " is not in the game";
    }
    return name + " is missing";
}

// ---- the game ----

TGame::TGame(const std::string& KeyFileName)
    : FIndex(std::make_shared<TIndex>(KeyFileName)), FPages(std::make_shared<TPageCache>(Pages())) {}

TGame::~TGame() = default;

const std::string& TGame::Folder() const { return FIndex->Folder; }
const std::vector<TGameResource>& TGame::Resources() const { return FIndex->Resources; }
const std::vector<TGameArchive>& TGame::Archives() const { return FIndex->Archives; }
const std::string& TGame::OverrideFile(const TGameResource& Resource) const {
    return FIndex->OverrideFiles.at(Resource.Locator);
}
const TGameResource* TGame::Find(std::string_view Name, uint16_t Type) const { return FIndex->Find(Name, Type); }
TGameLocation TGame::Locate(const TGameResource& Resource) const { return FIndex->Locate(Resource); }
std::vector<uint8_t> TGame::ReadBytes(const TGameResource& Resource, uint64_t MaxBytes) const {
    return FIndex->ReadBytes(Resource, MaxBytes);
}
std::string TGame::MissingReason(const TGameResource& Resource) const {
    return FIndex->MissingReason(Resource, Resource.Missing);
}
std::shared_ptr<const TFileBIFF> TGame::OpenArchive(uint32_t Index) const {
    return FIndex->OpenArchive(Index)->Archive;
}
void TGame::ReleaseArchive(uint32_t Index) const { FIndex->ReleaseArchive(Index); }

}  // namespace kadrograf
