// The window's decorative background: a seamless cloud texture tile, coloured and tiled over the client area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The window the art paints into, as the art sees it.
class TArtControl {
public:
    virtual ~TArtControl() = default;
    virtual int ClientWidth() const = 0;   // pixels
    virtual int ClientHeight() const = 0;  // pixels
    virtual int ScrollX() const = 0;       // pixels scrolled; 0 when the window cannot scroll
    virtual int ScrollY() const = 0;
    // The toolkit's button-face and light colours as 0x00BBGGRR.
    virtual uint32_t FaceColor() const = 0;
    virtual uint32_t HighlightColor() const = 0;
};

// Where Paint draws; the caller clips.
class TArtSurface {
public:
    virtual ~TArtSurface() = default;
    // Draws a Width x Height tile with its top-left corner at (X, Y) in client pixels. The block holds
    // 24-bit pixels (blue, green, red) in rows of Width * 3 bytes, the bottom line of the tile first.
    // Returns false when the draw failed.
    virtual bool DrawTile(int X, int Y, int Width, int Height, const uint8_t* BottomUpBgr24) = 0;
};

class TBackArt {
public:
    explicit TBackArt(TArtControl& Control);
    TBackArt(const TBackArt&) = delete;
    TBackArt& operator=(const TBackArt&) = delete;

    // Takes 1..10 columns of the seed grid; other values, and the current one, change nothing.
    void SetCols(int32_t Value);
    // The next Prepare generates a new map from the current RandomSeed.
    void MarkDirty();
    // Generates the map when dirty or without pixels, and recolours when the control's colours changed.
    void Prepare();
    // Prepare, then tiles the pixels over the control's client area, rows top-down, tiles left to right,
    // starting at minus the scroll position modulo the tile size. Stops at the first failed draw.
    void Paint(TArtSurface& Surface);

    TArtControl& Control() const { return FControl; }
    int32_t Steps() const { return FSteps; }
    int32_t Cols() const { return FCols; }
    int32_t Rows() const { return FRows; }
    // (TileWidth + 2) x (TileHeight + 2) bytes with a one-cell border; cell (x, y) is at
    // (y + 1) * (TileWidth + 2) + (x + 1). Empty before the first generation.
    const std::vector<uint8_t>& Map() const { return FMap; }
    int32_t TileWidth() const { return FTileWidth; }
    int32_t TileHeight() const { return FTileHeight; }
    // TileWidth * TileHeight * 3 bytes, blue-green-red, map row 0 first (the tile's bottom line on screen);
    // nullptr when no buffer could be obtained yet.
    const uint8_t* Pixels() const { return FPixels.get(); }
    uint32_t FaceColor() const { return FFaceColor; }
    uint32_t HighlightColor() const { return FHighlightColor; }
    bool Dirty() const { return FDirty; }

private:
    void Generate();
    void ObtainPixels(size_t Bytes);
    void Colorize(uint32_t Face, uint32_t High);
    bool PaintRow(TArtSurface& Surface, int X0, int Y, int Right) const;

    TArtControl& FControl;
    int32_t FSteps = 8;
    int32_t FCols = 1;
    int32_t FRows = 1;
    std::vector<uint8_t> FMap;
    int32_t FTileWidth = 0;
    int32_t FTileHeight = 0;
    std::unique_ptr<uint8_t[]> FPixels;
    size_t PixelBytes = 0;  // size of the held pixel buffer
    uint32_t FFaceColor = 0;
    uint32_t FHighlightColor = 0;
    bool FDirty = false;
};
