// Compressed resources and archives through the opener: what they hold reads exactly as
// the plain files they were made from, and every kind of damage fails with its message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormatsTesting.h"
#include "Raises.h"
#include "TempDir.h"
#include "Samples.h"
#include "formats/Compressed.h"
#include "formats/MOS.h"
#include "formats/RenderBAM.h"
#include "formats/Resource.h"
#include "platform/Exceptions.h"

namespace kadrograf {
namespace {

using ::testing::HasSubstr;

// The folder is made at the first call and lives until the program ends, so a returned path stays
// usable after the call. All tests of this file share it, and the loops below that save their
// cases under one name rely on each save replacing the last, so a case has to be opened before the
// next one is saved.
std::string Save(const rw::Bytes& Bytes, const std::string& Name) {
    static const testing::TTempDir dir;
    const std::string path = (dir.Path / Name).string();
    rw::SaveFile(path, Bytes);
    return path;
}

// The result shrinks to what Read delivered. Asking for one byte more than expected therefore also
// checks the end: a stream of 100 bytes asked for 101 gives 100 back and equals the original,
// while a longer one gives 101 and differs.
std::vector<uint8_t> AllOf(TStream& Stream, int64_t Offset, size_t Size) {
    std::vector<uint8_t> bytes(Size);
    Stream.Seek(Offset, TSeekOrigin::soBeginning);
    bytes.resize(Stream.Read(bytes.data(), bytes.size()));
    return bytes;
}

// Every frame of every cycle of the BAM in Resource, as canvases, one after another.
std::vector<uint8_t> RenderedFrames(TOpenedResource& Resource) {
    // The offset goes to the parser and again to the renderer below, because an archive entry that
    // is not compressed starts somewhere inside the archive's stream, while an inflated one starts
    // at 0.
    const TBAMImage image(*Resource.Stream, Resource.Offset);
    std::vector<uint8_t> out;
    for (size_t c = 0; c < image.Cycles.size(); ++c) {
        for (const uint16_t frame : image.CycleFrames[c]) {
            TMemoryStream canvas;
            // Each frame is drawn on a canvas of its own, and the canvases are joined without
            // separators. Two results are equal only if every canvas has the same bytes in the
            // same order.
            RenderBAMFrame(image, *Resource.Stream, canvas, frame, int32_t(c), Resource.Offset, image.BackColor);
            out.insert(out.end(), canvas.View().begin(), canvas.View().end());
        }
    }
    return out;
}

// Gives the whole assembled picture as bytes, so a compressed MOS and its plain source can be
// compared by what they show rather than by how they are stored.
std::vector<uint8_t> AssembledPicture(TOpenedResource& Resource) {
    TMemoryStream picture;
    AssembleMOS(*Resource.Stream, picture, Resource.Offset);
    return picture.Bytes();
}

// A BAM big enough for several blocks: 40 frames of 30 x 20 in two cycles.
rw::Bytes LargerBam() {
    rw::Bam bam;
    // Values step by 7 modulo 251, so no two neighbouring pixels are equal, and each frame starts
    // at a different value: frame 1 begins 13, 20, 27 and frame 20 begins at 260 % 251 = 9. A
    // frame read from the wrong place therefore shows up in a comparison.
    for (int f = 0; f < 40; ++f) {
        rw::BamFrame frame{.Width = 30, .Height = 20, .CenterX = int16_t(f), .CenterY = 3};
        for (int i = 0; i < 600; ++i) frame.Pixels.push_back(uint8_t((i * 7 + f * 13) % 251));
        bam.Frames.push_back(frame);
    }
    // The first cycle reads the frames in ascending order and the second jumps from the last frame
    // back to 20 and 10, so the stream has to serve backward seeks as well. RenderedFrames draws
    // 11 canvases from the two.
    bam.Cycles.push_back({.Frames = {0, 1, 2, 3, 4, 5, 6, 7}});
    bam.Cycles.push_back({.Frames = {39, 20, 10}});
    return rw::WriteBam(bam);
}

// ---- what compressed files hold reads as the plain files ----

TEST(Compressed, LooseBamcAndMoscRenderAsTheirPlainFiles) {
    const rw::Bytes bam = LargerBam();
    const rw::Bytes mos = samples::Mos();
    TOpenedResource plainBam = OpenResourceFile(Save(bam, "plain.bam"));
    TOpenedResource packedBam = OpenResourceFile(Save(rw::WriteBamc(bam), "packed.bam"));
    EXPECT_EQ(plainBam.Container, "");
    EXPECT_EQ(packedBam.Kind, KindBAM);
    EXPECT_EQ(packedBam.Container, "BAMC V1");
    EXPECT_EQ(packedBam.InflatedSize, bam.size());
    // One byte past the announced size is asked for, so trailing data after the inflated BAM would
    // fail the comparison too.
    EXPECT_EQ(AllOf(*packedBam.Stream, 0, bam.size() + 1), bam);
    EXPECT_EQ(RenderedFrames(packedBam), RenderedFrames(plainBam));

    TOpenedResource plainMos = OpenResourceFile(Save(mos, "plain.mos"));
    TOpenedResource packedMos = OpenResourceFile(Save(rw::WriteMosc(mos), "packed.mos"));
    EXPECT_EQ(packedMos.Kind, KindMOS);
    EXPECT_EQ(packedMos.Container, "MOSC V1");
    EXPECT_EQ(AssembledPicture(packedMos), AssembledPicture(plainMos));
}

// The same entries in a plain archive, a BIFC of small blocks (entries span block
// boundaries) and a single-stream one; compressed and plain resources in each.
TEST(Compressed, ArchivesOfEveryKindListAndOpenTheSameEntries) {
    // The order of the entries matters below: 0 and 3 are the same BAM plain and packed, 2 and 4
    // the same MOS packed and plain, and 1 is of a kind that is neither.
    const rw::Bytes bam = LargerBam();
    const rw::Bytes mos = samples::Mos();
    const rw::Bytes plain = rw::WriteBif({{rw::ResTypeBam, bam},
                                          {rw::ResTypeText, {'t', 'x', 't'}},
                                          {rw::ResTypeMos, rw::WriteMosc(mos)},
                                          {rw::ResTypeBam, rw::WriteBamc(bam)},
                                          {rw::ResTypeMos, mos}});
    // Makes sure that blocks of 1000 bytes cut the archive into at least four; with a smaller
    // sample the entries might no longer span block boundaries and the case would prove little.
    ASSERT_GT(plain.size(), 3 * 1000u);
    const struct {
        std::string Name;
        rw::Bytes Bytes;
        std::string Container;
    } archives[] = {
        {"plain.bif", plain, ""},
        {"blocks.bif", rw::WriteBifc(plain, 1000), "BIFC V1.0"},
        {"one.cbf", rw::WriteCbf(plain), "BIF V1.0"},
    };
    const TFileBIFF reference(Save(plain, "reference.bif"));
    for (const auto& a : archives) {
        SCOPED_TRACE(a.Name);
        const TFileBIFF archive(Save(a.Bytes, a.Name));
        EXPECT_EQ(archive.Container(), a.Container);
        ASSERT_EQ(archive.FileCount, reference.FileCount);
        // Offsets are compared with those of the plain archive because they count in the inflated
        // content, not in the compressed file.
        for (uint32_t i = 0; i < archive.FileCount; ++i) {
            EXPECT_EQ(archive.EntryKind(i), reference.EntryKind(i));
            EXPECT_EQ(archive.Entry(i).Offset, reference.Entry(i).Offset);
            EXPECT_EQ(archive.Entry(i).Size, reference.Entry(i).Size);
        }
        // Both layers are in play here: in the compressed archives entry 3 is a BAMC inside an
        // already compressed container. Container names only the entry's own packing, whatever the
        // archive's is.
        TOpenedResource bams[] = {OpenArchiveEntry(archive, 0), OpenArchiveEntry(archive, 3)};
        EXPECT_EQ(bams[1].Container, "BAMC V1");
        const std::vector<uint8_t> frames = RenderedFrames(bams[0]);
        EXPECT_EQ(RenderedFrames(bams[1]), frames);
        TOpenedResource moses[] = {OpenArchiveEntry(archive, 2), OpenArchiveEntry(archive, 4)};
        EXPECT_EQ(moses[0].Container, "MOSC V1");
        EXPECT_EQ(AssembledPicture(moses[0]), AssembledPicture(moses[1]));
        EXPECT_EQ(OpenArchiveEntry(archive, 1).Kind, KindNone);
    }
}

// Reading the entry table inflates only the blocks it lies in: an archive whose later
// blocks are damaged still lists, and only reading an entry there fails.
TEST(Compressed, ListingABifcInflatesOnlyTheBlocksOfItsTable) {
    const rw::Bytes bam = LargerBam();
    // Blocks of 256 bytes keep the entry table, which comes early in the archive, well away from
    // the damaged end.
    rw::Bytes bifc = rw::WriteBifc(rw::WriteBif({{rw::ResTypeBam, bam}}), 256);
    // Exclusive or with a value other than zero changes every one of the last 200 bytes, whatever
    // they held before.
    for (size_t i = bifc.size() - 200; i < bifc.size(); ++i) bifc[i] ^= 0x5A;
    const TFileBIFF archive(Save(bifc, "late-damage.bif"));
    ASSERT_EQ(archive.FileCount, 1u);
    EXPECT_EQ(archive.Entry(0).Size, bam.size());
    // This call stands outside the expectation, so it must succeed: opening the entry may not
    // touch the damaged blocks. The error is due only when the frames are rendered.
    TOpenedResource entry = OpenArchiveEntry(archive, 0);
    EXPECT_THROW(RenderedFrames(entry), EFormatError);
}

// ---- damage ----

rw::Bytes Patched(rw::Bytes Bytes, size_t Position, uint32_t Value) {
    // Bytes was passed by value, so the patch lands in a copy and the caller's sample stays whole
    // for the next case.
    rw::PutU32(Bytes, Position, Value);
    return Bytes;
}

// Size must not exceed the length of Bytes, since the end of the range is computed from it without
// a check.
rw::Bytes Cut(const rw::Bytes& Bytes, size_t Size) { return rw::Bytes(Bytes.begin(), Bytes.begin() + long(Size)); }

TEST(Compressed, DamagedResourcesFailWithTheirMessage) {
    const rw::Bytes bam = samples::Bam();
    const rw::Bytes bamc = rw::WriteBamc(bam);
    rw::Bytes corrupt = bamc;
    // The first two bytes of the stream are kept and then every third byte is changed, so the
    // fault lies inside the compressed data and the container's header still reads well.
    for (size_t i = rw::CompressedStreamOffset + 2; i < corrupt.size(); i += 3) corrupt[i] ^= 0xA5;
    // A tiny but well-formed BAMC, padded with zeros to 1024 bytes. The cases that claim huge
    // sizes measure the claim against this length: 1024 less the 12 bytes before the stream gives
    // the 1012 in the expected message.
    rw::Bytes tiny = rw::WriteBamc({'B', 'A', 'M', ' '});
    tiny.resize(1024, 0);
    // Deflated zeros announced as a BAMC's content: 256 MiB at the bound for one resource,
    // 257 MiB past it; refused before they are inflated.
    const auto zeros = [](uint32_t MiB) {
        rw::Bytes bytes = rw::WriteBamc({});
        // The announced size is the true one, so only the limit can refuse it: 256 << 20 is
        // 268435456, exactly the bound, and 257 << 20 lies past it. The first case gets through to
        // the signature check and fails there instead.
        rw::PutU32(bytes, rw::CompressedSizeOffset, MiB << 20);
        // Cuts off the stream of the empty resource and keeps the header, to which the stream of
        // zeros is then appended.
        bytes.resize(rw::CompressedStreamOffset);
        const rw::Bytes stream = rw::DeflateRepeated(rw::Bytes(1 << 20, 0), MiB);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        return bytes;
    };
    const struct {
        const char* Case;
        rw::Bytes Bytes;
        // A fragment is enough, as it is matched as a substring. It must still be particular to
        // the fault, or a case could pass by failing for another reason.
        const char* Message;
    } cases[] = {
        {"announces more than it holds", Patched(bamc, rw::CompressedSizeOffset, uint32_t(bam.size() + 1)), "not the"},
        {"announces less than it holds", Patched(bamc, rw::CompressedSizeOffset, uint32_t(bam.size() - 1)),
         "inflates to more than"},
        {"1 KB claiming 4 GB", Patched(tiny, rw::CompressedSizeOffset, 0xFFFFFFF0u), "more than the 2147483648 we take"},
        {"1 KB claiming 100 MB", Patched(tiny, rw::CompressedSizeOffset, 100u << 20),
         "more than 1012 compressed bytes can hold"},
        {"stream cut short", Cut(bamc, bamc.size() - 10), "corrupt or cut short"},
        {"stream corrupt", corrupt, "corrupt or cut short"},
        {"header cut short", Cut(bamc, 10), "header is cut short"},
        {"another version", [&] { rw::Bytes b = bamc; b[rw::CompressedVersionOffset + 1] = '2'; return b; }(),
         "BAMC version \"V2  \""},
        {"container inside", rw::WriteBamc(bamc), "another compressed container (BAMC)"},
        {"another kind inside", rw::WriteBamc(samples::Mos()), "does not begin with \"BAM \""},
        {"archive inside", rw::WriteBamc(rw::WriteCbf(rw::WriteBif({}))), "another compressed container (BIF )"},
        {"256 MiB of zeros", zeros(256), "does not begin with \"BAM \""},
        {"257 MiB of zeros", zeros(257), "more than the 268435456 a single resource may have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const std::string path = Save(c.Bytes, "damaged.bam");
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), OpenResourceFile(path));
        // The same bytes inside an archive fail alike.
        const TFileBIFF archive(Save(rw::WriteBif({{rw::ResTypeBam, c.Bytes}}), "damaged.bif"));
        // The archive around the damaged resource is sound and opens outside the expectation; the
        // fault belongs to the entry and has to surface when that entry is opened.
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), OpenArchiveEntry(archive, 0));
    }
}

