// The phase-offset picture's wave: one period of a sine as one y per pixel column.
#include "WavePoints.h"

#include <cmath>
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
