// A whole game opened from its chitin.key: every resource by name and type, where it
// lives (a loose file in override/, an entry of one of the key's archives, or nowhere,
// with the reason), opened through the one opener. The viewer and the converter both
// go through it; the texture pages of second-generation resources are found through it.
//
//     TGame game("/games/bg/chitin.key");
//     for (const TGameResource& r : game.Resources()) ... ResourceFileName(r) ...
//     TOpenedResource bam = game.Open("cdmb1g11", ResTypeBAM);
//     TPageCache pages(game.Pages());
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FileBIFF.h"
#include "formats/Key.h"
#include "formats/Resource.h"
#include "formats/v2/PageCache.h"

namespace kadrograf {

class TTileset;

enum class TResourcePlace : uint8_t {
    Archive,   // an entry of one of the key's archives
    Override,  // a loose file in the game's override folder
    Missing,   // nowhere to be read; see TGame::MissingReason
};

// Why a resource is missing. NoSuchArchive, ArchiveRefused and ArchiveNotFound are known
// when the game is opened; NoSuchEntry, NoSuchTileset and ArchiveUnreadable once its
// archive is opened (TGame::Locate).
enum class TMissingReason : uint8_t {
    None,
    NoSuchArchive,      // the locator names an archive past the key's table
    ArchiveRefused,     // the archive's name is not a path inside the game folder
    ArchiveNotFound,    // no file of the archive's name where the key says
    NoSuchEntry,        // the archive holds no entry of the locator's file index
    NoSuchTileset,      // the archive holds no tileset entry of the locator's tileset index
    ArchiveUnreadable,  // the archive is there but cannot be opened
    NotInGame,          // a look-up by a name and type the game does not have
};

// One resource of the game: one line of the listing. 16 bytes, so that a game of tens
// of thousands of resources lists in well under a MB and sorts quickly.
struct TGameResource {
    TResourceName Name{};  // upper case, zero-padded; shown through ResourceFileName
    uint16_t Type = 0;     // the key's type (ResTypeBAM, ResTypeMOS, ResTypePVRZ or other)
    TResourcePlace Place = TResourcePlace::Missing;
    TMissingReason Missing = TMissingReason::None;
    // Archive, and Missing: the key's locator (the archive's index in its top 12 bits,
    // a tileset's index in the next 6, the file index in the low 14); Override: the
    // index of the loose file.
    uint32_t Locator = 0;

    uint32_t Archive() const { return LocatorArchive(Locator); }
};
static_assert(sizeof(TGameResource) == 16);

// "CDMB1G11.BAM", "AR0100.MOS", "MOS0042.PVRZ", "SPWI101 (type 0x03F3)"; bytes outside
// printable ASCII escaped (EscapedName), so that the text is safe to show.
std::string ResourceFileName(const TGameResource& Resource);
std::string ResourceFileName(const TResourceName& Name, uint16_t Type);

// An archive of the key and the file it was found as.
struct TGameArchive {
    std::string KeyName;    // as the key writes it; show it through EscapedName
    uint16_t Location = 0;  // the key's location flags
    std::string Path;       // the file found; empty when there is none
    std::string Problem;    // when Path is empty: why (a refused name, or where it was looked for)
    TMissingReason Missing = TMissingReason::None;  // ArchiveRefused or ArchiveNotFound when Path is empty
};

// Where a resource lives, found by TGame::Locate.
struct TGameLocation {
    TResourcePlace Place = TResourcePlace::Missing;
    std::string File;      // Override: the loose file; Archive: the archive's file
    uint32_t Archive = 0;  // Archive: index in the key
    uint32_t Entry = 0;    // Archive: index in the archive's entry table, or in its tileset table
    bool Tileset = false;  // Archive: Entry is a tileset entry (tiles without a TIS header)
    TMissingReason Missing = TMissingReason::None;
    std::string Reason;    // Missing: why, naming the resource
};

class TGame {
public:
    // Reads the key, finds its archives (without opening them) and lists the override
    // folder. Raises EFOpenError when the key cannot be opened and EFormatError for a
    // damaged key; archives that are missing or refused only make their resources missing.
    //
    // Archive names ("data\AREA000A.bif") are taken relative to the key's folder, each
    // part matched without regard to case. Where the named file is not there, its
    // compressed twin (".cbf" for ".bif") is tried, then both again in the folders the
    // location flags name: "cache" (bit 1), then "CD1" to "CD6" (bits 2 to 7), in that
    // order; the game folder itself (bit 0) is always tried first, whatever the flags. A
    // name with "..", a leading slash or backslash, a drive ("C:") or bytes outside
    // printable ASCII is refused.
    //
    // Loose .bam, .mos, .pvrz, .tis and .wed files (any case) in the key folder's override
    // folder (any case) whose name is at most 8 bytes belong to the game: they take the place of the
    // key's resource of that name and type, as they do in the engine, and those the key
    // does not name are added. Of two such files differing only in case, the first in
    // byte order wins.
    //
    // Where the key names one resource twice (same name and type), the first listed wins,
    // as in a table that ignores a name it already holds. The public descriptions of the
    // format we found do not say which the engine takes; this is our choice until one does.
    explicit TGame(const std::string& KeyFileName);
    ~TGame();
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // The key's folder.
    const std::string& Folder() const;

