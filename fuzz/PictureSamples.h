// Writers of small PNG, APNG and GIF files for the picture reader's seeds and tests,
// free in what the product's writers fix: an APNG's frame placements, dispose and blend
// operations (ours always write "none" and "source"), and GIF frames with local colour
// tables, transparent indexes, disposal methods and interlacing (through giflib's
// encoder, an independent one).
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "export/PngWriting.h"
#include "formats/PngChunks.h"
#include "formats/PngImage.h"
#include "platform/Colors.h"
#include "platform/Streams.h"

namespace kadrograf::samples {

using TBytes = std::vector<uint8_t>;

// ---- APNG ----

struct TApngSampleFrame {
    TPngImage Part;  // the canvas's layout and colours
    uint32_t Left = 0, Top = 0;
    uint8_t Dispose = 0;  // 0 none, 1 background, 2 previous
    uint8_t Blend = 0;    // 0 source, 1 over
    uint16_t DelayNumerator = 1, DelayDenominator = 10;
};

// The PNG WritePng makes of Part.
inline TBytes PngOf(const TPngImage& Part) {
    TMemoryStream png;
    WritePng(png, Part);
    return {png.View().begin(), png.View().end()};
}

// An APNG of Width x Height playing Frames once each; its colours (PLTE, tRNS) are the
// first frame's. With DefaultImage, a still picture (the first frame's part) comes
// before the animation and is not part of it.
inline TBytes WriteApngSample(uint32_t Width, uint32_t Height, const std::vector<TApngSampleFrame>& Frames,
                              bool DefaultImage = false) {
    TMemoryStream out;
    out.WriteBuffer(PngSignature, sizeof PngSignature);
    const TBytes first = PngOf(Frames.front().Part);
    uint32_t sequence = 0;
    for (const TPngChunk& chunk : PngChunksOf(first)) {
        if (chunk.Type == IDAT) break;
        if (chunk.Type != IHDR) {
            out.WriteBuffer(chunk.Whole.data(), chunk.Whole.size());
            continue;
        }
        uint8_t header[13];
        std::memcpy(header, chunk.Data.data(), 13);
        PutU32BE(header, Width);
        PutU32BE(header + 4, Height);
        WritePngChunk(out, chunk.Type, header);
        uint8_t control[8];
        PutU32BE(control, uint32_t(Frames.size()));
        PutU32BE(control + 4, 1);
        WritePngChunk(out, acTL, control);
    }
    if (DefaultImage)
        for (const TPngChunk& chunk : PngChunksOf(first))
            if (chunk.Type == IDAT) out.WriteBuffer(chunk.Whole.data(), chunk.Whole.size());
    for (size_t i = 0; i < Frames.size(); ++i) {
        const TApngSampleFrame& f = Frames[i];
        uint8_t control[26];
        PutU32BE(control, sequence++);
        PutU32BE(control + 4, f.Part.Width);
        PutU32BE(control + 8, f.Part.Height);
        PutU32BE(control + 12, f.Left);
        PutU32BE(control + 16, f.Top);
        PutU16BE(control + 20, f.DelayNumerator);
        PutU16BE(control + 22, f.DelayDenominator);
        control[24] = f.Dispose;
        control[25] = f.Blend;
        WritePngChunk(out, fcTL, control);
        const TBytes part = PngOf(f.Part);
        for (const TPngChunk& chunk : PngChunksOf(part)) {
            if (chunk.Type != IDAT) continue;
            if (i == 0 && !DefaultImage) {
                WritePngChunk(out, IDAT, chunk.Data);
                continue;
            }
            uint8_t number[4];
            PutU32BE(number, sequence++);
            WritePngChunk(out, fdAT, number, chunk.Data);
        }
    }
    WritePngChunk(out, IEND, {});
    return {out.View().begin(), out.View().end()};
}

// ---- GIF ----

struct TGifSampleFrame {
    int Left = 0, Top = 0, Width = 1, Height = 1;
    TBytes Pixels;                // Width x Height indexes, top row first
    std::vector<TColor> Local;    // a local colour table (2, 4, ... 256 entries), or none
    int Transparent = -1;         // the graphic control block's transparent index
    int Disposal = 0;             // 0 unspecified, 1 keep, 2 background, 3 previous
    int DelayCs = 0;              // hundredths of a second
    bool Interlace = false;
    bool Control = true;          // write a graphic control block
};

inline ColorMapObject* GifTableOf(const std::vector<TColor>& Colours) {
    ColorMapObject* table = GifMakeMapObject(int(Colours.size()), nullptr);
    if (!table) throw std::runtime_error("a GIF colour table needs a power of 2 entries");
    for (size_t i = 0; i < Colours.size(); ++i)
        table->Colors[i] = {GetRValue(Colours[i]), GetGValue(Colours[i]), GetBValue(Colours[i])};
    return table;
}

// A GIF of a Width x Height screen with the global table Global (none when empty).
inline TBytes WriteGifSample(int Width, int Height, const std::vector<TColor>& Global,
                             const std::vector<TGifSampleFrame>& Frames) {
    TBytes bytes;
    auto put = [](GifFileType* Gif, const GifByteType* Data, int Length) {
        auto* to = static_cast<TBytes*>(Gif->UserData);
        to->insert(to->end(), Data, Data + Length);
        return Length;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, put, &error);
    // Closed however the writing ends, so that a sample giflib refuses leaks nothing.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* Gif) {
        if (Gif) EGifCloseFile(Gif, nullptr);
    });
    auto ok = [&](int Result) {
        if (Result != GIF_OK) throw std::runtime_error(GifErrorString(gif->Error));
    };
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = Global.empty() ? nullptr : GifTableOf(Global);
    const int described = EGifPutScreenDesc(gif, Width, Height, 8, 0, global);
    GifFreeMapObject(global);
    ok(described);
    for (const TGifSampleFrame& f : Frames) {
        if (f.Control) {
            const GraphicsControlBlock control{f.Disposal, false, f.DelayCs, f.Transparent};
            GifByteType block[4];
            EGifGCBToExtension(&control, block);
            ok(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block));
        }
        ColorMapObject* local = f.Local.empty() ? nullptr : GifTableOf(f.Local);
        // giflib forgets, without freeing, the last image's table when the next has none.
        if (!local && gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        const int placed = EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlace, local);
        GifFreeMapObject(local);
        ok(placed);
        std::vector<int> rows;
        if (f.Interlace) {
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < f.Height; y += step) rows.push_back(y);
        } else {
            for (int y = 0; y < f.Height; ++y) rows.push_back(y);
        }
        for (const int y : rows) {
            TBytes row(f.Pixels.begin() + y * f.Width, f.Pixels.begin() + (y + 1) * f.Width);
            ok(EGifPutLine(gif, row.data(), f.Width));
        }
    }
    if (EGifCloseFile(closer.release(), &error) != GIF_OK) throw std::runtime_error(GifErrorString(error));
    return bytes;
}

}  // namespace kadrograf::samples
