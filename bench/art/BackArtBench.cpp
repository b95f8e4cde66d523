// Speed of the background art at the main window's settings (a 512 x 256 tile over a 646 x 240 client).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BackArt.h"
#include "Random.h"

namespace {

constexpr int ClientWidth = 646;  // pixels, the main window's designed client size
constexpr int ClientHeight = 240;

class TBenchControl : public TArtControl {
public:
    int ClientWidth() const override { return ::ClientWidth; }
    int ClientHeight() const override { return ::ClientHeight; }
    int ScrollX() const override { return 0; }
    int ScrollY() const override { return 0; }
    uint32_t FaceColor() const override { return Face; }
    uint32_t HighlightColor() const override { return 0x00FFFFFF; }

    uint32_t Face = 0x00D8E9EC;
};

// Stands in for the screen: copies each tile row by row into a 24-bit top-down frame, clipped to the client.
class TFrameSurface : public TArtSurface {
public:
    bool DrawTile(int X, int Y, int Width, int Height, const uint8_t* BottomUpBgr24) override
    {
        const int Left = std::max(X, 0);
        const int Right = std::min(X + Width, ClientWidth);
        for (int Row = std::max(Y, 0); Row < std::min(Y + Height, ClientHeight); ++Row) {
            const int SourceRow = Height - 1 - (Row - Y);
            const uint8_t* Source = BottomUpBgr24 + (static_cast<size_t>(SourceRow) * Width + (Left - X)) * 3;
            std::memcpy(&Frame[(static_cast<size_t>(Row) * ClientWidth + Left) * 3], Source,
                        static_cast<size_t>(Right - Left) * 3);
        }
        return true;
    }

    std::vector<uint8_t> Frame = std::vector<uint8_t>(static_cast<size_t>(ClientWidth) * ClientHeight * 3);
};

// A new picture as a double click makes it: the 512 x 256 tile generated and coloured.
void BM_GenerateAndColorize(benchmark::State& State)
{
    TBenchControl Control;
    TBackArt Art(Control);
    Art.SetCols(2);
    for (auto _ : State) {
        RandomSeed = 0;
        Art.MarkDirty();
        Art.Prepare();
        benchmark::DoNotOptimize(Art.Pixels());
    }
}
BENCHMARK(BM_GenerateAndColorize)->Unit(benchmark::kMillisecond);

// A system colour change: the map stays, only the pixels are coloured again.
void BM_Colorize(benchmark::State& State)
{
    TBenchControl Control;
    TBackArt Art(Control);
    Art.SetCols(2);
    Art.Prepare();
    for (auto _ : State) {
        Control.Face ^= 1;
        Art.Prepare();
        benchmark::DoNotOptimize(Art.Pixels());
    }
}
BENCHMARK(BM_Colorize)->Unit(benchmark::kMicrosecond);

// One full background erase of the main window with the art ready.
void BM_PaintWindowBackground(benchmark::State& State)
{
    TBenchControl Control;
    TBackArt Art(Control);
    Art.SetCols(2);
    Art.Prepare();
    TFrameSurface Surface;
    for (auto _ : State) {
        Art.Paint(Surface);
        benchmark::DoNotOptimize(Surface.Frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintWindowBackground)->Unit(benchmark::kMicrosecond);

}  // namespace
