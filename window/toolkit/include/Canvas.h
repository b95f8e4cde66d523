// Line drawing in the screen's own pixels, for the pictures painted in a paint box.
#pragma once

#include <vector>

#include <QColor>
#include <QPoint>
#include <QSize>

class QPainter;

// Line drawing in the screen's own pixels, so that a line stays one unbroken pixel wide on a scaled screen (a
// scale of 1.5 puts 1.5 screen pixels in each of the window's). LineTo draws from the pen position up to, not
// including, the end point, and leaves the pen there.
class TCanvas {
public:
    // A canvas over Size window pixels, at the scale Painter paints with.
    TCanvas(QPainter& Painter, const QSize& Size);

    // The area in screen pixels, the unit of every coordinate below.
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetPenColor(const QColor& Color);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);

private:
    QPainter& Painter;
    int FWidth;
    int FHeight;
    QPoint PenPosition;
};

// Screen pixels per window pixel for what Painter paints now: the screen's scale factor, or the pixel ratio of
// the image it paints into.
double PaintScale(const QPainter& Painter);

// The pixels LineTo sets from (X0, Y0) toward (X1, Y1), the end point excluded.
std::vector<QPoint> LinePixels(int X0, int Y0, int X1, int Y1);
