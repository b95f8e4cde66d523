// Qt side of the background art: a window as the art sees it, and a painter that draws the art's tiles.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "BackArt.h"

class QPainter;
class QWidget;

// A colour as 0x00BBGGRR, the form the art works in.
uint32_t ArtColor(const QColor& Color);

// The window's client size, no scrolling, and its palette's button and light colours as the art's face and
// highlight colours.
class TWidgetArtControl final : public TArtControl {
public:
    explicit TWidgetArtControl(const QWidget& Window);

    int ClientWidth() const override;
    int ClientHeight() const override;
    int ScrollX() const override { return 0; }
    int ScrollY() const override { return 0; }
    uint32_t FaceColor() const override;
    uint32_t HighlightColor() const override;

private:
    const QWidget& Window;
};

// The art's tile turned top-down in 32-bit pixels, which a painter copies without converting. It is
// converted again only when the tile's bytes differ from those it was made from; comparing costs far less
// than converting.
class TArtTileImage {
public:
    const QImage& From(const uint8_t* BottomUpBgr24, int Width, int Height);

private:
    void Convert(const uint8_t* BottomUpBgr24, int Width, int Height);

    std::vector<uint8_t> Source;  // the bytes the image was made from
    QImage Image;
};

// Draws the art's tiles with a painter that is ready to paint; the painter's clip limits the copy.
class TPainterArtSurface final : public TArtSurface {
public:
    TPainterArtSurface(QPainter& Painter, TArtTileImage& Tile);

    bool DrawTile(int X, int Y, int Width, int Height, const uint8_t* BottomUpBgr24) override;

private:
    QPainter& Painter;
    TArtTileImage& Tile;
};
