#include "gif/Lzw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "gif/SubBlocks.h"

namespace kadrograf {

namespace {

// The string index: open addressing with linear probing. A table never holds more than
// about 4090 strings, so 17777 slots keep it at most a quarter full.
constexpr int32_t HashSlots = 17777;
// Assigning this code clears the table, so codes never pass 12 bits and 4095 is unused.
constexpr uint32_t HighestCode = 4094;
constexpr uint32_t CodeLimit = 4096;
// One full data sub-block.
constexpr uint32_t SubBlockBytes = 255;
constexpr uint32_t SubBlockBits = SubBlockBytes * 8;

// A string-table entry packed into one index slot, so that a probe reads one word:
// bits 20-31 the prefix (code of the string without its last pixel), bits 12-19 the
// suffix (its last pixel), bits 0-11 the string's own code. Codes of strings are at
// least 6, so 0 marks an empty slot.
constexpr uint32_t EntryKey(uint32_t Prefix, uint32_t Suffix) { return (Prefix << 20) | (Suffix << 12); }
constexpr uint32_t KeyMask = 0xFFFFF000;
constexpr uint32_t CodeMask = 0x00000FFF;

// Pending output bits; bit 0 of byte 0 is the oldest. A code (12 bits at most) starts
// below bit 2040, so it ends within byte 256.
struct TCodeBuffer {
    uint32_t BitPos = 0;
    int32_t CodeWidth = 0;
    uint8_t Buffer[260] = {};
};

// Appends Code at the buffer's width; a completed 255-byte sub-block goes to Dest at
// once, so the buffer never grows.
void EmitCode(TStream& Dest, uint32_t Code, TCodeBuffer& Out) {
    const uint32_t p = Out.BitPos;
    const uint32_t i = p / 8;
    const uint32_t shifted = Code << (p % 8);
    Out.Buffer[i] |= uint8_t(shifted);
    // Nothing but zero padding lies past byte i yet.
    Out.Buffer[i + 1] = uint8_t(shifted >> 8);
    Out.Buffer[i + 2] = uint8_t(shifted >> 16);
    Out.BitPos = p + uint32_t(Out.CodeWidth);
    if (Out.BitPos >= SubBlockBits) {
        PutSubBlock(Dest, Out.Buffer, SubBlockBytes);
        Out.Buffer[0] = Out.Buffer[255];
        Out.Buffer[1] = Out.Buffer[256];
        std::memset(Out.Buffer + 2, 0, 255);
        Out.BitPos -= SubBlockBits;
    }
}

// Writes the bits left over as a last, shorter sub-block, then the terminator.
void FinishCodes(TStream& Dest, TCodeBuffer& Out) {
    const uint32_t k = (Out.BitPos + 7) / 8;
    if (k > 0) PutSubBlock(Dest, Out.Buffer, uint8_t(k));
    PutBlockTerminator(Dest);
}

// The hash of a one-pixel string; each further pixel multiplies it (see AddRow).
constexpr int32_t StartHash(uint32_t Pixel) { return int32_t(Pixel + 3) * 301; }

// The row after Row in GIF interlace order: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1. Returns a row >= Height after the last one.
int32_t NextInterlacedRow(int32_t Row, int32_t Height, int& Pass) {
    static constexpr int32_t Step[4] = {8, 8, 4, 2};
    Row += Step[Pass];
    if (Row < Height) return Row;
    if (Pass == 0) {
        Pass = 1;
        Row = 4;
        if (Height > 4) return Row;
    }
    if (Pass == 1) {
        Pass = 2;
        Row = 2;
        if (Height > 2) return Row;
    }
    if (Pass == 2) {
        Pass = 3;
        return 1;
    }
    return Row;
}

// One byte per pixel from a 1- or 4-bit row, most significant bits first; padding
// and the unused low bits of the last byte are never read.
const uint8_t* UnpackRow(const uint8_t* Row, uint16_t BitsPerPixel, std::vector<uint8_t>& Out) {
    const size_t count = Out.size();
    if (BitsPerPixel == 4) {
        for (size_t x = 0; x < count; ++x) Out[x] = (x & 1) ? Row[x / 2] & 0x0F : Row[x / 2] >> 4;
    } else {
        for (size_t x = 0; x < count; ++x) Out[x] = (Row[x / 8] >> (7 - x % 8)) & 1;
    }
    return Out.data();
}

// The LZW state of one picture: string table, current string and output bits.
class TLzwCoder {
public:
    TLzwCoder(TStream& Dest, uint16_t BitsPerPixel)
        : FDest(Dest),
          FInitialWidth(BitsPerPixel == 1 ? 3 : BitsPerPixel + 1),
          FClearCode(1u << (FInitialWidth - 1)),
          FEndCode(FClearCode + 1),
          FSlots(HashSlots),
          FHashOf(CodeLimit),
          FLastChild(CodeLimit) {}

    // The minimum code size byte, then the clear code every data stream begins with.
    void Start() {
        const uint8_t minimumCodeSize = uint8_t(FInitialWidth - 1);
        FDest.WriteBuffer(&minimumCodeSize, 1);
        ResetTable();
        EmitCode(FDest, FClearCode, FOut);
    }

    void AddRow(const uint8_t* Pixels, int32_t Count);