// A compressed archive must hold a plain one, and only version "V1.0" of the compressed
// signatures is read; any other signature is a plain archive's, not checked.
TEST(Compressed, ArchivesHoldingNoPlainArchiveOrOfAnotherVersionAreRefused) {
    const rw::Bytes plain = rw::WriteBif({{rw::ResTypeBam, samples::Bam()}});
    const auto versioned = [](rw::Bytes Bytes, const char* Version) {
        // Overwrites bytes 4 to 7, the version after the four-letter signature. Version must
        // therefore supply at least four characters, which is why the short ones are padded with
        // spaces.
        std::copy(Version, Version + 4, Bytes.begin() + 4);
        return Bytes;
    };
    const struct {
        const char* Case;
        rw::Bytes Bytes;
        const char* Message;
    } refused[] = {
        {"BIFC in a BIFC", rw::WriteBifc(rw::WriteBifc(plain)), "BIFC V1.0 data holds another compressed container (BIFC)"},
        {"BIF V1.0 in a BIFC", rw::WriteBifc(rw::WriteCbf(plain)), "holds another compressed container (BIF )"},
        {"BIFC in a BIF V1.0", rw::WriteCbf(rw::WriteBifc(plain)), "BIF V1.0 data holds another compressed container"},
        {"BAM in a BIFC", rw::WriteBifc(samples::Bam()), "BIFC V1.0 data does not begin with \"BIFFV1  \""},
        {"zeros in a BIF V1.0", rw::WriteCbf(rw::Bytes(5000, 0)), "BIF V1.0 data does not begin with \"BIFFV1  \""},
        {"empty BIFC", rw::WriteBifc({}), "does not begin with \"BIFFV1  \""},
        {"BIFC V1", versioned(rw::WriteBifc(plain), "V1  "), "BIFC version \"V1  \" is not supported"},
        {"BIF V2.0", versioned(rw::WriteCbf(plain), "V2.0"), "BIF version \"V2.0\" is not supported"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Case);
        const std::string path = Save(c.Bytes, "refused.bif");
        // Constructing the archive is all that is expected to fail here: a wrong content or
        // version is refused at once, before any entry is asked for.
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), TFileBIFF archive(path));
    }
    // "V1.0" is a version that the compressed archives use, but behind the plain signature it must
    // not make the archive count as compressed, so Container stays empty.
    for (const char* version : {"V2  ", "V1.0"}) {
        SCOPED_TRACE(version);
        const TFileBIFF archive(Save(versioned(plain, version), "other-version.bif"));
        EXPECT_EQ(archive.Container(), "");
        EXPECT_EQ(archive.EntryKind(0), KindBAM);
    }
}

