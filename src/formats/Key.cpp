#include "formats/Key.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace kadrograf {

static_assert(std::endian::native == std::endian::little, "numbers are read as they lie in the file");

namespace {

template <typename T>
T At(std::span<const uint8_t> File, uint64_t Offset) {
    T value;
    std::memcpy(&value, File.data() + Offset, sizeof value);
    return value;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The 8 bytes of a name as they lie in the file, the bytes from the first zero on
// cleared (padding, whatever it holds) and ASCII letters folded to upper case, all
// eight at once: a game's key holds tens of thousands of names.
uint64_t UpperName(uint64_t Name) {
    constexpr uint64_t Ones = 0x0101010101010101, Highs = Ones * 0x80;
    const uint64_t zeros = (Name - Ones) & ~Name & Highs;  // its lowest bit marks the first zero
    if (zeros != 0) Name &= (uint64_t(1) << (__builtin_ctzll(zeros) & ~7)) - 1;
    const uint64_t low = Name & ~Highs;                     // each byte's low 7 bits
    const uint64_t fromA = low + Ones * (0x80 - 'a');       // high bit set from 'a' up
    const uint64_t pastZ = low + Ones * (0x80 - 'z' - 1);   // high bit set past 'z'
    const uint64_t lower = fromA & ~pastZ & ~Name & Highs;  // ASCII 'a' to 'z'
    return Name ^ (lower >> 2);                             // 0x80 >> 2: the case bit
}

// Raises unless Count entries of EntrySize bytes at Offset lie within the file.
void CheckTable(const char* What, uint64_t Count, uint64_t EntrySize, uint64_t Offset, uint64_t FileSize) {
    const uint64_t bytes = Count * EntrySize;  // both below 2^32: no overflow
    if (Offset > FileSize || bytes > FileSize - Offset)
        throw EFormatError(std::string("the key's ") + What + " table (" + std::to_string(Count) + " entries of " +
                           std::to_string(EntrySize) + " bytes at offset " + std::to_string(Offset) +
                           ") runs past the end of the file (" + std::to_string(FileSize) + " bytes)");
}

}  // namespace

TKey ReadKey(std::span<const uint8_t> File) {
    const uint64_t size = File.size();
    if (size < KeyHeaderSize)
        throw EFormatError("the key is " + std::to_string(size) + " bytes, shorter than its " +
                           std::to_string(KeyHeaderSize) + "-byte header");
    if (std::memcmp(File.data(), "KEY V1  ", 8) != 0)
        throw EFormatError("not a KEY V1 file: it begins \"" +
                           EscapedName({reinterpret_cast<const char*>(File.data()), 8}) + "\"");
    const uint32_t archiveCount = At<uint32_t>(File, 8);
    const uint32_t resourceCount = At<uint32_t>(File, 12);
    const uint32_t archivesOffset = At<uint32_t>(File, 16);
    const uint32_t resourcesOffset = At<uint32_t>(File, 20);
    CheckTable("archive", archiveCount, KeyArchiveEntrySize, archivesOffset, size);
    CheckTable("resource", resourceCount, KeyResourceEntrySize, resourcesOffset, size);

    TKey key;
    key.Archives.resize(archiveCount);
    for (uint32_t i = 0; i < archiveCount; ++i) {
        const uint64_t at = archivesOffset + uint64_t(i) * KeyArchiveEntrySize;
        TKeyArchive& archive = key.Archives[i];
        archive.FileSize = At<uint32_t>(File, at);
        const uint32_t nameOffset = At<uint32_t>(File, at + 4);
        const uint16_t nameLength = At<uint16_t>(File, at + 8);
        archive.Location = At<uint16_t>(File, at + 10);
        if (nameOffset > size || nameLength > size - nameOffset)
            throw EFormatError("the name of archive " + std::to_string(i) + " (" + std::to_string(nameLength) +
                               " bytes at offset " + std::to_string(nameOffset) +
                               ") runs past the end of the key (" + std::to_string(size) + " bytes)");
        const char* name = reinterpret_cast<const char*>(File.data() + nameOffset);
        archive.Name.assign(name, strnlen(name, nameLength));
    }

    key.Resources.resize(resourceCount);
    const uint8_t* entry = File.data() + resourcesOffset;
    for (TKeyResource& resource : key.Resources) {
        const uint64_t name = UpperName(At<uint64_t>(File, uint64_t(entry - File.data())));
        std::memcpy(resource.Name.data(), &name, 8);
        std::memcpy(&resource.Type, entry + 8, 2);
        std::memcpy(&resource.Locator, entry + 10, 4);
        entry += KeyResourceEntrySize;
    }
    return key;
}

TKey ReadKeyFile(const std::string& FileName) {
    TFileStream file(FileName, TFileMode::fmOpenRead);
    const int64_t size = file.Size();
    if (uint64_t(size) > MaxKeyBytes)
        throw EFormatError("the key is " + std::to_string(size) + " bytes, more than the " +
                           std::to_string(MaxKeyBytes >> 20) + " MiB a key of a whole game can need");
    const size_t count = static_cast<size_t>(size);
    const auto bytes = std::make_unique_for_overwrite<uint8_t[]>(count);  // read over, so not zeroed first
    file.ReadBuffer(bytes.get(), count);
    return ReadKey({bytes.get(), count});
}

bool MakeResourceName(std::string_view Name, TResourceName& Result) {
    if (Name.size() > Result.size()) return false;
    Result.fill(0);
    for (size_t i = 0; i < Name.size(); ++i) Result[i] = Upper(Name[i]);
    return true;
}

bool IsPrintableName(std::string_view Bytes) {
    for (const char c : Bytes)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string EscapedName(std::string_view Bytes) {
    std::string text;
    text.reserve(Bytes.size());
    for (const char c : Bytes) {
        if (c >= 0x20 && c <= 0x7E && c != '\\') {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(c)));
            text += escaped;
        }
    }
    return text;
}

}  // namespace kadrograf
