#include "formats/ResourceNames.h"

#include <algorithm>
#include <cstdio>

namespace kadrograf {

namespace {

char Lower(char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; }

}  // namespace

std::string ResTypeName(uint16_t Type) {
    switch (Type) {
        case ResTypeBAM: return "BAM";
        case ResTypeMOS: return "MOS";
        case ResTypePVRZ: return "PVRZ";
        case ResTypeTIS: return "TIS";
        case ResTypeWED: return "WED";
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%04X", unsigned(Type));
            return hex;
        }
    }
}

uint16_t ResTypeOfExtension(std::string_view Extension) {
    for (const uint16_t type : {ResTypeBAM, ResTypeMOS, ResTypePVRZ, ResTypeTIS, ResTypeWED})
        if (SameNameAnyCase(Extension, ResTypeName(type))) return type;
    return 0;
}

uint16_t KindOfResType(uint32_t Type) {
    switch (Type) {
        case ResTypeBAM: return KindBAM;
        case ResTypeMOS: return KindMOS;
        default: return KindNone;
    }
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
