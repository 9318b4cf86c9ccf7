// The GIF export's colour error on the demo flame (glow.bam, cycle 1, 12 translucent
// frames): the mean distance of the exported colours from the frames drawn over the
// background, with the flame's own palette and with the halftone one, opaque and with
// transparency, measured from the written file. The error is the counter
// "colour_error"; the time is that of the export and the measure.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "BenchFolder.h"
#include "DemoV2.h"
#include "GifColourError.h"
#include "export/Exports.h"
#include "formats/SpriteSource.h"
#include "formats/v2/ImagesV2.h"

using namespace kadrograf;

namespace {

struct TGlow {
    DemoV2 Demo = MakeDemoV2();
    TBAMV2 Bam;
    TGlow() {
        TMemoryStream stream;
        stream.WriteBuffer(Demo.Glow.data(), Demo.Glow.size());
        Bam = ReadBAMV2(stream, 0);
    }
    std::shared_ptr<TPageCache> Cache() const {
        return std::make_shared<TPageCache>(
            [this](uint32_t n) { return std::vector<uint8_t>(Demo.Pages[n].begin(), Demo.Pages[n].end()); });
    }
};

const TGlow& Glow() {
    static const TGlow glow;
    return glow;
}

// Arguments: the palette (0 halftone, 1 the flame's own), then transparency (0, 1).
void BM_GlowGifColourError(benchmark::State& State) {
    TBAMV2Sprite flame(Glow().Bam, Glow().Cache());
    TExportSettings settings = BuiltInDefaults();
    settings.Transparent = State.range(1) != 0;
    const TGifColors colors = State.range(0) != 0 ? TGifColors::OwnPalette : TGifColors::Halftone;
    const std::string file = BenchFolder() + "/glow.gif";
    double error = 0;
    for (auto _ : State) {
        ExportCycleGIF(flame, 0, settings, file, colors);
        const std::optional<double> measured = testing::GifColourError(file, flame, 0, flame.Background());
        if (!measured) State.SkipWithError("giflib cannot read the GIF");
        error = measured.value_or(0);
    }
    State.counters["colour_error"] = error;
}

}  // namespace

BENCHMARK(BM_GlowGifColourError)
    ->ArgNames({"own_palette", "transparent"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
