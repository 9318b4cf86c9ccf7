/*
 * Serialises a Key into one buffer whose full size is worked out first, so fields are stored at
 * computed offsets and nothing is appended. The names sit between the two tables, so the resource
 * table's place depends on their total length; KeyResourcesOffset computes it for WriteKey and for
 * callers that edit the bytes. Gaps and terminators rely on the buffer starting zeroed.
 */
#include "KeyWriter.h"

#include <algorithm>

namespace rw {

// One archive named with 13 characters gives 24 + 12 + 14 = 50.
uint32_t KeyResourcesOffset(const Key& K) {
    size_t offset = KeyArchivesOffset + KeyArchiveEntrySize * K.Archives.size();
    for (const KeyArchive& archive : K.Archives) offset += archive.Name.size() + 1;
    return uint32_t(offset);
}

Bytes WriteKey(const Key& K) {
    const uint32_t resourcesOffset = KeyResourcesOffset(K);
    Bytes data(resourcesOffset + KeyResourceEntrySize * K.Resources.size());
    std::copy_n("KEY V1  ", 8, data.begin());
    PutU32(data, KeyArchiveCountOffset, uint32_t(K.Archives.size()));
    PutU32(data, KeyResourceCountOffset, uint32_t(K.Resources.size()));
    PutU32(data, KeyArchivesAtOffset, KeyArchivesOffset);
    PutU32(data, KeyResourcesAtOffset, resourcesOffset);

    // Runs through the name area in archive order, in step with the sum in KeyResourcesOffset.
    size_t name = KeyArchivesOffset + KeyArchiveEntrySize * K.Archives.size();
    for (size_t i = 0; i < K.Archives.size(); ++i) {
        const KeyArchive& archive = K.Archives[i];
        const size_t entry = KeyArchivesOffset + KeyArchiveEntrySize * i;
        PutU32(data, entry, archive.FileSize);
        PutU32(data, entry + KeyArchiveNameOffset, uint32_t(name));
        PutU16(data, entry + KeyArchiveNameLength, uint16_t(archive.Name.size() + 1));
        PutU16(data, entry + KeyArchiveLocation, archive.Location);
        std::copy(archive.Name.begin(), archive.Name.end(), data.begin() + ptrdiff_t(name));
        name += archive.Name.size() + 1;  // the zero is already there
    }
    for (size_t i = 0; i < K.Resources.size(); ++i) {
        const KeyResource& resource = K.Resources[i];
        const size_t entry = resourcesOffset + KeyResourceEntrySize * i;
        // The cut at 8 bytes keeps a long name out of the type field that follows; a shorter one
        // keeps its zero padding.
        std::copy_n(resource.Name.begin(), std::min<size_t>(resource.Name.size(), 8), data.begin() + ptrdiff_t(entry));
        PutU16(data, entry + KeyResourceType, resource.Type);
        PutU32(data, entry + KeyResourceLocator, resource.Locator);
    }
    return data;
}

}  // namespace rw
