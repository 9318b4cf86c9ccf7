// The demo's second-generation resources: glow.bam, a pulsing flame whose soft edges and
// halo are translucent, and mist.mos, a dusk sky with drifting translucent mist, both
// cut from texture pages MOS0000-MOS0002.PVRZ.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "DemoV2.h"
#include "PvrzWriter.h"
#include "V2Writer.h"

namespace {

constexpr uint32_t PageSide = 512;

// A page being filled: RGBA pixels, pictures placed left to right in rows.
struct Page {
    rw::Bytes Rgba = rw::Bytes(size_t(PageSide) * PageSide * 4, 0);
    uint32_t X = 0, Y = 0, RowHeight = 0;

    uint8_t* At(uint32_t Px, uint32_t Py) { return &Rgba[(size_t(Py) * PageSide + Px) * 4]; }

    // Where a W x H picture goes, or false when the page is full.
    bool Place(uint32_t W, uint32_t H, uint32_t& Px, uint32_t& Py) {
        if (X + W > PageSide) X = 0, Y += RowHeight, RowHeight = 0;
        if (Y + H > PageSide) return false;
        Px = X, Py = Y;
        X += W;
        RowHeight = std::max(RowHeight, H);
        return true;
    }
};

uint8_t Clamp(double V) { return uint8_t(std::clamp(V, 0.0, 255.0)); }

// Frame F of the flame, 96 x 96: a teardrop core, yellow to red, in a soft orange halo.
void DrawFlame(Page& P, uint32_t Px, uint32_t Py, int F) {
    const double pulse = 1 + 0.15 * std::sin(F * 2 * 3.14159265 / 12), sway = 4 * std::sin(F * 0.9);
    for (uint32_t y = 0; y < 96; ++y)
        for (uint32_t x = 0; x < 96; ++x) {
            const double dx = (x - 48.0 - sway * (96 - y) / 96) / pulse, dy = (y - 60.0) / pulse;
            const double core = std::max(0.0, 1 - std::hypot(dx / 16, dy < 0 ? dy / 40 : dy / 18));
            const double halo = std::max(0.0, 1 - std::hypot(x - 48.0, y - 56.0) / (44 * pulse));
            uint8_t* p = P.At(Px + x, Py + y);
            const double heat = std::min(1.0, core * 1.6);
            p[0] = Clamp(255);
            p[1] = Clamp(90 + 165 * heat);
            p[2] = Clamp(20 + 200 * heat * heat);
            p[3] = Clamp(255 * std::max(std::min(1.0, core * 2.5), halo * halo * 0.55));
        }
}

// The sky of 320 x 200: dusk from violet above to orange at the horizon, mist in bands
// that thin out upwards.
void DrawSky(std::vector<uint8_t>& Rgba) {
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < 320; ++x) {
            const double t = y / 199.0, mist = 0.5 + 0.5 * std::sin(x * 0.045 + std::sin(y * 0.11) * 2);
            uint8_t* p = &Rgba[(size_t(y) * 320 + x) * 4];
            p[0] = Clamp(70 + 180 * t + 40 * mist * t);
            p[1] = Clamp(40 + 110 * t * t + 40 * mist * t);
            p[2] = Clamp(120 - 60 * t + 40 * mist * t);
            p[3] = Clamp(255 * (0.35 + 0.65 * t * (0.6 + 0.4 * mist)));
        }
}

}  // namespace

DemoV2 MakeDemoV2() {
    std::vector<Page> pages(2);
    rw::BamV2 glow;
    for (int f = 0; f < 12; ++f) {
        // Frames 0-5 on page 0, 6-11 on page 1; each frame as a left and a right block.
        Page& page = pages[size_t(f / 6)];
        uint32_t px = 0, py = 0;
        page.Place(96, 96, px, py);
        DrawFlame(page, px, py, f);
        const auto number = uint32_t(f / 6);
        glow.Frames.push_back({.Width = 96, .Height = 96, .CenterX = 48, .CenterY = int16_t(88 + f % 3),
                               .Blocks = {{.Page = number, .SourceX = px, .SourceY = py, .Width = 48, .Height = 96},
                                          {.Page = number, .SourceX = px + 48, .SourceY = py, .Width = 48, .Height = 96,
                                           .TargetX = 48}}});
    }
    glow.Cycles.push_back({.FirstFrame = 0, .FrameCount = 12});
    glow.Cycles.push_back({.FirstFrame = 0, .FrameCount = 1});

    // The sky in 64-pixel blocks on page 2.
    std::vector<uint8_t> sky(size_t(320) * 200 * 4);
    DrawSky(sky);
    Page skyPage;
    rw::MosV2 mist{.Width = 320, .Height = 200};
    for (uint32_t by = 0; by < 200; by += 64)
        for (uint32_t bx = 0; bx < 320; bx += 64) {
            const uint32_t w = std::min(64u, 320 - bx), h = std::min(64u, 200 - by);
            uint32_t px = 0, py = 0;
            skyPage.Place(64, 64, px, py);
            for (uint32_t y = 0; y < h; ++y)
                std::copy_n(&sky[(size_t(by + y) * 320 + bx) * 4], w * 4, skyPage.At(px, py + y));
            mist.Blocks.push_back({.Page = 2, .SourceX = px, .SourceY = py, .Width = w, .Height = h, .TargetX = bx,
                                   .TargetY = by});
        }
    pages.push_back(std::move(skyPage));

    DemoV2 demo{.Glow = rw::WriteBamV2(glow), .Mist = rw::WriteMosV2(mist)};
    for (const Page& page : pages)
        demo.Pages.push_back(rw::WritePvrz({.Width = PageSide, .Height = PageSide, .Rgba = page.Rgba}));
    return demo;
}
