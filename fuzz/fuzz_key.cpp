// KEY reader and game index: the input is the chitin.key of a small game (GameSample.h)
// in the scratch folder. The game is opened and listed; the listing is sorted by name
// and type with each once, upper case, shown in printable ASCII; every resource is found
// again by its name, located and opened (an archive entry's file index matching its
// locator, a tileset entry's tileset index, the same again once its archive is let go),
// tilesets are opened as tilesets, and the first pages are loaded through the index.
#include <cstring>

#include "FuzzSupport.h"
#include "GameSample.h"
#include "Targets.h"
#include "formats/GameIndex.h"
#include "formats/area/Tis.h"

using namespace kadrograf;
using namespace kadrograf::fuzz;

namespace {

// The game's folder, its files written once.
const std::string& GameFolder() {
    static const std::string folder = [] {
        const std::filesystem::path game = std::filesystem::path(ScratchDir()) / "game";
        for (const auto& [name, bytes] : samples::GameFiles()) {
            std::filesystem::create_directories((game / name).parent_path());
            rw::SaveFile((game / name).string(), bytes);
        }
        return game.string();
    }();
    return folder;
}

uint64_t NameKey(const TResourceName& Name) {
    uint64_t key;
    std::memcpy(&key, Name.data(), sizeof key);
    return __builtin_bswap64(key);
}

void CheckResource(const TGame& Game, const TGameResource& R) {
    for (const char c : NameBytes(R.Name)) Check(!(c >= 'a' && c <= 'z'), "a name not in upper case");
    Check(IsPrintableName(ResourceFileName(R)), "a name shown with bytes outside printable ASCII");
    Check(Game.Find(NameBytes(R.Name), R.Type) == &R, "a resource not found again by its name");

    const TGameLocation where = Game.Locate(R);
    switch (where.Place) {
        case TResourcePlace::Missing:
            Check(!where.Reason.empty() && IsPrintableName(where.Reason), "a missing resource without a clear reason");
            Check(R.Place != TResourcePlace::Override, "an override file missing");
            break;
        case TResourcePlace::Override:
            Check(R.Place == TResourcePlace::Override && !where.File.empty(), "an override file's location");
            break;
        case TResourcePlace::Archive: {
            Check(R.Place == TResourcePlace::Archive && where.Archive == R.Archive(), "an archive entry's location");
            const auto archive = Game.OpenArchive(where.Archive);
            if (where.Tileset) {
                Check(where.Entry < archive->TilesetCount, "a tileset entry past the archive's table");
                Check(LocatorTileset(archive->TilesetEntry(where.Entry).Locator) == LocatorTileset(R.Locator),
                      "another tileset index");
            } else {
                Check(where.Entry < archive->FileCount, "an entry past the archive's table");
                Check((archive->Entry(where.Entry).Locator & 0x3FFF) == (R.Locator & 0x3FFF), "another file index");
            }
            // Let go, the archive opens again to the same entry.
            Game.ReleaseArchive(where.Archive);
            const TGameLocation again = Game.Locate(R);
            Check(again.Place == where.Place && again.Entry == where.Entry, "another entry once the archive was let go");
            break;
        }
    }
    Guarded([&] {
        const TOpenedResource opened = Game.Open(R);
        Check(opened.Stream != nullptr, "an opened resource without a stream");
    });
    if (R.Type == ResTypeTIS) Guarded([&] { Game.OpenTileset(R); });
}

}  // namespace

void kadrograf::fuzz::FuzzKey(const uint8_t* Data, size_t Size) {
    GameFolder();
    const std::string key = ScratchFile("game/chitin.key", Data, Size);
    Guarded([&] {
        const TGame game(key);
        const std::vector<TGameResource>& list = game.Resources();
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0) {
                const uint64_t a = NameKey(list[i - 1].Name), b = NameKey(list[i].Name);
                Check(a < b || (a == b && list[i - 1].Type < list[i].Type), "listing out of order or a resource twice");
            }
            CheckResource(game, list[i]);
        }
        const TPageLoader pages = game.Pages();
        for (uint32_t page : {1u, 2u}) Guarded([&] { pages(page); });
    });
}
