// The forms' scaling: design coordinates scaled by the measured text height, and a font that fits the screen.
#include "Scaling.h"

#include <cstdlib>

int MulDiv(int Number, int Numerator, int Denominator)
{
    // The product is taken in 64 bits, so 100000 × 50000 cannot overflow before the division.
    const int64_t Product = int64_t{Number} * Numerator;
    const int64_t Half = std::abs(int64_t{Denominator}) / 2;
    const bool Negative = (Product < 0) != (Denominator < 0);
    // Half the divisor is added before truncating. For example, MulDiv(5, 3, 2) gives (15 + 1) / 2
    // = 8, and MulDiv(-5, 3, 2) gives -8.
    const int64_t Magnitude = (std::abs(Product) + Half) / std::abs(int64_t{Denominator});
    return static_cast<int>(Negative ? -Magnitude : Magnitude);
}

int ScaleByTextHeight(int Value, int MeasuredTextHeight, int DesignedTextHeight)
{
    return MulDiv(Value, MeasuredTextHeight, DesignedTextHeight);
}

QRect ScaleByTextHeight(const QRect& Rect, int MeasuredTextHeight, int DesignedTextHeight)
{
    // Edges are scaled, not sizes, so that controls that touched still touch.
    const int Left = ScaleByTextHeight(Rect.x(), MeasuredTextHeight, DesignedTextHeight);
    const int Top = ScaleByTextHeight(Rect.y(), MeasuredTextHeight, DesignedTextHeight);
    const int Right = ScaleByTextHeight(Rect.x() + Rect.width(), MeasuredTextHeight, DesignedTextHeight);
    const int Bottom = ScaleByTextHeight(Rect.y() + Rect.height(), MeasuredTextHeight, DesignedTextHeight);
    // Right and Bottom are scaled edges, so the width is a difference. For example, x 10 and width
    // 5 scaled 20/13 give Left 15 and Right 23, width 8, and a neighbour starting at 15 also
    // scales to 23.
    return QRect(Left, Top, Right - Left, Bottom - Top);
}

int FittingFontPixels(int Pixels, const QSize& DesignClient, int DesignTextHeight, const QSize& Area,
                      const std::function<int(int Pixels)>& TextHeight)
{
    // The design client is scaled by the text height measured at Size, then the frame allowance is
    // added and compared with Area in each dimension.
    auto Fits = [&](int Size) {
        const int Measured = TextHeight(Size);
        return ScaleByTextHeight(DesignClient.width(), Measured, DesignTextHeight) + FrameAllowance.width()
                   <= Area.width()
               && ScaleByTextHeight(DesignClient.height(), Measured, DesignTextHeight) + FrameAllowance.height()
                      <= Area.height();
    };
    // An empty Area skips the search and keeps Pixels.
    if (Area.isEmpty())
        return Pixels;
    // The size steps down one pixel at a time and stops at 1 even if the form still does not fit.
    while (Pixels > 1 && !Fits(Pixels))
        --Pixels;
    return Pixels;
}
