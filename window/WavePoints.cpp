// The wave picture: one period of a sine as one y per pixel column, or any signal's values as the rows each pixel
// column spans.
#include "WavePoints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

int WaveCentre(int Height) { return Height / 2 - (Height % 2 == 0 ? 1 : 0); }

std::vector<int> WavePoints(int Width, int Height, double PhaseOffset)
{
    const int Cx = Width / 2;
    if (Cx < 1)
        return {};
    const int Cy = WaveCentre(Height);
    const double K = std::numbers::pi / Cx;  // radians per column
    const double Amplitude = Cy;
    std::vector<int> Points;
    Points.reserve(static_cast<size_t>(Width));
    for (int I = 0; I < Width; ++I) {
        const double T = (I - Cx) * K + PhaseOffset;
        Points.push_back(static_cast<int>(std::nearbyint(Cy - std::sin(T) * Amplitude)));  // halves to even
    }
    return Points;
}

std::vector<TColumnRows> ValueColumns(int Width, int Height, const std::vector<double>& Values, double Scale)
{
    if (Width < 1 || Values.empty())
        return {};
    const int Cy = WaveCentre(Height);
    const auto RowOf = [Cy, Height, Scale](double Value) {
        const double Row = std::nearbyint(Cy - Value * Scale * Cy);
        return static_cast<int>(std::clamp(Row, 0.0, static_cast<double>(std::max(Height - 1, 0))));
    };
    const size_t Count = Values.size();
    std::vector<TColumnRows> Columns;
    Columns.reserve(static_cast<size_t>(Width));
    size_t Next = 0;  // the first value of the column
    for (int X = 0; X < Width; ++X) {
        const size_t End = std::max(Next + 1, std::min(Count, Count * static_cast<size_t>(X + 1) / Width));
        const size_t From = Next > 0 ? Next - 1 : 0;  // the previous column's last value joins the trace
        const size_t Last = std::min(End, Count);
        int Top = RowOf(Values[std::min(From, Count - 1)]);
        int Bottom = Top;
        for (size_t Index = From; Index < Last; ++Index) {
            Top = std::min(Top, RowOf(Values[Index]));
            Bottom = std::max(Bottom, RowOf(Values[Index]));
        }
        Columns.push_back({Top, Bottom});
        Next = std::min(End, Count);
    }
    return Columns;
}