// Content of several pieces of memory: BIFC blocks that cross the pieces' edges, a block
// larger than a piece, one stream. Every byte reads as the plain archive's, from any
// position; a cut table reads as zeros and a table far past the content is refused, as
// in a plain archive.
TEST(Compressed, ArchivesOfSeveralMegabytesReadAsThePlainOneAcrossPieces) {
    rw::Bytes data(5 << 19);
    // i * 7 alone repeats every 256 bytes; the second term adds one every 4099 bytes, so content
    // displaced by a multiple of 256 is noticed as well. Byte 4098 holds 14 and byte 4099 holds
    // 22, not 21.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 4099);
    rw::Bytes plain = rw::WriteBif({{rw::ResTypeText, data}, {rw::ResTypeBam, LargerBam()}});
    rw::PutU32(plain, rw::BifFileCountOffset, 4);  // two rows past the table, read from the resources' bytes
    // Blocks of 300000 bytes put the fourth at 900000 to 1199999, across the first megabyte, and 3
    // << 19 makes blocks of one and a half megabytes. The plain archive goes through the same
    // checks as a control.
    const struct {
        std::string Name;
        rw::Bytes Bytes;
    } archives[] = {
        {"plain.bif", plain},
        {"crossing.bif", rw::WriteBifc(plain, 300000)},
        {"large-block.bif", rw::WriteBifc(plain, 3 << 19)},
        {"stream.cbf", rw::WriteCbf(plain)},
    };
    // Flattens every row into one list, four numbers for each, so the two rows made of resource
    // bytes are compared field by field like the real ones.
    const auto rows = [](const TFileBIFF& Archive) {
        std::vector<uint32_t> fields;
        for (uint32_t i = 0; i < Archive.FileCount; ++i) {
            const TBIFFEntry e = Archive.Entry(i);
            fields.insert(fields.end(), {e.Locator, e.Offset, e.Size, e.ResType});
        }
        return fields;
    };
    const TFileBIFF reference(Save(plain, "reference.bif"));
    for (const auto& a : archives) {
        SCOPED_TRACE(a.Name);
        const TFileBIFF archive(Save(a.Bytes, a.Name));
        ASSERT_EQ(archive.FileCount, 4u);
        EXPECT_EQ(rows(archive), rows(reference));
        EXPECT_EQ(AllOf(*archive.NewReader(), 0, plain.size() + 1), plain);
        // Nine bytes from 1048573 straddle the first megabyte, nine from 2097151 begin on the last
        // byte of the second, and 900000 is where the fourth block of 300000 starts. Each read
        // gets a new reader, so none profits from where an earlier one stopped.
        for (const size_t at : {size_t(1 << 20) - 3, size_t(2 << 20) - 1, size_t(900000)})
            EXPECT_EQ(AllOf(*archive.NewReader(), int64_t(at), 9), rw::Bytes(plain.begin() + long(at), plain.begin() + long(at) + 9));
        TOpenedResource bam = OpenArchiveEntry(archive, 1);
        EXPECT_EQ(AllOf(*bam.Stream, bam.Offset, LargerBam().size()), LargerBam());
    }
    // The table cut short: rows past the content are zero.
    const rw::Bytes cut = Patched(rw::WriteBif({{rw::ResTypeBam, {1, 2, 3}}}), rw::BifFileCountOffset, 3);
    // Three entries are announced and one exists. Row 0 must still read correctly, and row 2,
    // wholly past the content, must be zeros in all three packings.
    for (const rw::Bytes& bytes : {cut, rw::WriteBifc(cut), rw::WriteCbf(cut)}) {
        const TFileBIFF archive(Save(bytes, "cut-table.bif"));
        ASSERT_EQ(archive.FileCount, 3u);
        EXPECT_EQ(archive.EntryKind(0), KindBAM);
        EXPECT_EQ(archive.Entry(2).Offset, 0u);
        EXPECT_EQ(archive.Entry(2).ResType, 0u);
    }
    // 0x01000000 is the 16777216 of the message. The table would run far beyond the content, and
    // this is refused with another exception type than damaged data is.
    const rw::Bytes far = Patched(rw::WriteBif({}), rw::BifFileCountOffset, 0x01000000);
    for (const rw::Bytes& bytes : {far, rw::WriteBifc(far), rw::WriteCbf(far)})
        EXPECT_RAISES(EOutOfMemory, HasSubstr("announces 16777216 entries"),
                      TFileBIFF archive(Save(bytes, "far-table.bif")));
}