    // The pending string and the end code. After a clear on the very last pixel that
    // pixel is already out and nothing is pending; a picture without pixels still sends
    // its placeholder code 0.
    void Finish(bool AnyPixels) {
        if (FLength > 0 || !AnyPixels) EmitCode(FDest, FPrefix, FOut);
        EmitCode(FDest, FEndCode, FOut);
        FinishCodes(FDest, FOut);
    }

private:
    void ResetTable() {
        std::fill(FSlots.begin(), FSlots.end(), 0u);
        std::fill(FLastChild.begin(), FLastChild.end(), 0u);
        FLastCode = FEndCode;
        FWidthLimit = 1u << FInitialWidth;
        FOut.CodeWidth = int32_t(FInitialWidth);
    }

    TStream& FDest;
    const uint32_t FInitialWidth;
    const uint32_t FClearCode;
    const uint32_t FEndCode;
    uint32_t FLastCode = 0;    // last code assigned
    uint32_t FWidthLimit = 0;  // the width grows when FLastCode reaches it
    uint32_t FLength = 0;      // pixels in the current string; 0 before a string starts
    uint32_t FPrefix = 0;      // code of the current string
    TCodeBuffer FOut;
    std::vector<uint32_t> FSlots;  // the live entries of the string table (EntryKey | code)
    std::vector<int32_t> FHashOf;  // per string code, the hash it was inserted under
    // Per code, the live string that most recently extended it by one pixel (suffix
    // << 12 | code; 0 none). Runs that repeat earlier strings follow it without probing
    // the index; it only ever names strings the index holds, so the codes are the same.
    std::vector<uint32_t> FLastChild;
};

void TLzwCoder::AddRow(const uint8_t* Pixels, int32_t Count) {
    // The string state and the tables' addresses live in locals for the loop.
    uint32_t length = FLength, prefix = FPrefix;
    uint32_t* const slots = FSlots.data();
    int32_t* const hashOf = FHashOf.data();
    uint32_t* const lastChild = FLastChild.data();
    for (int32_t x = 0; x < Count; ++x) {
        const uint32_t d = Pixels[x];
        if (++length == 1) {
            prefix = d;
            continue;
        }
        const uint32_t child = lastChild[prefix];
        if (child >> 12 == d && child != 0) {
            prefix = child & CodeMask;
            continue;
        }
        // The hash of the string extended by d. It depends only on the pixels and the
        // length, so a string is found again from the slot it was inserted at, and a
        // string's hash is kept with its code instead of being recomputed per pixel.
        // The product stays below 2^31: (255 + 4096 + 4) x 77658 at most.
        const int32_t base = length == 2 ? StartHash(prefix) : hashOf[prefix];
        const int32_t hash = int32_t((d + length + 4) * uint32_t(base) % HashSlots);
        const uint32_t key = EntryKey(prefix, d);
        int32_t slot = hash;
        uint32_t entry;
        while ((entry = slots[slot]) != 0 && (entry & KeyMask) != key)
            if (++slot == HashSlots) slot = 0;
        if (entry != 0) {
            lastChild[prefix] = (d << 12) | (entry & CodeMask);
            prefix = entry & CodeMask;
            continue;
        }
        EmitCode(FDest, prefix, FOut);
        ++FLastCode;
        slots[slot] = key | FLastCode;
        hashOf[FLastCode] = hash;
        lastChild[prefix] = (d << 12) | FLastCode;
        prefix = d;
        length = 1;
        if (FLastCode >= FWidthLimit) {
            FWidthLimit *= 2;
            ++FOut.CodeWidth;
        } else if (FLastCode >= HighestCode) {
            EmitCode(FDest, prefix, FOut);
            EmitCode(FDest, FClearCode, FOut);
            length = 0;
            ResetTable();
        }
    }
    FLength = length;
    FPrefix = prefix;
}

uint8_t Percent(int32_t Done, int32_t Total) {
    return uint8_t(std::trunc(double(Done) / double(Total) * 100.0));
}

}  // namespace

void CompressIndices(TStream& Dest, const TPictureHeader& Header, bool Interlaced, const TProgressEvent& Progress,
                     const uint8_t* Pixels) {
    const auto report = [&Progress](TProgressStage Stage, uint8_t Value, const std::string& Message) {
        if (Progress) Progress(Stage, Value, Message);
    };
    const int32_t width = Header.Width, height = Header.Height;
    try {
        TLzwCoder coder(Dest, Header.BitsPerPixel);
        coder.Start();
        report(psStarting, 0, {});
        const uint64_t stride = PixelRowStride(uint64_t(width), Header.BitsPerPixel);
        std::vector<uint8_t> unpacked(Header.BitsPerPixel < 8 ? size_t(width) : 0);
        int pass = 0;
        int32_t done = 0;
        for (int32_t y = 0; y < height; y = Interlaced ? NextInterlacedRow(y, height, pass) : y + 1) {
            const uint8_t* row = Pixels + uint64_t(height - 1 - y) * stride;
            coder.AddRow(Header.BitsPerPixel < 8 ? UnpackRow(row, Header.BitsPerPixel, unpacked) : row, width);
            // Rows done rather than the row number, so interlaced order also counts up.
            report(psRunning, Percent(++done, height), {});
        }
        coder.Finish(width > 0 && height > 0);
    } catch (const std::exception& e) {
        report(psEnding, 0, e.what());
        throw;
    }
    report(psEnding, 100, {});
}

}  // namespace kadrograf
