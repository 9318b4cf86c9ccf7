#include "cli/Inspect.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "cli/Failures.h"
#include "formats/BAMImage.h"
#include "formats/FileBIFF.h"
#include "formats/GameIndex.h"
#include "formats/MOS.h"
#include "formats/v2/ImagesV2.h"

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

// ---- BAM ----

void DescribeBAMText(const std::string& Name, const TOpenedResource& Resource, const TBAMImage& Image,
                     std::ostream& Out) {
    Out << Name << ": BAM" << ContainerText(Resource) << ", " << Image.Frames.size() << " frames, " << Image.Cycles.size()
        << " cycles, background index " << int(Image.RleIndex) << " (" << HexColor(Image.BackColor) << ")\n";
    Out << "frames (table index: size, centre, data)\n";
    for (size_t i = 0; i < Image.Frames.size(); ++i) {
        const TBAMFrame& f = Image.Frames[i];
        Out << "  " << i << ": " << f.Width << 'x' << f.Height << ", centre " << f.CenterX << ',' << f.CenterY
            << (f.Compressed ? ", RLE\n" : ", raw\n");
    }
    Out << "cycles (as --cycle counts them: canvas, hot spot, frames)\n";
    for (size_t c = 0; c < Image.Cycles.size(); ++c) {
        const TBAMCycle& cycle = Image.Cycles[c];
        Out << "  " << c + 1 << ": ";
        if (Image.CycleFrames[c].empty())
            Out << "no frames\n";
        else
            Out << cycle.Width << 'x' << cycle.Height << ", hot spot " << cycle.MaxCenterX << ',' << cycle.MaxCenterY
                << ", frames " << Joined(Image.CycleFrames[c], " ") << '\n';
    }
}

void DescribeBAMJson(const std::string& Name, const TOpenedResource& Resource, const TBAMImage& Image,
                     std::ostream& Out) {
    Out << "{\"source\": " << JsonString(Name) << ", \"kind\": \"BAM\"" << ContainerJson(Resource) << ", \"rleIndex\": " << int(Image.RleIndex)
        << ", \"background\": \"" << HexColor(Image.BackColor) << "\",\n \"frames\": [";
    for (size_t i = 0; i < Image.Frames.size(); ++i) {
        const TBAMFrame& f = Image.Frames[i];
        Out << (i ? ",\n  " : "\n  ") << "{\"index\": " << i << ", \"width\": " << f.Width
            << ", \"height\": " << f.Height << ", \"centerX\": " << f.CenterX << ", \"centerY\": " << f.CenterY
            << ", \"compressed\": " << (f.Compressed ? "true" : "false") << '}';
    }
    Out << "],\n \"cycles\": [";
    for (size_t c = 0; c < Image.Cycles.size(); ++c) {
        const TBAMCycle& cycle = Image.Cycles[c];
        Out << (c ? ",\n  " : "\n  ") << "{\"number\": " << c + 1 << ", \"frames\": ["
            << Joined(Image.CycleFrames[c], ", ") << "], \"width\": " << cycle.Width << ", \"height\": " << cycle.Height
            << ", \"hotSpotX\": " << cycle.MaxCenterX << ", \"hotSpotY\": " << cycle.MaxCenterY << '}';
    }
    Out << "]}\n";
}

// ---- MOS ----

// The header alone, read as the assembly reads it: what the file lacks stays zero.
TMosHeader ReadMosHeader(TOpenedResource& Resource) {
    TMosHeader header{};
    Resource.Stream->Seek(Resource.Offset, TSeekOrigin::soBeginning);
    Resource.Stream->Read(&header, sizeof header);
    return header;
}

void DescribeMOS(const std::string& Name, const TOpenedResource& Resource, const TMosHeader& Header, bool Json,
                 std::ostream& Out) {
    if (Json)
        Out << "{\"source\": " << JsonString(Name) << ", \"kind\": \"MOS\"" << ContainerJson(Resource) << ", \"width\": " << Header.Width
            << ", \"height\": " << Header.Height << ", \"columns\": " << Header.Columns << ", \"rows\": " << Header.Rows
            << ", \"tileSize\": " << Header.BlockSize << "}\n";
    else
        Out << Name << ": MOS" << ContainerText(Resource) << ", " << Header.Width << 'x' << Header.Height << " pixels, " << Header.Columns << 'x'
            << Header.Rows << " tiles of " << Header.BlockSize << 'x' << Header.BlockSize << " pixels\n";
}

// ---- second generation ----

// The pages the blocks use, in order, each with its size or why it cannot be used: a
// page not found or not read is missing, one that is there but cannot be used is bad.
struct TPageUse {
    uint32_t Number;
    std::string State;  // "1024x1024", "missing: ..." or "bad: ..."
    bool Missing;
    bool Bad;
};

