// Qt side of the background art: a window as the art sees it, and a painter that draws the art's tiles.
#include "ArtPainter.h"

#include <cstring>

#include <QPainter>
#include <QPalette>
#include <QWidget>

uint32_t ArtColor(const QColor& Color)
{
    const QRgb Rgb = Color.rgb();
    return static_cast<uint32_t>(qRed(Rgb)) | static_cast<uint32_t>(qGreen(Rgb)) << 8 |
           static_cast<uint32_t>(qBlue(Rgb)) << 16;
}

// ---- TWidgetArtControl ----

TWidgetArtControl::TWidgetArtControl(const QWidget& Window) : FWindow(Window) {}

int TWidgetArtControl::ClientWidth() const { return FWindow.width(); }

int TWidgetArtControl::ClientHeight() const { return FWindow.height(); }

uint32_t TWidgetArtControl::FaceColor() const { return ArtColor(FWindow.palette().color(QPalette::Button)); }

uint32_t TWidgetArtControl::HighlightColor() const { return ArtColor(FWindow.palette().color(QPalette::Light)); }

// ---- TArtTileImage ----

const QImage& TArtTileImage::From(const uint8_t* BottomUpBgr24, int Width, int Height)
{
    const size_t Bytes = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3;
    const bool Same = FImage.width() == Width && FImage.height() == Height && FSource.size() == Bytes &&
                      std::memcmp(FSource.data(), BottomUpBgr24, Bytes) == 0;
    if (!Same) {
        FSource.assign(BottomUpBgr24, BottomUpBgr24 + Bytes);
        Convert(BottomUpBgr24, Width, Height);
    }
    return FImage;
}

void TArtTileImage::Convert(const uint8_t* BottomUpBgr24, int Width, int Height)
{
    if (FImage.width() != Width || FImage.height() != Height)
        FImage = QImage(Width, Height, QImage::Format_RGB32);
    const size_t RowBytes = static_cast<size_t>(Width) * 3;
    for (int Row = 0; Row < Height; ++Row) {
        const uint8_t* From = BottomUpBgr24 + static_cast<size_t>(Height - 1 - Row) * RowBytes;
        auto* To = reinterpret_cast<QRgb*>(FImage.scanLine(Row));
        for (int X = 0; X < Width; ++X, From += 3)
            To[X] = qRgb(From[2], From[1], From[0]);
    }
}

// ---- TPainterArtSurface ----

TPainterArtSurface::TPainterArtSurface(QPainter& Painter, TArtTileImage& Tile) : FPainter(Painter), FTile(Tile) {}

bool TPainterArtSurface::DrawTile(int X, int Y, int Width, int Height, const uint8_t* BottomUpBgr24)
{
    if (!FPainter.isActive() || Width <= 0 || Height <= 0)
        return false;
    FPainter.drawImage(X, Y, FTile.From(BottomUpBgr24, Width, Height));
    return true;
}
