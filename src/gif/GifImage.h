// GifImage: the in-memory model of an animated GIF. An image holds frames made from
// bitmaps; encoding (GifEncode.cpp) gives each frame a colour table and LZW data, and
// the stream writer (GifWriter.cpp) lays the whole image out as a GIF file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/Progress.h"
#include "platform/Bitmap.h"
#include "platform/Colors.h"
#include "platform/Streams.h"

namespace kadrograf {

// Texts of the unit's errors (EInvalidGraphicOperation).
inline constexpr char sGIFEncodeError[] = "GIF image encoding error";
inline constexpr char sGIFWrongColorCount[] = "Wrong number of colors; must be a power of 2";
inline constexpr char sGIFNoData[] = "No GIF Data to write";
inline constexpr char sGIFCannotResize[] = "Cannot change the Size of a GIF image";

using TStringList = std::vector<std::string>;

struct TRGBTriple {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    friend bool operator==(const TRGBTriple&, const TRGBTriple&) = default;
};
static_assert(sizeof(TRGBTriple) == 3, "entries are written to the file as they lie in memory");

struct TRGBTable {
    int32_t Count = 0;                      // valid entries, 0..256; 0 means no table
    std::array<TRGBTriple, 256> Entries{};  // entries past Count are zero
};

// The smallest b >= 1 with 2^b >= Count: the bits per entry of a table of Count colours.
uint8_t TableBits(int32_t Count);

// Kinds of extension block; the labels written for them are 0xF9, 0x01, 0xFF, 0xFE.
enum TExtensionKind : uint8_t { ekGraphicControl, ekPlainText, ekApplication, ekComment };

class TExtension {
public:
    explicit TExtension(TExtensionKind Kind) : BlockKind(Kind) {}

    // Copies kind and fixed bytes, and the lines when Source has any list of lines;
    // when it has none, the own lines stay.
    void Assign(const TExtension& Source);

    TExtensionKind BlockKind;
    std::optional<TStringList> Lines;  // one string per data sub-block
    // The fixed part after the label, from its block-size byte on. A graphic control
    // block uses 6: 4, packed, delay (uint16 LE), transparent index, 0.
    std::array<uint8_t, 13> BlockBytes{};
};

// Extension blocks written before a frame, in order; empty when the frame has none.
using TExtensionList = std::vector<std::unique_ptr<TExtension>>;

// The last extension of that kind, or nullptr.
TExtension* LastExtensionOfType(const TExtensionList& List, TExtensionKind Kind);

// Image-level data shared between images.
struct TGIFData {
    TStringList ImageComment;
    uint8_t AspectByte = 0;  // pixel aspect byte of the logical screen descriptor
    uint8_t GlobalBits = 0;  // bits per entry of GlobalTable
    TRGBTable GlobalTable;
};

// A frame's encoded picture, shared by frames copied from one another.
struct TGIFItem {
    // Table-based image data exactly as it goes into the file: minimum code size byte,
    // data sub-blocks, terminator. None until the frame is encoded.
    std::unique_ptr<TMemoryStream> LzwData;
    int32_t EncodedWidth = 0;
    int32_t EncodedHeight = 0;
    uint8_t ItemBits = 0;  // bits per entry of LocalTable
    TRGBTable LocalTable;

    bool HasData() const { return LzwData && LzwData->Size() > 0; }
};

class TGIFImage;

class TGIFFrame {
public:
    explicit TGIFFrame(TGIFImage* ParentImage);
    TGIFFrame(const TGIFFrame&) = delete;
    TGIFFrame& operator=(const TGIFFrame&) = delete;

    TGIFImage* ParentImage() const { return FParentImage; }

    // A fresh item and default settings; the bitmap and extensions stay.
    void ResetFrameData();
    // A new, empty bitmap in place of the old one.
    void ReplaceBitmap();

    // Assignment. Nothing: default settings and no bitmap. A frame: shares its item and
    // copies its settings, bitmap and comment (a frame of another image brings its own
    // table with it). An image: its active frame, or frame 0. A bitmap: a copy of it
    // with default settings. Each ends by updating the parent's logical screen.
    void CopyFrom(std::nullptr_t);
    void CopyFrom(const TGIFFrame& Source);
    void CopyFrom(const TGIFImage& Source);
    void CopyFrom(const TBitmap& Source);

    // The frame's bitmap; an empty one replaces a missing or empty bitmap (there is no
    // decoder to rebuild it from encoded data).
    TBitmap& ObtainBitmap();
    // 0 when the frame has neither a bitmap nor encoded data; the encoded size when it
    // has only encoded data.
    int32_t FrameWidth();
    int32_t FrameHeight();

    // The lines of the frame's last comment extension; with Create, the extension and
    // its lines are made when missing, otherwise nullptr is returned for them.
    TStringList* FrameComment(bool Create);
    void SetFrameComment(const TStringList& Lines);

