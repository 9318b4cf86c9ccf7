#include "formats/ResourceNames.h"

#include <algorithm>
#include <cstdio>

namespace kadrograf {

namespace {

char Lower(char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; }

// The table's entry for Type; null for a type we do not read.
const TResTypeInfo* InfoOf(uint32_t Type) {
    for (const TResTypeInfo& info : ResTypes)
        if (info.Type == Type) return &info;
    return nullptr;
}

}  // namespace

std::string_view ResTypeExtension(uint16_t Type) {
    const TResTypeInfo* info = InfoOf(Type);
    return info ? info->Extension : std::string_view();
}

std::string ResTypeName(uint16_t Type) {
    if (const std::string_view extension = ResTypeExtension(Type); !extension.empty()) return std::string(extension);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(Type));
    return hex;
}

uint16_t ResTypeOfExtension(std::string_view Extension) {
    for (const TResTypeInfo& info : ResTypes)
        if (SameNameAnyCase(Extension, info.Extension)) return info.Type;
    return 0;
}

uint16_t KindOfResType(uint32_t Type) {
    const TResTypeInfo* info = InfoOf(Type);
    return info ? info->Kind : KindNone;
}

bool IsArchiveExtension(std::string_view Extension) {
    return std::any_of(ArchiveExtensions.begin(), ArchiveExtensions.end(),
                       [&](std::string_view Archive) { return SameNameAnyCase(Extension, Archive); });
}

std::string Lowered(std::string_view Text) {
    std::string lower(Text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

bool SameNameAnyCase(std::string_view A, std::string_view B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char a, char b) { return Lower(a) == Lower(b); });
}

}  // namespace kadrograf
