// Qt side of the background art: a window as the art sees it, and a painter that draws the art's tiles.
#include "ArtPainter.h"

#include <cmath>
#include <cstring>

#include <QPainter>
#include <QPalette>
#include <QWidget>

// Packs a colour with red in the low byte, then green, then blue, and a zero top byte: (1, 2, 3)
// becomes 0x030201.
uint32_t ArtColor(const QColor& Color)
{
    const QRgb Rgb = Color.rgb();
    return static_cast<uint32_t>(qRed(Rgb)) | static_cast<uint32_t>(qGreen(Rgb)) << 8
           | static_cast<uint32_t>(qBlue(Rgb)) << 16;
}

// ---- TWidgetArtControl ----

TWidgetArtControl::TWidgetArtControl(const QWidget& Window) : Window(Window) {}

// Sizes are in screen pixels: the window's size times Scale, rounded, so 646 at 1.5 gives 969.
int TWidgetArtControl::ClientWidth() const { return static_cast<int>(std::lround(Window.width() * Scale)); }

int TWidgetArtControl::ClientHeight() const { return static_cast<int>(std::lround(Window.height() * Scale)); }

uint32_t TWidgetArtControl::FaceColor() const { return ArtColor(Window.palette().color(QPalette::Button)); }

uint32_t TWidgetArtControl::HighlightColor() const { return ArtColor(Window.palette().color(QPalette::Light)); }

// ---- TArtTileImage ----

const QImage& TArtTileImage::From(const uint8_t* BottomUpBgr24, int Width, int Height)
{
    // Converts again only when the size or the bytes differ from the last call; an identical tile
    // reuses the converted image, which is why Source keeps a copy of the input.
    const size_t Bytes = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3;
    const bool Same = Image.width() == Width && Image.height() == Height && Source.size() == Bytes
                      && std::memcmp(Source.data(), BottomUpBgr24, Bytes) == 0;
    if (!Same) {
        Source.assign(BottomUpBgr24, BottomUpBgr24 + Bytes);
        Convert(BottomUpBgr24, Width, Height);
    }
    return Image;
}

void TArtTileImage::Convert(const uint8_t* BottomUpBgr24, int Width, int Height)
{
    if (Image.width() != Width || Image.height() != Height)
        Image = QImage(Width, Height, QImage::Format_RGB32);
    const size_t RowBytes = static_cast<size_t>(Width) * 3;
    for (int Row = 0; Row < Height; ++Row) {
        // Rows arrive bottom-up, packed at Width × 3 bytes with no padding, so image row 0 reads
        // source row Height - 1; each pixel's three bytes are blue, green, red.
        const uint8_t* From = BottomUpBgr24 + static_cast<size_t>(Height - 1 - Row) * RowBytes;
        auto* To = reinterpret_cast<QRgb*>(Image.scanLine(Row));
        for (int X = 0; X < Width; ++X, From += 3)
            To[X] = qRgb(From[2], From[1], From[0]);
    }
}

// ---- TPainterArtSurface ----

TPainterArtSurface::TPainterArtSurface(QPainter& Painter, TArtTileImage& Tile) : Painter(Painter), Tile(Tile) {}

bool TPainterArtSurface::DrawTile(int X, int Y, int Width, int Height, const uint8_t* BottomUpBgr24)
{
    // An inactive painter or an empty tile draws nothing and returns false.
    if (!Painter.isActive() || Width <= 0 || Height <= 0)
        return false;
    Painter.drawImage(X, Y, Tile.From(BottomUpBgr24, Width, Height));
    return true;
}
