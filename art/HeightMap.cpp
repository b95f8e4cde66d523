// Height map generation: torus wrap, per-level noise and subdivision, all in integer arithmetic.
#include "HeightMap.h"

#include <cstring>
#include <utility>

#include "Random.h"

namespace {

constexpr uint8_t SeedLevel = 128;

// One level's noise: width Range and offset Bias.
struct TLevelNoise {
    uint32_t Range;
    int32_t Bias;
};

// Fills the border of a w x h grid (row length w + 2) from the opposite edges. Columns go first, so that
// each corner then takes the diagonally opposite interior cell along with its row.
void WrapTorus(uint8_t* Grid, int32_t w, int32_t h)
{
    const int32_t s = w + 2;
    for (int32_t y = 1; y <= h; ++y) {
        uint8_t* Row = Grid + y * s;
        Row[0] = Row[w];
        Row[w + 1] = Row[1];
    }
    std::memcpy(Grid, Grid + h * s, s);
    std::memcpy(Grid + (h + 1) * s, Grid + s, s);
}

TLevelNoise DrawLevelNoise()
{
    const uint32_t Range = RandomInt(64);
    const int32_t Offset = static_cast<int32_t>(RandomInt(128));
    return {Range, Offset - 64 - static_cast<int32_t>(Range / 2)};
}

// Writes the four children of interior cell (x, y) of Parent into Child: top-left, bottom-left, top-right,
// bottom-right, one draw each in that order. Neighbour weights 1 diagonal, 7 centre, 3 and 3 along the sides.
void SubdivideCell(const uint8_t* Parent, uint8_t* Child, int32_t w, int32_t x, int32_t y, TLevelNoise Noise)
{
    const int32_t s = w + 2;
    const int32_t s2 = 2 * w + 2;
    const uint8_t* C = Parent + (y + 1) * s + (x + 1);
    const int32_t Centre = 7 * C[0];
    const int32_t North = 3 * C[-s];
    const int32_t South = 3 * C[s];
    const int32_t West = 3 * C[-1];
    const int32_t East = 3 * C[1];
    uint8_t* Top = Child + (2 * y + 1) * s2 + (2 * x + 1);
    uint8_t* Bottom = Top + s2;
    Top[0] = ChildValue(C[-s - 1] + Centre + North + West, Noise.Range, Noise.Bias);
    Bottom[0] = ChildValue(C[s - 1] + Centre + South + West, Noise.Range, Noise.Bias);
    Top[1] = ChildValue(C[-s + 1] + Centre + North + East, Noise.Range, Noise.Bias);
    Bottom[1] = ChildValue(C[s + 1] + Centre + South + East, Noise.Range, Noise.Bias);
}

void SubdivideLevel(uint8_t* Parent, uint8_t* Child, int32_t w, int32_t h)
{
    WrapTorus(Parent, w, h);
    const TLevelNoise Noise = DrawLevelNoise();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            SubdivideCell(Parent, Child, w, x, y, Noise);
}

}  // namespace

uint8_t ChildValue(int32_t Sum, uint32_t Range, int32_t Bias)
{
    const int32_t Noise = static_cast<int32_t>(RandomInt(Range)) + Bias;
    return static_cast<uint8_t>(Sum / 14 + Noise);
}

THeightMap GenerateHeightMap(int32_t Cols, int32_t Rows, int32_t Steps)
{
    const size_t FinalSize = static_cast<size_t>((Cols << Steps) + 2) * static_cast<size_t>((Rows << Steps) + 2);
    // Both grids at their final size up front, so that no level allocates.
    std::vector<uint8_t> A(FinalSize);
    std::vector<uint8_t> B(FinalSize);
    std::memset(A.data(), SeedLevel, static_cast<size_t>(Cols + 2) * static_cast<size_t>(Rows + 2));
    int32_t w = Cols;
    int32_t h = Rows;
    for (int32_t Level = 0; Level < Steps; ++Level) {
        SubdivideLevel(A.data(), B.data(), w, h);
        A.swap(B);
        w *= 2;
        h *= 2;
    }
    return {w, h, std::move(A)};
}
