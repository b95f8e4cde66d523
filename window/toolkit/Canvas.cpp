// Line drawing in the screen's own pixels, for the pictures painted in a paint box.
#include "Canvas.h"

#include <cmath>
#include <cstdlib>

#include <QPainter>

// The painter's horizontal device scale, for example 1.5 on a screen at 150 %.
double PaintScale(const QPainter& Painter) { return Painter.deviceTransform().m11(); }

// The size is kept in device pixels, so 100 logical pixels at scale 1.5 give 150. The world
// transform then undoes the scale, so coordinates name device pixels.
TCanvas::TCanvas(QPainter& Painter, const QSize& Size)
    : Painter(Painter), FWidth(static_cast<int>(std::lround(Size.width() * PaintScale(Painter)))),
      FHeight(static_cast<int>(std::lround(Size.height() * PaintScale(Painter))))
{
    const double Scale = PaintScale(Painter);
    Painter.setWorldTransform(QTransform::fromScale(1 / Scale, 1 / Scale));
}

void TCanvas::SetPenColor(const QColor& Color)
{
    QPen Pen(Color, 1, Qt::SolidLine);
    // A cosmetic pen stays one device pixel wide whatever the transform.
    Pen.setCosmetic(true);
    Painter.setPen(Pen);
}

void TCanvas::MoveTo(int X, int Y) { PenPosition = QPoint(X, Y); }

void TCanvas::LineTo(int X, int Y)
{
    // The end pixel is left out, so lines drawn in a row paint their shared corner once.
    const std::vector<QPoint> Pixels = LinePixels(PenPosition.x(), PenPosition.y(), X, Y);
    if (!Pixels.empty())
        Painter.drawPoints(Pixels.data(), static_cast<int>(Pixels.size()));
    PenPosition = QPoint(X, Y);
}

std::vector<QPoint> LinePixels(int X0, int Y0, int X1, int Y1)
{
    // Bresenham, stopping one pixel short of the end.
    std::vector<QPoint> Pixels;
    const int Dx = std::abs(X1 - X0);
    const int Dy = -std::abs(Y1 - Y0);
    const int Sx = X0 < X1 ? 1 : -1;
    const int Sy = Y0 < Y1 ? 1 : -1;
    int Error = Dx + Dy;
    int X = X0;
    int Y = Y0;
    // Empty when both ends are the same. From (0,0) to (3,1), with Dx 3, Dy −1 and Error 2, the
    // pixels are (0,0), (1,0) and (2,1).
    while (X != X1 || Y != Y1) {
        Pixels.emplace_back(X, Y);
        const int Twice = 2 * Error;
        if (Twice >= Dy) {
            Error += Dy;
            X += Sx;
        }
        if (Twice <= Dx) {
            Error += Dx;
            Y += Sy;
        }
    }
    return Pixels;
}
