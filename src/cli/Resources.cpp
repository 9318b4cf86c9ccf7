#include "cli/Resources.h"

#include <charconv>
#include <filesystem>

#include "cli/Failures.h"

namespace kadrograf::cli {

std::string TSourceName::Text() const { return Entry ? Path + ':' + std::to_string(*Entry) : Path; }

TSourceName ParseSourceName(const std::string& Text) {
    const size_t colon = Text.rfind(':');
    std::error_code ignored;
    if (colon == std::string::npos || std::filesystem::exists(Text, ignored)) return {Text, std::nullopt};
    const std::string index = Text.substr(colon + 1);
    if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos) return {Text, std::nullopt};
    uint32_t entry = 0;
    const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), entry);
    if (error != std::errc()) throw EUsageError(Text + ": entry index " + index + " is out of range");
    return {Text.substr(0, colon), entry};
}

const char* KindName(uint16_t Kind) {
    switch (Kind) {
        case KindBAM: return "BAM";
        case KindMOS: return "MOS";
        default: return "-";
    }
}

void CheckEntry(const TFileBIFF& Archive, uint32_t Index) {
    if (Index >= Archive.FileCount)
        throw EResourceError("no entry " + std::to_string(Index) + ": the archive has " +
                             std::to_string(Archive.FileCount) + " entries, counted from 0");
}

TOpenedResource OpenResource(const TSourceName& Name) {
    if (!Name.Entry) return OpenResourceFile(Name.Path);
    const TFileBIFF archive(Name.Path);
    CheckEntry(archive, *Name.Entry);
    return OpenArchiveEntry(archive, *Name.Entry);
}

void CheckKind(const TSourceName& Name, const TOpenedResource& Resource, uint16_t Kind) {
    if (Resource.Kind == KindNone)
        throw EResourceError(Name.Entry ? "the entry is neither a BAM nor a MOS resource"
                                        : "neither a BAM nor a MOS file (it does not begin with \"BAM \", \"BAMC\", "
                                          "\"MOS \" or \"MOSC\")");
    if (Resource.Kind != Kind)
        throw EResourceError(std::string("a ") + KindName(Resource.Kind) + ", not a " + KindName(Kind));
}

TOpenedResource OpenResourceOfKind(const TSourceName& Name, uint16_t Kind) {
    TOpenedResource resource = OpenResource(Name);
    CheckKind(Name, resource, Kind);
    return resource;
}

}  // namespace kadrograf::cli
