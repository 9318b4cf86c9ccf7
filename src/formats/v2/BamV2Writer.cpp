#include "formats/v2/BamV2Writer.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "formats/BamWriter.h"
#include "formats/ByteWriting.h"
#include "formats/v2/ImagesV2.h"
#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

constexpr uint32_t HeaderSize = 32;
constexpr uint32_t FrameEntrySize = 12;
constexpr uint32_t CycleEntrySize = 4;

void CheckFrame(const TSpritePicture& Frame, size_t Index) {
    const std::string frame = "frame " + std::to_string(Index);
    const TPngImage& image = Frame.Image;
    if (!image.Empty() && image.Layout != TPngLayout::RGBA) throw EFormatError(frame + " is not RGBA");
    if (image.Pixels.size() != size_t(image.Width) * image.Height * (image.Empty() ? 0 : 4))
        throw EFormatError(frame + " holds " + std::to_string(image.Pixels.size()) +
                           " bytes of pixels, not those of its " + std::to_string(image.Width) + " x " +
                           std::to_string(image.Height));
    CheckBAMFrame(image.Width, image.Height, Frame.CenterX, Frame.CenterY, frame);
}

// Each cycle's canvas as the reader makes it of the cycle's frame entries (frames and
// hot spots already checked to fit them), refused where the reader refuses it.
void CheckCanvases(const TSprite& Sprite) {
    std::vector<TSpriteFrame> frames;
    for (const TSpritePicture& f : Sprite.Frames)
        frames.push_back({uint16_t(f.Image.Width), uint16_t(f.Image.Height), int16_t(f.CenterX), int16_t(f.CenterY)});
    for (size_t c = 0; c < Sprite.Cycles.size(); ++c) {
        const std::vector<uint16_t> list(Sprite.Cycles[c].begin(), Sprite.Cycles[c].end());
        TSpriteCanvas canvas;
        CheckBAMCycleCanvas(ComputeCycleBounds(canvas, list, frames), "cycle " + std::to_string(c));
    }
}

// The frame entries in file order: each cycle's frames as a run, then the frames no
// cycle lists.
std::vector<uint32_t> EntryOrder(const TSprite& Sprite) {
    std::vector<uint32_t> order;
    std::vector<bool> listed(Sprite.Frames.size(), false);
    for (size_t c = 0; c < Sprite.Cycles.size(); ++c)
        for (const uint32_t f : Sprite.Cycles[c]) {
            if (f >= Sprite.Frames.size())
                throw EFormatError("cycle " + std::to_string(c) + " names frame " + std::to_string(f) +
                                   " of a sprite of " + std::to_string(Sprite.Frames.size()) + " frames");
            order.push_back(f);
            listed[f] = true;
        }
    for (uint32_t f = 0; f < Sprite.Frames.size(); ++f)
        if (!listed[f]) order.push_back(f);
    if (order.size() > MaxBAMV2Frames)
        throw EFormatError(std::to_string(order.size()) + " frame entries, more than the " +
                           std::to_string(MaxBAMV2Frames) + " a BAM V2's cycles can name");
    return order;
}

uint64_t HashOf(const TPngImage& Image) {
    uint64_t hash = 14695981039346656037u ^ (uint64_t(Image.Width) << 32 | Image.Height);
    for (const uint8_t b : Image.Pixels) hash = (hash ^ b) * 1099511628211u;
    return hash;
}

bool SamePixels(const TPngImage& A, const TPngImage& B) {
    return A.Width == B.Width && A.Height == B.Height && std::equal(A.Pixels.begin(), A.Pixels.end(), B.Pixels.begin());
}

// For each frame, the number of the first frame with the same pixels.
std::vector<uint32_t> FirstAlike(const TSprite& Sprite) {
    std::vector<uint32_t> alike(Sprite.Frames.size());
    std::unordered_multimap<uint64_t, uint32_t> seen;
    for (uint32_t f = 0; f < Sprite.Frames.size(); ++f) {
        const TPngImage& image = Sprite.Frames[f].Image;
        const uint64_t hash = HashOf(image);
        alike[f] = f;
        const auto [first, last] = seen.equal_range(hash);
        for (auto at = first; at != last; ++at)
            if (SamePixels(Sprite.Frames[at->second].Image, image)) {
                alike[f] = at->second;
                break;
            }
        if (alike[f] == f) seen.emplace(hash, f);
    }
    return alike;
}

}  // namespace