    // Every resource, sorted by name then type (names compared byte by byte), one per
    // name and type.
    const std::vector<TGameResource>& Resources() const;
    // The resource of that name (up to 8 bytes, any case) and type; nullptr when the game
    // has none.
    const TGameResource* Find(std::string_view Name, uint16_t Type) const;
    // The same, raising EStreamError with Locate's reason when the game has none.
    const TGameResource& Require(std::string_view Name, uint16_t Type) const;

    // Where the resource lives. For an archive entry this opens the archive (once; it is
    // kept until ReleaseArchive lets it go) to find the entry whose locator matches in its
    // low 14 bits (the first such entry); a locator with a tileset index (bits 14 to 19)
    // names the first tileset entry whose locator holds that index. Never raises for what
    // the game holds: what cannot be read is Missing, with the reason. Safe to call from
    // several threads.
    TGameLocation Locate(const TGameResource& Resource) const;
    TGameLocation Locate(std::string_view Name, uint16_t Type) const;

    // The resource through the opener (OpenResourceFile, OpenArchiveEntry); a
    // second-generation one draws its pages through the game (PageCache), which it keeps
    // open for that. A missing one raises EStreamError naming it and why, a tileset entry
    // EFormatError (it is opened with OpenTileset); otherwise raises what the opener
    // raises. Safe to call from several threads.
    TOpenedResource Open(const TGameResource& Resource) const;
    TOpenedResource Open(std::string_view Name, uint16_t Type) const;

    // All the bytes of the resource, as stored (a loose file whole, an archive entry's
    // bytes, a tileset entry's tiles); raises EStreamError for a missing one, and
    // EFormatError for one larger than MaxBytes or an entry past the end of its archive.
    std::vector<uint8_t> ReadBytes(const TGameResource& Resource, uint64_t MaxBytes) const;

    // The tileset of the TIS resource, wherever it lives: a loose file or a file entry
    // with its header, or a tileset entry of its archive. Raises EStreamError for a
    // missing one, EFormatError for one whose tiles are bad or run past the end of its
    // archive (as TTileset does).
    std::unique_ptr<TTileset> OpenTileset(const TGameResource& Resource) const;

    // The loader of texture pages: page n is the PVRZ resource "MOSnnnn" of the game, an
    // override file first. It keeps what it needs of the game.
    TPageLoader Pages() const;
    // The game's cache of pages over that loader, shared by everything opened from it.
    const std::shared_ptr<TPageCache>& PageCache() const { return FPages; }

    // Why a resource is missing, naming it ("" for one that is not).
    std::string MissingReason(const TGameResource& Resource) const;

    const std::vector<TGameArchive>& Archives() const;
    // The path of a resource's loose file (Place Override).
    const std::string& OverrideFile(const TGameResource& Resource) const;

    // The archive of index Index in the key, opened when first asked for and kept. Raises
    // EListError for an index past the key's table, EStreamError for one not found, and
    // what TFileBIFF raises (again on every call, without reopening), whatever it is, as
    // one of our exceptions (EOutOfMemory for a lack of memory); never returns null.
    std::shared_ptr<const TFileBIFF> OpenArchive(uint32_t Index) const;
    // Lets the archive of index Index go (a compressed one holds its inflated content):
    // what was opened from it keeps what it reads; a later look-up opens it again. A
    // failure to open it stays known. Index must be below the key's archive count.
    void ReleaseArchive(uint32_t Index) const;

private:
    // What the game knows, shared with its page loader, which may outlive it in what was
    // opened from it.
    struct TIndex;
    std::shared_ptr<TIndex> FIndex;
    std::shared_ptr<TPageCache> FPages;
};

}  // namespace kadrograf
