// The resources a command names: a loose .bam / .mos file, or ARCHIVE.bif:INDEX, the
// entry of a BIF archive counted from 0 as `list` shows it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "formats/FileBIFF.h"
#include "formats/Resource.h"
#include "platform/Streams.h"

namespace kadrograf::cli {

struct TSourceName {
    std::string Path;               // the loose file or the archive
    std::optional<uint32_t> Entry;  // the archive entry, for ARCHIVE.bif:INDEX

    // As the user wrote it, for messages.
    std::string Text() const;
};

// A text that names an existing file as it stands is that file; otherwise a trailing
// ":INDEX" names an archive entry. Raises EUsageError for an index that is no number.
TSourceName ParseSourceName(const std::string& Text);

// "BAM", "MOS" or "-" for a kind of resource.
const char* KindName(uint16_t Kind);

// Raises EResourceError when the archive has no entry Index.
void CheckEntry(const TFileBIFF& Archive, uint32_t Index);

// Opens a loose file (its kind from its first bytes) or an archive entry (its kind
// from the entry's type), inflating it when compressed. Raises EFOpenError,
// EFormatError, or EResourceError for an entry the archive does not have.
TOpenedResource OpenResource(const TSourceName& Name);

// Raises EResourceError, saying what the resource is, unless it is of kind Kind.
void CheckKind(const TSourceName& Name, const TOpenedResource& Resource, uint16_t Kind);

// Opens the resource and checks it is of kind Kind.
TOpenedResource OpenResourceOfKind(const TSourceName& Name, uint16_t Kind);

}  // namespace kadrograf::cli