std::vector<TPageUse> PagesUsed(const std::vector<TDataBlock>& Blocks, TPageCache& Pages) {
    std::set<uint32_t> numbers;
    for (const TDataBlock& b : Blocks) numbers.insert(b.Page);
    std::vector<TPageUse> uses;
    for (const uint32_t n : numbers) {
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

void DescribePages(const std::vector<TPageUse>& Uses, bool Json, std::ostream& Out) {
    if (Json) {
        Out << ",\n \"pages\": [";
        for (size_t i = 0; i < Uses.size(); ++i) {
            const TPageUse& use = Uses[i];
            Out << (i ? ", " : "") << "{\"page\": " << use.Number << ", \"file\": "
                << (use.Number <= MaxPageNumber ? JsonString(PageFileName(use.Number)) : "null")
                << ", \"missing\": " << (use.Missing ? "true" : "false") << ", \"bad\": " << (use.Bad ? "true" : "false")
                << ", \"state\": " << JsonString(use.State) << '}';
        }
        Out << "]}\n";
        return;
    }
    Out << "pages\n";
    for (const TPageUse& use : Uses) Out << "  " << PageLabel(use.Number) << ": " << use.State << '\n';
}

void DescribeBAMV2(const std::string& Name, TOpenedResource& Resource, bool Json, std::ostream& Out) {
    const TBAMV2 image = ReadBAMV2(*Resource.Stream, Resource.Offset);
    const TBAMImage& t = image.Tables;
    if (Json) {
        Out << "{\"source\": " << JsonString(Name) << ", \"kind\": \"BAM\", \"version\": \"V2\"" << ContainerJson(Resource)
            << ",\n \"frames\": [";
        for (size_t i = 0; i < t.Frames.size(); ++i) {
            const TBAMFrame& f = t.Frames[i];
            Out << (i ? ",\n  " : "\n  ") << "{\"index\": " << i << ", \"width\": " << f.Width << ", \"height\": "
                << f.Height << ", \"centerX\": " << f.CenterX << ", \"centerY\": " << f.CenterY
                << ", \"blocks\": " << image.FrameBlockCounts[i] << '}';
        }
        Out << "],\n \"cycles\": [";
        for (size_t c = 0; c < t.Cycles.size(); ++c)
            Out << (c ? ",\n  " : "\n  ") << "{\"number\": " << c + 1 << ", \"frames\": ["
                << Joined(t.CycleFrames[c], ", ") << "], \"width\": " << t.Cycles[c].Width
                << ", \"height\": " << t.Cycles[c].Height << '}';
        Out << ']';
    } else {
        Out << Name << ": BAM V2" << ContainerText(Resource) << ", " << t.Frames.size() << " frames, "
            << t.Cycles.size() << " cycles, " << image.Blocks.size() << " data blocks\n";
        Out << "frames (table index: size, centre, data blocks)\n";
        for (size_t i = 0; i < t.Frames.size(); ++i) {
            const TBAMFrame& f = t.Frames[i];
            Out << "  " << i << ": " << f.Width << 'x' << f.Height << ", centre " << f.CenterX << ',' << f.CenterY
                << ", " << image.FrameBlockCounts[i] << " blocks\n";
        }
        Out << "cycles (as --cycle counts them: canvas, frames)\n";
        for (size_t c = 0; c < t.Cycles.size(); ++c) {
            Out << "  " << c + 1 << ": ";
            if (t.CycleFrames[c].empty())
                Out << "no frames\n";
            else
                Out << t.Cycles[c].Width << 'x' << t.Cycles[c].Height << ", frames " << Joined(t.CycleFrames[c], " ")
                    << '\n';
        }
    }
    DescribePages(PagesUsed(image.Blocks, *Resource.Pages), Json, Out);
}

void DescribeMOSV2(const std::string& Name, TOpenedResource& Resource, bool Json, std::ostream& Out) {
    const TMOSV2 image = ReadMOSV2(*Resource.Stream, Resource.Offset);
    if (Json)
        Out << "{\"source\": " << JsonString(Name) << ", \"kind\": \"MOS\", \"version\": \"V2\"" << ContainerJson(Resource)
            << ", \"width\": " << image.Width << ", \"height\": " << image.Height << ", \"blocks\": " << image.Blocks.size();
    else
        Out << Name << ": MOS V2" << ContainerText(Resource) << ", " << image.Width << 'x' << image.Height
            << " pixels, " << image.Blocks.size() << " data blocks\n";
    DescribePages(PagesUsed(image.Blocks, *Resource.Pages), Json, Out);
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
    if (Resource.Type == KeyTypeBAM || Resource.Type == KeyTypeMOS || Resource.Type == KeyTypePVRZ)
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
        const std::string name = ListedName(r), type = KeyTypeName(r.Type);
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
    if (resource.Generation == 2 && resource.Kind == KindBAM) return DescribeBAMV2(Name.Text(), resource, Json, Out);
    if (resource.Generation == 2 && resource.Kind == KindMOS) return DescribeMOSV2(Name.Text(), resource, Json, Out);
    if (resource.Kind == KindMOS) {
        DescribeMOS(Name.Text(), resource, ReadMosHeader(resource), Json, Out);
    } else {
        CheckKind(Name, resource, KindBAM);
        const TBAMImage image(*resource.Stream, resource.Offset);
        if (Json)
            DescribeBAMJson(Name.Text(), resource, image, Out);
        else
            DescribeBAMText(Name.Text(), resource, image, Out);
    }
}

}  // namespace kadrograf::cli
