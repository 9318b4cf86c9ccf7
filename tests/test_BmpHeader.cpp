/*
 * Pins down the bytes that WriteBmpHeader puts before the indexes of an 8-bit picture. The header
 * lives in one global, BmpHeaderTemplate, which both functions change: InitBmpHeaderTemplate sets
 * the fields that are the same for all pictures, and WriteBmpHeader sets the sizes and writes
 * header and palette out. The tests share that global too, so one that needs a known start has to
 * reset it.
 */
#include "formats/BmpHeader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kadrograf {
namespace {

// A field of the packed header by value: most of its fields lie unaligned.
template <typename T>
T Field(T Value) {
    // gtest takes its arguments by reference, and a reference must not be bound to an unaligned
    // packed field, so a copy is returned.
    return Value;
}

TEST(BmpHeader, RowPaddingMakesRowsWholeWords) {
    const struct { uint32_t Width, Padding; } cases[] = {{1, 3}, {4, 0}, {6, 2}, {7, 1}, {64, 0}};
    for (const auto& c : cases) EXPECT_EQ(RowPadding(c.Width), c.Padding) << "width " << c.Width;
}

TEST(BmpHeader, WritesHeaderAndPaletteForOnePicture) {
    TPalette256 palette = {};
    palette[255] = {1, 2, 3, 0};
    TMemoryStream stream;
    WriteBmpHeader(stream, 3, 2, palette);
    // The caller appends 2 rows of 3 indexes and 1 padding byte.
    const uint8_t rows[8] = {};
    stream.WriteBuffer(rows, sizeof rows);

    // 54 bytes of headers, 1024 of palette and 2 rows of 3 + 1 bytes make 1086.
    EXPECT_EQ(Field(BmpHeaderTemplate.bfSize), 1086u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biSizeImage), 8u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biWidth), 3);
    EXPECT_EQ(Field(BmpHeaderTemplate.biHeight), 2);
    ASSERT_EQ(stream.Size(), 1086);
    const uint8_t* bytes = stream.Memory();
    EXPECT_EQ(std::memcmp(bytes, "BM", 2), 0);
    EXPECT_EQ(std::memcmp(bytes, &BmpHeaderTemplate, 54), 0);
    EXPECT_EQ(std::memcmp(bytes + 54, palette, 1024), 0);
    EXPECT_EQ(bytes[54 + 4 * 255 + 2], 3);  // the palette is copied as it stands

    WriteBmpHeader(stream, 64, 64, palette);
    EXPECT_EQ(Field(BmpHeaderTemplate.bfSize), 5174u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biSizeImage), 4096u);
}

void ExpectFixedFields() {
    EXPECT_EQ(Field(BmpHeaderTemplate.bfType), 0x4D42);
    EXPECT_EQ(Field(BmpHeaderTemplate.bfReserved1), 0);
    EXPECT_EQ(Field(BmpHeaderTemplate.bfReserved2), 0);
    EXPECT_EQ(Field(BmpHeaderTemplate.bfOffBits), 1078u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biSize), 40u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biPlanes), 1);
    EXPECT_EQ(Field(BmpHeaderTemplate.biBitCount), 8);
    EXPECT_EQ(Field(BmpHeaderTemplate.biCompression), 0u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biXPelsPerMeter), 0);
    EXPECT_EQ(Field(BmpHeaderTemplate.biYPelsPerMeter), 0);
    EXPECT_EQ(Field(BmpHeaderTemplate.biClrUsed), 0u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biClrImportant), 0u);
}

TEST(BmpHeader, InitSetsFixedFieldsAndKeepsLastPicture) {
    // As at module start: all zero, then the fixed fields.
    BmpHeaderTemplate = {};
    InitBmpHeaderTemplate();
    ExpectFixedFields();
    EXPECT_EQ(Field(BmpHeaderTemplate.biWidth), 0);
    EXPECT_EQ(Field(BmpHeaderTemplate.biHeight), 0);
    EXPECT_EQ(Field(BmpHeaderTemplate.bfSize), 0u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biSizeImage), 0u);

    TMemoryStream stream;
    WriteBmpHeader(stream, 7, 5, TPalette256{});
    InitBmpHeaderTemplate();  // the main window runs it again
    ExpectFixedFields();
    // Init zeroes the image size but leaves width, height and file size from the last write: 7
    // pixels pad to 8, so 1078 + 40 = 1118.
    EXPECT_EQ(Field(BmpHeaderTemplate.biSizeImage), 0u);
    EXPECT_EQ(Field(BmpHeaderTemplate.biWidth), 7);
    EXPECT_EQ(Field(BmpHeaderTemplate.biHeight), 5);
    EXPECT_EQ(Field(BmpHeaderTemplate.bfSize), 1078u + 5 * 8);
}

}  // namespace
}  // namespace kadrograf