    // Each setter does nothing for the stored value; otherwise it stores the value,
    // raises the parent's revision to 89a for a value other than the default, and
    // notifies the parent's change handler.
    uint16_t DelayMs() const { return FDelayMs; }
    void SetDelayMs(uint16_t Value);
    uint8_t DisposalCode() const { return FDisposalCode; }
    void SetDisposalCode(uint8_t Value);
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value);

    // Frame encoding (GifEncode.cpp).
    // Encodes FrameBitmap; raises "No GIF Data to write" when it is missing or empty.
    void EncodeFrame();
    // Encodes a 1-, 4- or 8-bit BMP file held in memory.
    void EncodeBitmapStream(const TMemoryStream& BMP);
    // Creates or updates the graphic control block and drops empty comment blocks.
    void SyncControlBlock();

    std::unique_ptr<TBitmap> FrameBitmap;
    std::shared_ptr<TGIFItem> EncodedItem;
    TExtensionList ExtensionList;
    int32_t FrameLeft = 0;
    int32_t FrameTop = 0;
    bool InterlaceRows = false;
    bool GrayReduced = false;    // reduce a deep bitmap to grey levels (set once done)
    bool HasLocalTable = false;  // the frame writes its own colour table

private:
    template <typename T>
    void SetProperty(T& Field, T Value, T Default);

    TGIFImage* FParentImage;
    TColor FTransparentColor = clNone;
    uint16_t FDelayMs = 0;
    uint8_t FDisposalCode = 0;
};

class TGIFImage {
public:
    TGIFImage();
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    // Fresh shared data, no frames, default settings; the logical size stays.
    void ResetImage();
    void FreeFrames();

    // Appends a frame holding a copy of Source and makes it active; returns its index.
    int32_t AppendFrame(const TBitmap& Source);
    // Raises EListError outside 0..FrameTotal() - 1.
    TGIFFrame& FrameAt(int32_t Index) const;
    int32_t FrameTotal() const { return int32_t(FFrameList.size()); }
    int32_t ActiveFrame() const { return FActiveFrame; }

    bool Looped() const { return FLooped; }
    void SetLooped(bool Value);
    uint16_t LoopCount() const { return FLoopCount; }
    // Stores at most MaxLoopCount.
    void SetLoopCount(uint16_t Value);
    static constexpr uint16_t MaxLoopCount = 30000;

    // The logical screen from scratch: the largest right and bottom edge of the frames.
    void UpdateLogicalSize();
    // Grows the logical screen to cover Right x Bottom; each side is kept in 16 bits.
    void GrowLogicalSize(int64_t Right, int64_t Bottom);

    // The graphic interface. Empty: no frames, or the frame at max(ActiveFrame, 0) has
    // neither a bitmap nor encoded data. The size is that of the active frame's bitmap.
    bool Empty() const;
    int32_t Width();
    int32_t Height();
    [[noreturn]] void SetWidth(int32_t Value);
    [[noreturn]] void SetHeight(int32_t Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool Modified() const { return FModified; }
    void SetModified(bool Value);

    // The change notification: marks the image modified, then calls OnChange.
    void Changed();
    void ReportProgress(TProgressStage Stage, uint8_t Percent, const std::string& Message);
    std::function<void(TGIFImage& Sender)> OnChange;
    TProgressEvent OnProgress;

    // Frame encoding (GifEncode.cpp).
    // Encodes the frames that have no data yet and brings every graphic control block
    // up to date; with RefreshBitmaps, a deep bitmap is replaced by the 8-bit picture
    // it was encoded as.
    void EncodeAll(bool RefreshBitmaps);
    void EncodeFrames() { EncodeAll(true); }

    // Stream writer (GifWriter.cpp).
    // Writes the whole GIF file in one write, preceded by its length (4 bytes LE) with
    // SizePrefix. Raises "No GIF Data to write" for an image without frames.
    void WriteGIFStream(TStream& Stream, bool SizePrefix);
    void SaveStream(TStream& Stream) { WriteGIFStream(Stream, false); }
    // Writes through a temporary file: on failure an existing file stays as it was.
    void SaveFile(const std::string& FileName);

    std::shared_ptr<TGIFData> SharedData;
    uint8_t Revision = 0;  // 0 none yet, 1 "87a", 2 "89a"; only ever rises
    uint16_t LogicalWidth = 0;
    uint16_t LogicalHeight = 0;
    TColor BackdropColor = clNone;  // looked up in the global table when writing

private:
    std::vector<std::unique_ptr<TGIFFrame>> FFrameList;
    int32_t FActiveFrame = -1;
    bool FLooped = false;
    uint16_t FLoopCount = 1;
    bool FTransparent = false;
    bool FModified = false;
};

}  // namespace kadrograf
