// The background art: generation into a height map, colouring into a 24-bit pixel block, and tiling.
#include "BackArt.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "HeightMap.h"

namespace {

constexpr int32_t MaxCols = 10;

// Blue, green, red for every map value.
using TPalette = std::array<std::array<uint8_t, 3>, 256>;

// One channel (at bit Shift of a 0x00BBGGRR colour) spaced linearly from Face (value 0) to High (value 255).
uint8_t BlendChannel(uint32_t Face, uint32_t High, int Shift, int Value)
{
    const int From = static_cast<int>((Face >> Shift) & 0xFF);
    const int Delta = static_cast<int>((High >> Shift) & 0xFF) - From;
    const double t = Value / 255.0;
    return static_cast<uint8_t>(From + std::lrint(Delta * t));
}

// A map value fully decides its colour, so each of the 256 is blended once instead of once per pixel.
TPalette MakePalette(uint32_t Face, uint32_t High)
{
    TPalette Palette;
    for (int Value = 0; Value < 256; ++Value)
        Palette[Value] = {BlendChannel(Face, High, 16, Value), BlendChannel(Face, High, 8, Value),
                          BlendChannel(Face, High, 0, Value)};
    return Palette;
}

}  // namespace

TBackArt::TBackArt(TArtControl& Control) : FControl(Control) {}

void TBackArt::SetCols(int32_t Value)
{
    if (Value < 1 || Value > MaxCols || Value == FCols)
        return;
    FCols = Value;
    FDirty = true;
}

void TBackArt::MarkDirty() { FDirty = true; }

void TBackArt::Prepare()
{
    const uint32_t Face = FControl.FaceColor();
    const uint32_t High = FControl.HighlightColor();
    if (FPixels && Face == FFaceColor && High == FHighlightColor && !FDirty)
        return;
    if (!FPixels || FDirty)
        Generate();
    if (FPixels)
        Colorize(Face, High);
    FDirty = false;
}

void TBackArt::Paint(TArtSurface& Surface)
{
    Prepare();
    if (!FPixels)
        return;
    // The pattern moves with scrolled content.
    const int X0 = -(FControl.ScrollX() % FTileWidth);
    const int Y0 = -(FControl.ScrollY() % FTileHeight);
    const int Right = FControl.ClientWidth();
    const int Bottom = FControl.ClientHeight();
    for (int Y = Y0; Y < Bottom; Y += FTileHeight)
        if (!PaintRow(Surface, X0, Y, Right))
            return;
}

bool TBackArt::PaintRow(TArtSurface& Surface, int X0, int Y, int Right) const
{
    for (int X = X0; X < Right; X += FTileWidth)
        if (!Surface.DrawTile(X, Y, FTileWidth, FTileHeight, FPixels.get()))
            return false;
    return true;
}

void TBackArt::Generate()
{
    THeightMap Tile = GenerateHeightMap(FCols, FRows, FSteps);
    ObtainPixels(static_cast<size_t>(Tile.Width) * static_cast<size_t>(Tile.Height) * 3);
    FMap = std::move(Tile.Cells);
    FTileWidth = Tile.Width;
    FTileHeight = Tile.Height;
}

// Keeps a buffer of the right size; on failure Pixels stays absent and the next Prepare tries again.
void TBackArt::ObtainPixels(size_t Bytes)
{
    if (FPixels && PixelBytes == Bytes)
        return;
    FPixels.reset();
    PixelBytes = 0;
    FPixels.reset(new (std::nothrow) uint8_t[Bytes]);
    if (FPixels)
        PixelBytes = Bytes;
}

// Pixel rows follow map rows with no gap: a row of TileWidth * 3 bytes is already a multiple of 4.
void TBackArt::Colorize(uint32_t Face, uint32_t High)
{
    const TPalette Palette = MakePalette(Face, High);
    const size_t Stride = static_cast<size_t>(FTileWidth) + 2;
    uint8_t* Out = FPixels.get();
    for (int32_t y = 0; y < FTileHeight; ++y) {
        const uint8_t* Cells = FMap.data() + (y + 1) * Stride + 1;
        for (int32_t x = 0; x < FTileWidth; ++x, Out += 3)
            std::memcpy(Out, Palette[Cells[x]].data(), 3);
    }
    FFaceColor = Face;
    FHighlightColor = High;
}
