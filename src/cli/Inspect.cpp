#include "cli/Inspect.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "cli/Failures.h"
#include "formats/FileBIFF.h"
#include "formats/GameIndex.h"
#include "formats/SpriteSource.h"

namespace kadrograf::cli {

namespace {

std::string JsonString(const std::string& Text) {
    std::string out = "\"";
    for (const char c : Text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (uint8_t(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(uint8_t(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string HexColor(TColor Color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(Color), GetGValue(Color), GetBValue(Color));
    return text;
}

template <typename T>
std::string Joined(const std::vector<T>& Values, const char* Separator) {
    std::string out;
    for (size_t i = 0; i < Values.size(); ++i) out += (i ? Separator : "") + std::to_string(Values[i]);
    return out;
}

// " (BAMC V1, N bytes inflated)" for a compressed resource, nothing for a plain one.
std::string ContainerText(const TOpenedResource& Resource) {
    if (Resource.Container.empty()) return {};
    return " (" + Resource.Container + ", " + std::to_string(Resource.InflatedSize) + " bytes inflated)";
}

std::string ContainerJson(const TOpenedResource& Resource) {
    if (Resource.Container.empty()) return {};
    return ", \"container\": " + JsonString(Resource.Container) +
           ", \"inflatedSize\": " + std::to_string(Resource.InflatedSize);
}

// " V2" after the kind for a second-generation resource; the first generation's
// descriptions name no version, as they always have.
std::string VersionText(const TResourceFacts& Facts) {
    return std::string(Facts.Version) == "V1" ? "" : std::string(" ") + Facts.Version;
}

// ---- texture pages ----

// The pages the blocks use, in order, each with its size or why it cannot be used: a
// page not found or not read is missing, one that is there but cannot be used is bad.
struct TPageUse {
    uint32_t Number;
    std::string State;  // "1024x1024", "missing: ..." or "bad: ..."
    bool Missing;
    bool Bad;
};

std::vector<TPageUse> PagesUsed(const std::set<uint32_t>& Numbers, TPageCache& Pages) {
    std::vector<TPageUse> uses;
    for (const uint32_t n : Numbers) {
        try {
            const auto page = Pages.Page(n);
            uses.push_back({n, std::to_string(page->Width) + 'x' + std::to_string(page->Height), false, false});
        } catch (const EStreamError& e) {
            uses.push_back({n, std::string("missing: ") + e.what(), true, false});
        } catch (const Exception& e) {
            uses.push_back({n, std::string("bad: ") + e.what(), false, true});
        }
    }
    return uses;
}

// The page's file name, or "page N" for a number no page name holds.
std::string PageLabel(uint32_t Number) {
    return Number <= MaxPageNumber ? PageFileName(Number) : "page " + std::to_string(Number);
}

// The pages of a resource cut from them; nothing for one of palette indexes. The JSON
// object is closed here either way.
void DescribePages(const TOpenedResource& Resource, const TResourceFacts& Facts, bool Json, std::ostream& Out) {
    if (!Facts.DataBlocks) {
        if (Json) Out << "}\n";
        return;
    }
    const std::vector<TPageUse> uses = PagesUsed(Facts.Pages, *Resource.Pages);
    if (Json) {
        Out << ",\n \"pages\": [";
        for (size_t i = 0; i < uses.size(); ++i) {
            const TPageUse& use = uses[i];
            Out << (i ? ", " : "") << "{\"page\": " << use.Number << ", \"file\": "
                << (use.Number <= MaxPageNumber ? JsonString(PageFileName(use.Number)) : "null")
                << ", \"missing\": " << (use.Missing ? "true" : "false") << ", \"bad\": " << (use.Bad ? "true" : "false")
                << ", \"state\": " << JsonString(use.State) << '}';
        }
        Out << "]}\n";
        return;
    }
    Out << "pages\n";
    for (const TPageUse& use : uses) Out << "  " << PageLabel(use.Number) << ": " << use.State << '\n';
}

// ---- BAM ----

std::string StorageText(const TFrameStorage& Storage) {
    switch (Storage.Data) {
        case TFrameData::RunLength: return "RLE";
        case TFrameData::Raw: return "raw";
        case TFrameData::Pages: break;
    }
    return std::to_string(Storage.Blocks) + " blocks";
}

std::string StorageJson(const TFrameStorage& Storage) {
    if (Storage.Data == TFrameData::Pages) return "\"blocks\": " + std::to_string(Storage.Blocks);
    return std::string("\"compressed\": ") + (Storage.Data == TFrameData::RunLength ? "true" : "false");
}

void DescribeBAMText(const std::string& Name, const TOpenedResource& Resource, const TSpriteSource& Bam,
                     std::ostream& Out) {
    const TSpriteTables& t = Bam.Tables();
    const TResourceFacts facts = Bam.Facts();
    Out << Name << ": BAM" << VersionText(facts) << ContainerText(Resource) << ", " << t.Frames.size() << " frames, "
        << t.Cycles.size() << " cycles";
    if (facts.BackgroundIndex)
        Out << ", background index " << int(*facts.BackgroundIndex) << " (" << HexColor(Bam.Background()) << ")";
    if (facts.DataBlocks) Out << ", " << *facts.DataBlocks << " data blocks";
    Out << "\nframes (table index: size, centre, data)\n";
    for (size_t i = 0; i < t.Frames.size(); ++i) {
        const TSpriteFrame& f = t.Frames[i];
        Out << "  " << i << ": " << f.Width << 'x' << f.Height << ", centre " << f.CenterX << ',' << f.CenterY << ", "
            << StorageText(Bam.FrameStorage(uint16_t(i))) << '\n';
    }
    Out << "cycles (as --cycle counts them: canvas, hot spot, frames)\n";
    for (size_t c = 0; c < t.Cycles.size(); ++c) {
        const TSpriteCycle& cycle = t.Cycles[c];
        Out << "  " << c + 1 << ": ";
        if (cycle.Frames.empty())
            Out << "no frames\n";
        else
            Out << cycle.Width << 'x' << cycle.Height << ", hot spot " << cycle.MaxCenterX << ',' << cycle.MaxCenterY
                << ", frames " << Joined(cycle.Frames, " ") << '\n';
    }
}

void DescribeBAMJson(const std::string& Name, const TOpenedResource& Resource, const TSpriteSource& Bam,
                     std::ostream& Out) {
    const TSpriteTables& t = Bam.Tables();
    const TResourceFacts facts = Bam.Facts();
    Out << "{\"source\": " << JsonString(Name) << ", \"kind\": \"BAM\", \"version\": \"" << facts.Version << '"'
        << ContainerJson(Resource);
    if (facts.BackgroundIndex)
        Out << ", \"rleIndex\": " << int(*facts.BackgroundIndex) << ", \"background\": \"" << HexColor(Bam.Background())
            << '"';
    if (facts.DataBlocks) Out << ", \"blocks\": " << *facts.DataBlocks;
    Out << ",\n \"frames\": [";
    for (size_t i = 0; i < t.Frames.size(); ++i) {
        const TSpriteFrame& f = t.Frames[i];
        Out << (i ? ",\n  " : "\n  ") << "{\"index\": " << i << ", \"width\": " << f.Width
            << ", \"height\": " << f.Height << ", \"centerX\": " << f.CenterX << ", \"centerY\": " << f.CenterY
            << ", " << StorageJson(Bam.FrameStorage(uint16_t(i))) << '}';
    }
    Out << "],\n \"cycles\": [";
    for (size_t c = 0; c < t.Cycles.size(); ++c) {
        const TSpriteCycle& cycle = t.Cycles[c];
        Out << (c ? ",\n  " : "\n  ") << "{\"number\": " << c + 1 << ", \"frames\": [" << Joined(cycle.Frames, ", ")
            << "], \"width\": " << cycle.Width << ", \"height\": " << cycle.Height
            << ", \"hotSpotX\": " << cycle.MaxCenterX << ", \"hotSpotY\": " << cycle.MaxCenterY << '}';
    }
    Out << ']';
}

// ---- MOS ----

void DescribeMOS(const std::string& Name, const TOpenedResource& Resource, const TPictureFacts& Facts, bool Json,
                 std::ostream& Out) {
    const TResourceFacts& facts = Facts.Resource;
    if (Json) {
        Out << "{\"source\": " << JsonString(Name) << ", \"kind\": \"MOS\", \"version\": \"" << facts.Version << '"'
            << ContainerJson(Resource) << ", \"width\": " << Facts.Width << ", \"height\": " << Facts.Height;
        if (Facts.Grid)
            Out << ", \"columns\": " << Facts.Grid->Columns << ", \"rows\": " << Facts.Grid->Rows
                << ", \"tileSize\": " << Facts.Grid->TileSize;
        if (facts.DataBlocks) Out << ", \"blocks\": " << *facts.DataBlocks;
        return;
    }
    Out << Name << ": MOS" << VersionText(facts) << ContainerText(Resource) << ", " << Facts.Width << 'x' << Facts.Height
        << " pixels";
    if (Facts.Grid)
        Out << ", " << Facts.Grid->Columns << 'x' << Facts.Grid->Rows << " tiles of " << Facts.Grid->TileSize << 'x'
            << Facts.Grid->TileSize << " pixels";
    if (facts.DataBlocks) Out << ", " << *facts.DataBlocks << " data blocks";
    Out << '\n';
}

}  // namespace

void ListArchive(const std::string& Path, bool Json, std::ostream& Out) {
    const TFileBIFF archive(Path);
    const std::string container = archive.Container();
    if (Json)
        Out << "{\"archive\": " << JsonString(Path)
            << (container.empty() ? "" : ", \"container\": " + JsonString(container)) << ", \"entries\": [";
    else if (!container.empty())
        Out << "# " << container << ", " << archive.Stream->Size() << " bytes inflated\n";
    for (uint32_t i = 0; i < archive.FileCount; ++i) {
        const TBIFFEntry e = archive.Entry(i);
        const char* kind = KindName(archive.EntryKind(i));
        if (Json) {
            Out << (i ? ",\n  " : "\n  ") << "{\"index\": " << i << ", \"kind\": \"" << kind << "\", \"type\": "
                << e.ResType << ", \"offset\": " << e.Offset << ", \"size\": " << e.Size << '}';
        } else {
            char line[96];
            std::snprintf(line, sizeof line, "%6u  %-3s  %5u  %10u  %10u\n", i, kind, e.ResType, e.Offset, e.Size);
            Out << line;
        }
    }
    if (Json) Out << "]}\n";
}

namespace {

// The name as listed: "HERO.BAM" for the types told apart, the bare name (escaped) for
// the others, whose type has a column of its own.
std::string ListedName(const TGameResource& Resource) {
    if (Resource.Type == ResTypeBAM || Resource.Type == ResTypeMOS || Resource.Type == ResTypePVRZ)
        return ResourceFileName(Resource);
    return EscapedName(NameBytes(Resource.Name));
}

// A path from the game folder, so that it can be given to `list` or as a SOURCE there;
// escaped as names are, since file names may hold any byte but "/".
std::string FromGame(const TGame& Game, const std::string& Path) {
    return EscapedName(std::filesystem::path(Path).lexically_relative(Game.Folder()).generic_string());
}

// The reason without the resource's name in front, which the line already shows.
std::string BareReason(const TGameResource& Resource, const std::string& Reason) {
    const std::string lead = ResourceFileName(Resource) + " is missing: ";
    return Reason.compare(0, lead.size(), lead) == 0 ? Reason.substr(lead.size()) : Reason;
}

}  // namespace

void ListGame(const std::string& Key, std::optional<uint16_t> Type, bool Json, std::ostream& Out) {
    const TGame game(Key);
    if (Json) Out << "{\"game\": " << JsonString(Key) << ", \"resources\": [";
    bool first = true;
    for (const TGameResource& r : game.Resources()) {
        if (Type && r.Type != *Type) continue;
        const TGameLocation where = game.Locate(r);
        const std::string name = ListedName(r), type = ResTypeName(r.Type);
        if (Json) {
            Out << (first ? "\n  " : ",\n  ") << "{\"name\": " << JsonString(name) << ", \"type\": " << JsonString(type);
            switch (where.Place) {
                case TResourcePlace::Archive:
                    Out << ", \"place\": \"archive\", \"archive\": " << JsonString(FromGame(game, where.File))
                        << ", \"entry\": " << where.Entry;
                    break;
                case TResourcePlace::Override:
                    Out << ", \"place\": \"override\", \"file\": " << JsonString(FromGame(game, where.File));
                    break;
                case TResourcePlace::Missing:
                    Out << ", \"place\": \"missing\", \"reason\": " << JsonString(BareReason(r, where.Reason));
                    break;
            }
            Out << '}';
        } else {
            char head[64];
            std::snprintf(head, sizeof head, "%-13s  %-6s  ", name.c_str(), type.c_str());
            Out << head;
            switch (where.Place) {
                case TResourcePlace::Archive:
                    Out << "archive " << FromGame(game, where.File) << " entry " << where.Entry << '\n';
                    break;
                case TResourcePlace::Override: Out << "override " << FromGame(game, where.File) << '\n'; break;
                case TResourcePlace::Missing: Out << "missing: " << BareReason(r, where.Reason) << '\n'; break;
            }
        }
        first = false;
    }
    if (Json) Out << "]}\n";
}

void DescribeResource(const TSourceName& Name, bool Json, std::ostream& Out) {
    TOpenedResource resource = OpenResource(Name);
    if (resource.Kind == KindMOS) {
        const TPictureFacts facts = OpenPicture(resource)->Facts();
        DescribeMOS(Name.Text(), resource, facts, Json, Out);
        return DescribePages(resource, facts.Resource, Json, Out);
    }
    CheckKind(Name, resource, KindBAM);
    const std::unique_ptr<TSpriteSource> bam = OpenSprite(resource);
    if (Json)
        DescribeBAMJson(Name.Text(), resource, *bam, Out);
    else
        DescribeBAMText(Name.Text(), resource, *bam, Out);
    DescribePages(resource, bam->Facts(), Json, Out);
}

}  // namespace kadrograf::cli
