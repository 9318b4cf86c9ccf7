#include "cli/Inspect.h"

#include <cstdio>
#include <string>

#include "cli/Failures.h"
#include "formats/BAMImage.h"
#include "formats/FileBIFF.h"
#include "formats/MOS.h"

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
        const TBIFFEntry& e = archive.Entries[i];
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

void DescribeResource(const TSourceName& Name, bool Json, std::ostream& Out) {
    TOpenedResource resource = OpenResource(Name);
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
