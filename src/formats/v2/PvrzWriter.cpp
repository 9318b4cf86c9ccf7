#include "formats/v2/PvrzWriter.h"

#include <squish.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "formats/Inflate.h"
#include "formats/v2/Dxt.h"
#include "formats/v2/PageNames.h"
#include "formats/v2/Pvrz.h"
#include "platform/Exceptions.h"
#include "platform/Parallel.h"

namespace kadrograf {

namespace {

// libdeflate's level for a page. At best quality its strongest: on a 1024 x 1024 DXT5
// page, 2% smaller than level 9 for a fifth more time, which is still a tenth of what the
// cluster fit takes (bench_pvrzwriter). Fast, level 6: a seventh of level 12's time, for a
// page a few per cent larger, where the range fit leaves deflate most of the work.
int PageDeflateLevel(TDxtQuality Quality) { return Quality == TDxtQuality::Fast ? 6 : 12; }

bool IsPowerOfTwo(uint32_t Value) { return Value != 0 && (Value & (Value - 1)) == 0; }

bool IsPageSide(uint32_t Side) {
    return IsPowerOfTwo(Side) && Side >= MinWrittenPageSide && Side <= MaxGamePageSide;
}

// Raises EFormatError for the first reason Page cannot be written; What names it.
void CheckPage(const TPngImage& Page, const std::string& What) {
    if (Page.Layout != TPngLayout::RGBA) throw EFormatError(What + " is not RGBA: texture pages hold alpha");
    const std::string size = std::to_string(Page.Width) + " x " + std::to_string(Page.Height);
    if (!IsPageSide(Page.Width) || !IsPageSide(Page.Height))
        throw EFormatError(What + " is " + size + ": its sides must be powers of two from " +
                           std::to_string(MinWrittenPageSide) + " to " + std::to_string(MaxGamePageSide));
    if (Page.Pixels.size() != size_t(Page.Width) * Page.Height * 4)
        throw EFormatError(What + " holds " + std::to_string(Page.Pixels.size()) + " bytes of pixels, " + size +
                           " x 4 expected");
}

// The header of Page's texture: straight alpha, linear colour space, unsigned normalised
// bytes, one surface, face and mip level, no metadata.
TPvrHeader HeaderOf(const TPngImage& Page, TDxt Format) {
    return {.Version = PvrVersion3,
            .Flags = 0,
            .PixelFormat = Format == TDxt::Dxt1 ? PvrFormatDxt1 : PvrFormatDxt5,
            .ColourSpace = 0,
            .ChannelType = 0,
            .Height = Page.Height,
            .Width = Page.Width,
            .Depth = 1,
            .Surfaces = 1,
            .Faces = 1,
            .MipLevels = 1,
            .MetadataSize = 0};
}

// libsquish's flags for Format at Quality. Weighting colours by alpha lets the cluster fit
// spend a DXT5 block's colours on the pixels that show; the range fit ignores weights.
int SquishFlags(TDxt Format, TDxtQuality Quality) {
    if (Quality == TDxtQuality::Fast) return (Format == TDxt::Dxt1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourRangeFit;
    return Format == TDxt::Dxt1 ? squish::kDxt1 | squish::kColourClusterFit
                                : squish::kDxt5 | squish::kColourClusterFit | squish::kWeightColourByAlpha;
}

// Whether every pixel of a block that shows (in DXT1, alpha from 128 up) has the same
// red + green + blue. libsquish seeks a block's colour line by power iteration from the
// grey axis, which is at right angles to the line of such a block: the search comes to
// nothing and its range fit spends the whole block on one colour (pure red, green and blue
// come back all red). Its cluster fit, which tries splits of the pixels, does far better
// there, if not its best.
bool ChannelSumsAllEqual(const uint8_t* Pixels, bool Dxt1) {
    std::optional<unsigned> sum;
    for (unsigned i = 0; i < 16; ++i) {
        const uint8_t* pixel = Pixels + i * 4;
        if (Dxt1 && pixel[3] < 128) continue;
        const unsigned pixelSum = unsigned(pixel[0]) + pixel[1] + pixel[2];
        if (sum && *sum != pixelSum) return false;
        sum = pixelSum;
    }
    return true;
}

// The 5-6-5 colour that the decoders widen back to Pixel's colour, if there is one.
std::optional<uint16_t> Exact565(const uint8_t* Pixel) {
    const unsigned r = Pixel[0] >> 3, g = Pixel[1] >> 2, b = Pixel[2] >> 3;
    if ((r << 3 | r >> 2) != Pixel[0] || (g << 2 | g >> 4) != Pixel[1] || (b << 3 | b >> 2) != Pixel[2])
        return std::nullopt;
    return uint16_t(r << 11 | g << 5 | b);
}

// Rewrites ColourBlock, the 8 bytes of colour of a block, with the block's own colours as
// its ends when its 16 Pixels show one or two colours, each exact in 5-6-5 (in DXT1,
// pixels with alpha below 128 are transparent, as libsquish takes them; in DXT5, pixels
// of alpha 0 show no colour, and take the first end). libsquish misses some of these
// blocks: its cluster fit can put a colour between the ends, and the blocks of
// ChannelSumsAllEqual defeat both its fits.
void KeepExactColours(const uint8_t* Pixels, bool Dxt1, uint8_t* ColourBlock) {
    uint16_t ends[2] = {};
    unsigned count = 0;
    bool transparent = false;
    uint8_t which[16];  // the end a pixel takes; 2: transparent
    for (unsigned i = 0; i < 16; ++i) {
        const uint8_t* pixel = Pixels + i * 4;
        if (Dxt1 && pixel[3] < 128) {
            transparent = true, which[i] = 2;
            continue;
        }
        if (pixel[3] == 0) {
            which[i] = 0;
            continue;
        }
        const std::optional<uint16_t> colour = Exact565(pixel);
        if (!colour) return;
        unsigned k = 0;
        while (k < count && ends[k] != *colour) ++k;
        if (k == 2) return;
        if (k == count) ends[count++] = *colour;
        which[i] = uint8_t(k);
    }
    if (count == 0) return;
    if (count == 1) ends[1] = ends[0];
    // Transparency needs the three-colour mode of DXT1 (first end not above the second);
    // otherwise the four-colour mode (first end above), the only one DXT5 has.
    const bool swap = transparent ? ends[0] > ends[1] : ends[0] < ends[1];
    if (swap) std::swap(ends[0], ends[1]);
    uint32_t indexes = 0;  // 2 bits a pixel, the first pixel lowest
    for (unsigned i = 0; i < 16; ++i) indexes |= uint32_t(which[i] == 2 ? 3 : which[i] ^ unsigned(swap)) << (2 * i);
    std::memcpy(ColourBlock, &ends[0], 2);
    std::memcpy(ColourBlock + 2, &ends[1], 2);
    std::memcpy(ColourBlock + 4, &indexes, 4);
}

// Whether no pixel of a block shows: every alpha 0 (in DXT1, below 128, as libsquish takes
// it).
bool Invisible(const uint8_t* Pixels, bool Dxt1) {
    for (unsigned i = 3; i < 64; i += 4)
        if (Pixels[i] >= (Dxt1 ? 128 : 1)) return false;
    return true;
}

// The block of nothing shown, transparent black: in DXT1 both ends black in the
// three-colour mode, every pixel the transparent index 3; in DXT5 alpha 0 and black.
void WriteInvisible(bool Dxt1, uint8_t* Out) {
    std::memset(Out, 0, Dxt1 ? Dxt1BlockBytes : Dxt5BlockBytes);
    if (Dxt1) std::memset(Out + 4, 0xFF, 4);
}

// Compresses the rows of blocks from FirstRow to EndRow (block rows, not pixel rows) of
// Page into Out, where those rows' blocks go. Block by block rather than through
// squish::CompressImage: Debian's libsquish runs CompressImage on an OpenMP team, which,
// inside our own threads, would put a team on every core for every band.
void CompressRows(const TPngImage& Page, TDxt Format, TDxtQuality Quality, uint32_t FirstRow, uint32_t EndRow,
                  uint8_t* Out) {
    const int flags = SquishFlags(Format, Quality);
    const int clusterFlags = SquishFlags(Format, TDxtQuality::Best);
    const bool dxt1 = Format == TDxt::Dxt1;
    const size_t blockBytes = dxt1 ? Dxt1BlockBytes : Dxt5BlockBytes;
    uint8_t block[16 * 4];
    for (uint32_t y = FirstRow * 4; y < EndRow * 4; y += 4)
        for (uint32_t x = 0; x < Page.Width; x += 4) {
            for (uint32_t row = 0; row < 4; ++row) std::memcpy(block + row * 16, Page.Row(y + row) + x * 4, 16);
            if (Invisible(block, dxt1)) {
                WriteInvisible(dxt1, Out);  // what libsquish would fit is never seen
            } else {
                squish::Compress(block, Out, ChannelSumsAllEqual(block, dxt1) ? clusterFlags : flags);
                KeepExactColours(block, dxt1, Out + blockBytes - 8);  // DXT5: alpha, then colour
            }
            Out += blockBytes;
        }
}

// Whether every pixel of Picture that Block cuts out (at PictureX, PictureY) is fully
// opaque.
bool Opaque(const TPngImage& Picture, const TPackedBlock& Block) {
    for (uint32_t y = 0; y < Block.Height; ++y) {
        const uint8_t* row = Picture.Row(Block.PictureY + y) + size_t(Block.PictureX) * 4;
        for (uint32_t x = 0; x < Block.Width; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// The page file of Texture: its size, then Texture deflated as one zlib stream.
std::vector<uint8_t> Deflated(const std::vector<uint8_t>& Texture, TDxtQuality Quality) {
    const auto inflated = uint32_t(Texture.size());
    uint8_t header[sizeof inflated];
    std::memcpy(header, &inflated, sizeof inflated);
    return HeaderAndZlib(header, Texture, PageDeflateLevel(Quality));
}

// Rows of blocks compressed as one piece of work: a few, so that even one page keeps
// every core busy, yet each long enough to outweigh handing it out.
constexpr uint32_t BandRows = 16;

// The files of Pages (checked), each in its format: the bands of rows of every page
// compressed on all cores, then the pages deflated on all cores.
std::vector<std::vector<uint8_t>> WrittenPages(const std::vector<std::pair<const TPngImage*, TDxt>>& Pages,
                                               TDxtQuality Quality) {
    struct TBand {
        size_t Page;
        uint32_t FirstRow, EndRow;
        uint8_t* Out;
    };
    std::vector<std::vector<uint8_t>> textures(Pages.size());
    std::vector<TBand> bands;
    for (size_t i = 0; i < Pages.size(); ++i) {
        const auto [page, format] = Pages[i];
        const TPvrHeader header = HeaderOf(*page, format);
        const size_t blockBytes = format == TDxt::Dxt1 ? Dxt1BlockBytes : Dxt5BlockBytes;
        const size_t rowBytes = size_t(page->Width / 4) * blockBytes;
        textures[i].resize(sizeof header + rowBytes * (page->Height / 4));
        std::memcpy(textures[i].data(), &header, sizeof header);
        for (uint32_t row = 0; row < page->Height / 4; row += BandRows)
            bands.push_back({i, row, std::min(row + BandRows, page->Height / 4),
                             textures[i].data() + sizeof header + row * rowBytes});
    }
    ParallelFor(bands.size(), [&](size_t b) {
        const TBand& band = bands[b];
        CompressRows(*Pages[band.Page].first, Pages[band.Page].second, Quality, band.FirstRow, band.EndRow, band.Out);
    });
    std::vector<std::vector<uint8_t>> files(Pages.size());
    ParallelFor(Pages.size(), [&](size_t i) {
        files[i] = Deflated(textures[i], Quality);
        textures[i] = {};
    });
    return files;
}

}  // namespace

TDxt DxtFor(const TPngImage& Page) {
    CheckPage(Page, "page");
    return Opaque(Page, {.Width = Page.Width, .Height = Page.Height}) ? TDxt::Dxt1 : TDxt::Dxt5;
}

std::vector<uint8_t> WritePvrzPage(const TPngImage& Page, TDxt Format, TDxtQuality Quality) {
    CheckPage(Page, "page");
    return WrittenPages({{&Page, Format}}, Quality).front();
}

std::vector<std::vector<uint8_t>> WritePvrzPages(const std::vector<TPngImage>& Pages, std::optional<TDxt> Format,
                                                 TDxtQuality Quality) {
    for (size_t i = 0; i < Pages.size(); ++i) CheckPage(Pages[i], "page " + std::to_string(i));
    std::vector<std::pair<const TPngImage*, TDxt>> pages;
    for (const TPngImage& page : Pages) pages.emplace_back(&page, Format ? *Format : DxtFor(page));
    return WrittenPages(pages, Quality);
}

std::vector<TWrittenPage> WritePackedPages(const TPacking& Packing, const std::vector<const TPngImage*>& Pictures,
                                           const TPageOptions& Options) {
    const uint64_t last = uint64_t(Options.FirstPage) + Packing.Pages.size() - 1;
    if (!Packing.Pages.empty() && last > MaxPageNumber)
        throw EFormatError("pages " + std::to_string(Options.FirstPage) + " to " + std::to_string(last) + " run past " +
                           std::to_string(MaxPageNumber) + ", the largest number a page's name holds");
    std::vector<TPngImage> pages;
    for (const TPackedPage& page : Packing.Pages) {
        pages.push_back(MakePngImage(page.Width, page.Height, TPngLayout::RGBA));
        std::fill(pages.back().Pixels.begin(), pages.back().Pixels.end(), uint8_t(0));
    }
    std::vector<bool> opaque(pages.size(), true);  // what the page shows; the room left is never drawn
    for (size_t p = 0; p < Pictures.size(); ++p)
        for (const TPackedBlock& b : Packing.Blocks[p]) {
            for (uint32_t y = 0; y < b.Height; ++y)
                std::memcpy(pages[b.Page].Row(b.PageY + y) + size_t(b.PageX) * 4,
                            Pictures[p]->Row(b.PictureY + y) + size_t(b.PictureX) * 4, size_t(b.Width) * 4);
            if (opaque[b.Page]) opaque[b.Page] = Opaque(*Pictures[p], b);
        }
    std::vector<std::pair<const TPngImage*, TDxt>> formats;
    for (size_t p = 0; p < pages.size(); ++p) {
        CheckPage(pages[p], "page " + std::to_string(p));
        formats.emplace_back(&pages[p], Options.Format.value_or(opaque[p] ? TDxt::Dxt1 : TDxt::Dxt5));
    }
    std::vector<std::vector<uint8_t>> files = WrittenPages(formats, Options.Quality);
    std::vector<TWrittenPage> written;
    for (size_t p = 0; p < files.size(); ++p) written.push_back({Options.FirstPage + uint32_t(p), std::move(files[p])});
    return written;
}

}  // namespace kadrograf