// A compressed second-generation BAM is opened as one, its pages beside it.
TEST(Compressed, ACompressedSecondGenerationBamOpensAsOne) {
    rw::Bytes v2 = samples::Bam();
    // Byte 5 is the digit of the version, after the four-letter signature and the V. The rest
    // keeps the first generation's layout, so the test opens the resource but reads no frames from
    // it.
    v2[5] = '2';
    TOpenedResource resource = OpenResourceFile(Save(rw::WriteBamc(v2), "v2.bam"));
    EXPECT_EQ(resource.Container, "BAMC V1");
    EXPECT_EQ(resource.Generation, TGeneration::Second);
    EXPECT_NE(resource.Pages, nullptr);
}

TEST(Compressed, DamagedArchivesFailWithTheirMessage) {
    const rw::Bytes plain = rw::WriteBif({{rw::ResTypeBam, LargerBam()}});
    const rw::Bytes bifc = rw::WriteBifc(plain, 4096);
    const size_t firstBlockCompressedSize = rw::BifcBlocksOffset + rw::BifcBlockCompressedSizeOffset;
    // Skips the first block's header and its stream, whose length is read little-endian from the
    // low two bytes: a block of 4096 bytes deflates to far less than 65536. Cutting here leaves
    // exactly one whole block.
    const size_t firstBlockEnd = rw::BifcBlocksOffset + rw::BifcBlockStreamOffset +
                                 (bifc[firstBlockCompressedSize] | bifc[firstBlockCompressedSize + 1] << 8);
    const rw::Bytes cbf = rw::WriteCbf(plain, "x.bif");  // stream at 8 + 4 + 6 + 8 = 26
    // sizeof counts the terminating zero, giving 6 for the five characters of the name; without it
    // the patch would land one byte early.
    const size_t cbfSize = rw::CbfNameOffset + sizeof "x.bif";  // the archive's inflated size, after the name
    rw::Bytes bigBlock = bifc;
    // The block's inflated size is set to one byte more than the whole archive has, so this block
    // alone overruns it.
    rw::PutU32(bigBlock, rw::BifcBlocksOffset, uint32_t(plain.size() + 1));
    rw::Bytes tiny = rw::WriteBifc(rw::WriteBif({}));
    tiny.resize(1024, 0);
    const struct {
        const char* Case;
        rw::Bytes Bytes;
        const char* Message;
    } cases[] = {
        {"BIFC cut in its last block", Cut(bifc, bifc.size() - 1), "past the end of the file"},
        {"BIFC cut after its first block", Cut(bifc, firstBlockEnd), "blocks stop at 4096 of the"},
        {"BIFC cut in its header", Cut(bifc, 10), "BIFC V1.0 header is cut short"},
        {"BIFC announcing more", Patched(bifc, rw::BifcSizeOffset, uint32_t(plain.size() + 4096)), "blocks stop at"},
        {"BIFC block past the archive", bigBlock, "past the archive's"},
        {"BIFC block of absurd compressed size", Patched(bifc, firstBlockCompressedSize, 0x7FFFFFFF),
         "past the end of the file"},
        {"BIFC of 1 KB claiming 4 GB", Patched(tiny, rw::BifcSizeOffset, 0xFFFFFFF0u), "more than the 2147483648 we take"},
        {"BIF V1.0 cut short", Cut(cbf, cbf.size() - 20), "stream stops at"},
        {"BIF V1.0 announcing more", Patched(cbf, cbfSize, uint32_t(plain.size() + 1)), "not the"},
        {"BIF V1.0 announcing less", Patched(cbf, cbfSize, uint32_t(plain.size() - 1)), "inflates to more than"},
        {"BIF V1.0 name past the end", Patched(cbf, rw::CbfNameLengthOffset, 0x7FFFFFFF), "BIF V1.0 header is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const std::string path = Save(c.Bytes, "damaged-archive.bif");
        // The fault shows when the archive opens or when its entry is read, never later.
        EXPECT_RAISES(EFormatError, HasSubstr(c.Message), [&] {
            // Opening, finding the entry and reading it stand in one expectation because the
            // faults show at different moments: a bad header here, a bad block only once something
            // inflates it.
            const TFileBIFF archive(path);
            TOpenedResource entry = OpenArchiveEntry(archive, 0);
            // Reads the whole stream from 0 rather than the entry alone, so damage in the very
            // last block is reached too.
            AllOf(*entry.Stream, 0, size_t(entry.Stream->Size()));
        }());
    }
}

}  // namespace
}  // namespace kadrograf
