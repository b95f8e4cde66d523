// The window's backdrop: the background art in screen pixels, toned behind each text drawn over it, made again only
// when something it shows has moved.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

#include "ArtPainter.h"

class QWidget;

class TBackdrop {
public:
    explicit TBackdrop(const QWidget& Window) : Window(Window), FControl(Window) {}

    // The window as the art sees it; outlives the art, which paints through it.
    TWidgetArtControl& Control() { return FControl; }
    // The art at Scale screen pixels per window pixel; Code is the art's seed.
    const QImage& Image(TBackArt& Art, double Scale, int32_t Code);

private:
    struct TTextArea {
        QRect Rect;  // window pixels
        QRgb Color;
        bool operator==(const TTextArea&) const = default;
    };
    struct TKey {
        QSize Size;
        double Scale = 0;
        int32_t Code = 0;
        uint32_t Face = 0;
        uint32_t Highlight = 0;
        std::vector<TTextArea> Texts;
        bool operator==(const TKey&) const = default;
    };
    std::vector<TTextArea> TextAreas() const;

    const QWidget& Window;
    TWidgetArtControl FControl;
    TArtTileImage Tiles;
    QImage Made;  // what Image made last, for Key
    TKey Key;
};