TBAMV2Layout::TBAMV2Layout(const TSprite& Sprite) : FSprite(Sprite) {
    for (size_t f = 0; f < Sprite.Frames.size(); ++f) CheckFrame(Sprite.Frames[f], f);
    if (Sprite.Cycles.size() > MaxBAMV2Cycles)
        throw EFormatError(std::to_string(Sprite.Cycles.size()) + " cycles, more than the " +
                           std::to_string(MaxBAMV2Cycles) + " a BAM V2 may have");
    FEntries = EntryOrder(Sprite);
    CheckCanvases(Sprite);
    FAlike = FirstAlike(Sprite);
    // Each distinct picture is placed once.
    std::vector<TPictureSize> sizes;
    for (uint32_t f = 0; f < Sprite.Frames.size(); ++f)
        if (FAlike[f] == f && !Sprite.Frames[f].Image.Empty()) {
            FPlaced.push_back(f);
            sizes.push_back({Sprite.Frames[f].Image.Width, Sprite.Frames[f].Image.Height});
        }
    FPacking = PackPages(sizes);
    size_t blocks = 0;
    for (const std::vector<TPackedBlock>& run : FPacking.Blocks) blocks += run.size();
    if (blocks > MaxBAMV2Blocks)
        throw EFormatError(std::to_string(blocks) + " data blocks, more than the " + std::to_string(MaxBAMV2Blocks) +
                           " a BAM V2's frame entries can name");
}

TWrittenFiles TBAMV2Layout::Write(const TPageOptions& Options) const {
    // The data blocks, each distinct picture's as a run.
    std::vector<TDataBlock> blocks;
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> runs;  // frame -> first block, count
    for (size_t p = 0; p < FPlaced.size(); ++p) {
        runs[FPlaced[p]] = {uint32_t(blocks.size()), uint32_t(FPacking.Blocks[p].size())};
        for (const TPackedBlock& b : FPacking.Blocks[p])
            blocks.push_back({Options.FirstPage + b.Page, b.PageX, b.PageY, b.Width, b.Height, b.PictureX, b.PictureY});
    }

    TWrittenFiles files;
    std::vector<const TPngImage*> pictures;
    for (const uint32_t f : FPlaced) pictures.push_back(&FSprite.Frames[f].Image);
    files.Pages = WritePackedPages(FPacking, pictures, Options);

    std::vector<uint8_t>& bam = files.Resource;
    const auto frameOffset = HeaderSize;
    const auto cycleOffset = frameOffset + uint32_t(FEntries.size()) * FrameEntrySize;
    const auto blockOffset = cycleOffset + uint32_t(FSprite.Cycles.size()) * CycleEntrySize;
    PutText(bam, "BAM V2  ");
    Put32(bam, uint32_t(FEntries.size()));
    Put32(bam, uint32_t(FSprite.Cycles.size()));
    Put32(bam, uint32_t(blocks.size()));
    Put32(bam, frameOffset);
    Put32(bam, cycleOffset);
    Put32(bam, blockOffset);
    for (const uint32_t f : FEntries) {
        const TSpritePicture& frame = FSprite.Frames[f];
        const auto run = runs.find(FAlike[f]);
        Put16(bam, uint16_t(frame.Image.Width));
        Put16(bam, uint16_t(frame.Image.Height));
        Put16(bam, uint16_t(int16_t(frame.CenterX)));
        Put16(bam, uint16_t(int16_t(frame.CenterY)));
        Put16(bam, uint16_t(run == runs.end() ? 0 : run->second.first));
        Put16(bam, uint16_t(run == runs.end() ? 0 : run->second.second));
    }
    uint32_t first = 0;
    for (const std::vector<uint32_t>& cycle : FSprite.Cycles) {
        Put16(bam, uint16_t(cycle.size()));
        Put16(bam, uint16_t(first));
        first += uint32_t(cycle.size());
    }
    for (const TDataBlock& b : blocks)
        for (const uint32_t v : {b.Page, b.SourceX, b.SourceY, b.Width, b.Height, b.TargetX, b.TargetY}) Put32(bam, v);
    return files;
}

}  // namespace kadrograf
