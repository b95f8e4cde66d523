// Height map generation: the known tile of seed 0, draw counts, wrapping child values and seamless tiling.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "HeightMap.h"
#include "Random.h"
#include "RandomDraws.h"

namespace {

// Cells carry a one-cell border, so rows are Width + 2 long and tile cell (x, y) sits one step in
// from each edge.
uint8_t Cell(const THeightMap& Map, int x, int y)
{
    return Map.Cells[static_cast<size_t>(y + 1) * (Map.Width + 2) + (x + 1)];
}

// The tile without its border, row by row, in the layout TorusReference returns.
std::vector<uint8_t> TileCells(const THeightMap& Map)
{
    std::vector<uint8_t> Cells;
    for (int y = 0; y < Map.Height; ++y)
        for (int x = 0; x < Map.Width; ++x)
            Cells.push_back(Cell(Map, x, y));
    return Cells;
}

// Reference growth on a borderless torus: every neighbour is found by modular indexing, so a cell on a tile
// edge reads the opposite edge exactly as an interior cell reads its neighbour.
std::vector<uint8_t> TorusReference(int Cols, int Rows, int Steps)
{
    int w = Cols;
    int h = Rows;
    // Every cell starts at 128; one level turns a 2 × 1 grid into 4 × 2.
    std::vector<uint8_t> Grid(static_cast<size_t>(w * h), 128);
    for (int Level = 0; Level < Steps; ++Level) {
        // Each level draws its range first and its bias second, then one value per child in y, x
        // and corner order, and GenerateHeightMap must draw in the same order for the seeds to
        // agree.
        const uint32_t Range = RandomInt(64);
        // Taking away half the range centres the noise RandomInt(Range) adds, so noise plus bias
        // averages between about -64 and 63.
        const int Bias = static_cast<int>(RandomInt(128)) - 64 - static_cast<int>(Range / 2);
        const auto At = [&](int x, int y) { return int{Grid[((y + h) % h) * w + (x + w) % w]}; };
        std::vector<uint8_t> Next(static_cast<size_t>(4 * w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (const auto& [dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) {
                    // The weights 1 + 7 + 3 + 3 = 14 cover the diagonal neighbour, the cell itself
                    // and the two edge neighbours toward the child's corner, so Sum / 14 is their
                    // weighted mean rounded down.
                    const int Sum = At(x + dx, y + dy) + 7 * At(x, y) + 3 * At(x, y + dy) + 3 * At(x + dx, y);
                    const int Value = Sum / 14 + static_cast<int>(RandomInt(Range)) + Bias;
                    // dy > 0 picks the lower child row and dx > 0 the right child column, and &
                    // 0xFF wraps the value modulo 256.
                    Next[(2 * y + (dy > 0)) * (2 * w) + 2 * x + (dx > 0)] = static_cast<uint8_t>(Value & 0xFF);
                }
        Grid = std::move(Next);
        w *= 2;
        h *= 2;
    }
    return Grid;
}

struct TChildCase {
    const char* Name;
    int32_t Sum;
    int32_t Bias;
    uint8_t Expected;
};

// MeanPlusBias: 128 - 60 = 68. MeanRoundsDown: 1413 / 14 = 100 in integer division. WrapsAbove255:
// 250 + 10 = 260, less 256 is 4. WrapsBelowZero: 3 - 10 = -7, plus 256 is 249.
constexpr TChildCase ChildCases[] = {
    {"MeanPlusBias", 128 * 14, -60, 68},
    {"MeanRoundsDown", 100 * 14 + 13, 0, 100},
    {"WrapsAbove255", 250 * 14, 10, 4},
    {"WrapsBelowZero", 3 * 14, -10, 249},
};

TEST(HeightMapTest, ChildValueWrapsModulo256AndDrawsOnceWithEmptyRange)
{
    for (const TChildCase& Case : ChildCases) {
        SCOPED_TRACE(Case.Name);
        RandomSeed = 0;
        EXPECT_EQ(ChildValue(Case.Sum, 0, Case.Bias), Case.Expected);
        // A range of 0 adds nothing but still draws once, moving seed 0 to 1.
        EXPECT_EQ(RandomSeed, 1u);
    }
}

TEST(HeightMapTest, ChildValueAddsNoiseDraw)
{
    RandomSeed = 1;  // next draw of 1000 is 31
    // 140 / 14 = 10, plus the draw 31, plus bias 0.
    EXPECT_EQ(ChildValue(10 * 14, 1000, 0), 41);
}

TEST(HeightMapTest, FirstLevelFromSeedZeroIsMeanMinus60)
{
    // Seed 0 draws 0 and 4 for the level: no noise, bias 4 - 64 - 0.
    RandomSeed = 0;
    const THeightMap Map = GenerateHeightMap(2, 1, 1);
    ASSERT_EQ(Map.Width, 4);
    ASSERT_EQ(Map.Height, 2);
    // Every parent is 128, so each child is 128 + 0 - 60 = 68, the MeanPlusBias case.
    EXPECT_EQ(TileCells(Map), std::vector<uint8_t>(8, 68));
    // Two level draws, then one for each of the 4 children of the 2 parents.
    EXPECT_EQ(RandomSeed, SeedAdvancedBy(0, 2 + 4 * 2));
}

TEST(HeightMapTest, MainWindowTileFromSeedZero)
{
    RandomSeed = 0;
    const std::vector<uint8_t> Reference = TorusReference(2, 1, 8);
    RandomSeed = 0;
    const THeightMap Map = GenerateHeightMap(2, 1, 8);
    ASSERT_EQ(Map.Width, 512);
    ASSERT_EQ(Map.Height, 256);
    ASSERT_EQ(Map.Cells.size(), 514u * 258u);
    const std::vector<uint8_t> Tile = TileCells(Map);
    // Only the first row and the total are compared here; the MainWindowSeedZero torus case
    // compares every cell.
    const std::vector<uint8_t> FirstRow(Tile.begin(), Tile.begin() + 8);
    EXPECT_EQ(FirstRow, std::vector<uint8_t>(Reference.begin(), Reference.begin() + 8));
    EXPECT_EQ(std::accumulate(Tile.begin(), Tile.end(), uint64_t{0}),
              std::accumulate(Reference.begin(), Reference.end(), uint64_t{0}));
}

struct TDrawCountCase {
    const char* Name;
    int32_t Cols;
    int32_t Rows;
    int32_t Steps;
    uint32_t Draws;  // sum over the levels of 2 + 4 * w * h
};

// ThreeByTwoTwoLevels: 2 + 4 × 6 = 26, then the 6 × 4 grid gives 2 + 96 = 98. MainWindow: 16 level
// draws plus 8 × (1 + 4 + … + 4^7) = 8 × 21845, which together make 174776.
constexpr TDrawCountCase DrawCountCases[] = {
    {"OneCellOneLevel", 1, 1, 1, 6},
    {"ThreeByTwoTwoLevels", 3, 2, 2, 26 + 98},
    {"MainWindow", 2, 1, 8, 174776},
};

TEST(HeightMapTest, DrawsTwoPerLevelAndOnePerChild)
{
    for (const TDrawCountCase& Case : DrawCountCases) {
        SCOPED_TRACE(Case.Name);
        // The expected seed comes from 77 and the count alone, before the generator runs.
        const uint32_t Expected = SeedAdvancedBy(77, Case.Draws);
        RandomSeed = 77;
        GenerateHeightMap(Case.Cols, Case.Rows, Case.Steps);
        EXPECT_EQ(RandomSeed, Expected);
    }
}

TEST(HeightMapTest, SameSeedGivesSameMap)
{
    RandomSeed = 0xC0FFEE;
    const std::vector<uint8_t> First = TileCells(GenerateHeightMap(2, 1, 8));
    RandomSeed = 0xC0FFEE;
    EXPECT_EQ(TileCells(GenerateHeightMap(2, 1, 8)), First);
}

struct TTorusCase {
    std::string Name;
    int32_t Cols;
    int32_t Rows;
    int32_t Steps;
    uint32_t Seed;
};

void PrintTo(const TTorusCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HeightMapTorusTest : public testing::TestWithParam<TTorusCase> {};

TEST_P(HeightMapTorusTest, EdgeCellsTakeNeighboursFromOppositeEdge)
{
    const TTorusCase& Case = GetParam();
    RandomSeed = Case.Seed;
    const std::vector<uint8_t> Expected = TorusReference(Case.Cols, Case.Rows, Case.Steps);
    const uint32_t SeedAfterReference = RandomSeed;
    RandomSeed = Case.Seed;
    const THeightMap Map = GenerateHeightMap(Case.Cols, Case.Rows, Case.Steps);
    EXPECT_EQ(TileCells(Map), Expected);
    // Equal seeds afterwards show that both consumed the same number of draws.
    EXPECT_EQ(RandomSeed, SeedAfterReference);
}

// The shapes include a single cell, where every neighbour wraps to the cell itself, and single
// rows and columns, where one axis wraps at every cell on the first level.
INSTANTIATE_TEST_SUITE_P(Grids, HeightMapTorusTest,
                         testing::Values(TTorusCase{"SingleCellFourLevels", 1, 1, 4, 5},
                                         TTorusCase{"TwoByOneFiveLevels", 2, 1, 5, 123456},
                                         TTorusCase{"ThreeByTwoFourLevels", 3, 2, 4, 0xDEADBEEF},
                                         TTorusCase{"OneByThreeThreeLevels", 1, 3, 3, 42},
                                         TTorusCase{"TenByOneThreeLevels", 10, 1, 3, 9},
                                         TTorusCase{"MainWindowSeedZero", 2, 1, 8, 0}),
                         [](const testing::TestParamInfo<TTorusCase>& Info) { return Info.param.Name; });

}  // namespace
