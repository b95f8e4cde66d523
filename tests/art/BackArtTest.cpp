// The art object: its life cycle, colours, pixel layout, tiling and a missing pixel buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "BackArt.h"
#include "FailingArrays.h"
#include "Random.h"
#include "RandomDraws.h"

namespace {

// One generation for two columns, one row and eight steps: summing 2 + 4 × w × h over grids
// doubling from 2 × 1 up to 256 × 128 gives 16 + 8 × 21845 = 174776.
constexpr uint32_t MainWindowDraws = 174776;  // one generation of the 512 x 256 tile
constexpr uint32_t White = 0x00FFFFFF;
constexpr uint32_t ClassicFace = 0x00D8E9EC;  // red 236, green 233, blue 216

// Tests set the public fields between calls, and the art reads them back through these overrides
// when it prepares or paints.
class TFakeControl : public TArtControl {
public:
    int ClientWidth() const override { return Width; }
    int ClientHeight() const override { return Height; }
    int ScrollX() const override { return HorzScroll; }
    int ScrollY() const override { return VertScroll; }
    uint32_t FaceColor() const override { return Face; }
    uint32_t HighlightColor() const override { return High; }

    // 646 is wider than one 512 wide tile, so with the main window settings the default client
    // needs a second tile to its right.
    int Width = 646;
    int Height = 240;
    int HorzScroll = 0;
    int VertScroll = 0;
    uint32_t Face = ClassicFace;
    uint32_t High = White;
};

struct TDrawCall {
    int X;
    int Y;
    int Width;
    int Height;
    // Only the pointer is kept, so tests compare it with Art.Pixels() rather than comparing bytes.
    const uint8_t* Pixels;
};

// Records each DrawTile call in order and reports failure only for the call whose index equals
// FailingCall, so a test can make any one tile fail.
class TRecordingSurface : public TArtSurface {
public:
    bool DrawTile(int X, int Y, int Width, int Height, const uint8_t* BottomUpBgr24) override
    {
        Calls.push_back({X, Y, Width, Height, BottomUpBgr24});
        return static_cast<int>(Calls.size()) - 1 != FailingCall;
    }

    std::vector<TDrawCall> Calls;
    int FailingCall = -1;  // index of the call that reports failure; -1 for none
};

uint8_t Cell(const TBackArt& Art, int x, int y)
{
    // The map keeps a one-cell border on every side, so a row is TileWidth + 2 long; for the 512
    // wide tile, cell (0, 0) sits at 1 × 514 + 1 = 515.
    return Art.Map()[static_cast<size_t>(y + 1) * (Art.TileWidth() + 2) + (x + 1)];
}

// Blue, green, red of pixel (x, y), y counted in map rows.
std::vector<uint8_t> Pixel(const TBackArt& Art, int x, int y)
{
    // Pixels have no border and three bytes each, so in the 512 wide tile pixel (x, y) starts at
    // (y × 512 + x) × 3.
    const uint8_t* P = Art.Pixels() + (static_cast<size_t>(y) * Art.TileWidth() + x) * 3;
    return {P[0], P[1], P[2]};
}

// The art as the main window sets it up: two columns, seed 0.
class BackArtTest : public testing::Test {
protected:
    // Two columns at the default eight steps give the 512 × 256 tile, and the seed is set just
    // before Prepare so the map is always the same.
    void PrepareMainWindowArt()
    {
        Art.SetCols(2);
        RandomSeed = 0;
        Art.Prepare();
    }

    TFakeControl Control;
    TBackArt Art{Control};
};

TEST_F(BackArtTest, ConstructionGeneratesNothing)
{
    // The seed changes only if the constructor draws numbers.
    RandomSeed = 1234;
    TBackArt Fresh(Control);
    EXPECT_EQ(&Fresh.Control(), &Control);
    EXPECT_EQ(Fresh.Steps(), 8);
    EXPECT_EQ(Fresh.Cols(), 1);
    EXPECT_EQ(Fresh.Rows(), 1);
    EXPECT_TRUE(Fresh.Map().empty());
    EXPECT_EQ(Fresh.Pixels(), nullptr);
    EXPECT_EQ(Fresh.TileWidth(), 0);
    EXPECT_EQ(Fresh.TileHeight(), 0);
    EXPECT_EQ(Fresh.FaceColor(), 0u);
    EXPECT_EQ(Fresh.HighlightColor(), 0u);
    EXPECT_FALSE(Fresh.Dirty());
    EXPECT_EQ(RandomSeed, 1234u);
}

struct TColsCase {
    const char* Name;
    int32_t Value;
    int32_t ExpectedCols;
    bool ExpectedDirty;
};

// 0, 11 and -3 lie outside 1 to 10 and are ignored; 1 equals the starting column count, so the art
// stays clean.
constexpr TColsCase ColsCases[] = {
    {"Zero", 0, 1, false},    {"Eleven", 11, 1, false}, {"Negative", -3, 1, false},
    {"Current", 1, 1, false}, {"Two", 2, 2, true},      {"Ten", 10, 10, true},
};

TEST_F(BackArtTest, SetColsTakesOnlyNewValuesFromOneToTen)
{
    for (const TColsCase& Case : ColsCases) {
        SCOPED_TRACE(Case.Name);
        // A fresh art for each case, so every case starts at one column and clean.
        TBackArt Fresh(Control);
        Fresh.SetCols(Case.Value);
        EXPECT_EQ(Fresh.Cols(), Case.ExpectedCols);
        EXPECT_EQ(Fresh.Dirty(), Case.ExpectedDirty);
    }
}

TEST_F(BackArtTest, MainWindowSettingsGiveKnownTile)
{
    PrepareMainWindowArt();
    // 2 × 2^8 by 1 × 2^8; with the border the map is 514 × 258.
    ASSERT_EQ(Art.TileWidth(), 512);
    ASSERT_EQ(Art.TileHeight(), 256);
    ASSERT_EQ(Art.Map().size(), 514u * 258u);
    const uint8_t FirstCells[] = {37, 9, 5, 0, 210, 213, 246, 207};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Cell(Art, x, 0), FirstCells[x]) << "x = " << x;
    // One Prepare consumes exactly one generation's draws, and Prepare leaves the art clean.
    EXPECT_EQ(RandomSeed, SeedAdvancedBy(0, MainWindowDraws));
    EXPECT_NE(Art.Pixels(), nullptr);
    EXPECT_EQ(Art.FaceColor(), ClassicFace);
    EXPECT_EQ(Art.HighlightColor(), White);
    EXPECT_FALSE(Art.Dirty());
}

TEST_F(BackArtTest, TenColumnsMakeWideTile)
{
    Art.SetCols(10);
    Art.Prepare();
    // 10 × 256 wide; the height stays 256 because there is still one row.
    EXPECT_EQ(Art.TileWidth(), 2560);
    EXPECT_EQ(Art.TileHeight(), 256);
    EXPECT_EQ(Art.Map().size(), 2562u * 258u);
}

TEST_F(BackArtTest, PrepareWithNothingChangedDrawsNothing)
{
    PrepareMainWindowArt();
    const std::vector<uint8_t> Map = Art.Map();
    // A second Prepare with nothing changed consumes no draws and keeps the map.
    const uint32_t Seed = RandomSeed;
    Art.Prepare();
    EXPECT_EQ(RandomSeed, Seed);
    EXPECT_EQ(Art.Map(), Map);
}

TEST_F(BackArtTest, MarkDirtyGeneratesFromCurrentSeed)
{
    PrepareMainWindowArt();
    const std::vector<uint8_t> FirstMap = Art.Map();
    const uint8_t* Buffer = Art.Pixels();

    // MarkDirty keeps settings and colours but makes the next Prepare generate again.
    Art.MarkDirty();
    EXPECT_TRUE(Art.Dirty());
    Art.Prepare();
    // The second generation starts from the seed the first one left, so the map differs and the
    // seed has moved by two generations.
    EXPECT_NE(Art.Map(), FirstMap);
    EXPECT_EQ(RandomSeed, SeedAdvancedBy(0, 2 * MainWindowDraws));
    EXPECT_EQ(Art.Pixels(), Buffer) << "a buffer of the right size is kept";

    // Resetting the seed reproduces the first map, so the map depends only on the seed and the
    // settings.
    RandomSeed = 0;
    Art.MarkDirty();
    Art.Prepare();
    EXPECT_EQ(Art.Map(), FirstMap);
}

TEST_F(BackArtTest, ColourChangeRecoloursSameMapWithoutDrawing)
{
    PrepareMainWindowArt();
    const std::vector<uint8_t> Map = Art.Map();
    const uint32_t Seed = RandomSeed;
    // With only the colours changed, Prepare recolours the existing map without drawing.
    Control.Face = 0x00000000;
    Control.High = 0x000000FF;  // red only
    Art.Prepare();
    EXPECT_EQ(Art.Map(), Map);
    EXPECT_EQ(RandomSeed, Seed);
    EXPECT_EQ(Art.FaceColor(), 0u);
    EXPECT_EQ(Art.HighlightColor(), 0xFFu);
    // Black to pure red makes pixel (0, 0) red 37, the first cell of the known tile, with zero
    // blue and green.
    EXPECT_EQ(Pixel(Art, 0, 0), (std::vector<uint8_t>{0, 0, 37}));
}

// With black to pure red the red byte is the map value itself, so every byte shows where it came from.
TEST_F(BackArtTest, PixelRowsFollowMapRowsInBlueGreenRedOrder)
{
    // The colours are set before preparing, so the first colouring already uses them.
    Control.Face = 0x00000000;
    Control.High = 0x000000FF;
    PrepareMainWindowArt();
    for (int y = 0; y < Art.TileHeight(); ++y)
        for (int x = 0; x < Art.TileWidth(); ++x)
            ASSERT_EQ(Pixel(Art, x, y), (std::vector<uint8_t>{0, 0, Cell(Art, x, y)})) << x << ", " << y;
}

struct TColourCase {
    const char* Name;
    uint8_t Value;
    std::vector<uint8_t> BlueGreenRed;
};

// Cell 128 between the classic face (blue 216, green 233, red 236) and white: blue 216 + 39 × 128
// / 255 ≈ 235.6 gives 236, green 233 + 22 × 128 / 255 ≈ 244.0 gives 244, red 236 + 19 × 128 / 255
// ≈ 245.5 gives 246.
const TColourCase ColourCases[] = {
    {"ZeroIsFace", 0, {216, 233, 236}},
    {"MiddleRoundsToNearest", 128, {236, 244, 246}},
    {"FullIsHighlight", 255, {255, 255, 255}},
};

TEST_F(BackArtTest, CellsSpacedLinearlyFromFaceToHighlight)
{
    PrepareMainWindowArt();
    for (const TColourCase& Case : ColourCases) {
        SCOPED_TRACE(Case.Name);
        // Found keeps a case from passing when the tile holds no cell of that value.
        int Found = 0;
        for (int y = 0; y < Art.TileHeight(); ++y)
            for (int x = 0; x < Art.TileWidth(); ++x)
                if (Cell(Art, x, y) == Case.Value) {
                    ASSERT_EQ(Pixel(Art, x, y), Case.BlueGreenRed) << x << ", " << y;
                    ++Found;
                }
        EXPECT_GT(Found, 0) << "the tile has no such cell to check";
    }
}

struct TTile {
    int X;
    int Y;
};

struct TPaintCase {
    std::string Name;
    int Width;
    int Height;
    int HorzScroll;
    int VertScroll;
    std::vector<TTile> Tiles;
};

// Lets gtest print a case by its name.
void PrintTo(const TPaintCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BackArtPaintTest : public BackArtTest, public testing::WithParamInterface<TPaintCase> {};

TEST_P(BackArtPaintTest, TilesRowsTopDownAndTilesLeftToRight)
{
    const TPaintCase& Case = GetParam();
    PrepareMainWindowArt();
    // Paint reads the client size and scroll when it paints, so they are changed after preparing.
    Control.Width = Case.Width;
    Control.Height = Case.Height;
    Control.HorzScroll = Case.HorzScroll;
    Control.VertScroll = Case.VertScroll;
    TRecordingSurface Surface;
    Art.Paint(Surface);
    ASSERT_EQ(Surface.Calls.size(), Case.Tiles.size());
    for (size_t i = 0; i < Case.Tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Surface.Calls[i].X, Case.Tiles[i].X);
        EXPECT_EQ(Surface.Calls[i].Y, Case.Tiles[i].Y);
        // Every call gets the whole 512 × 256 tile and the same buffer, and clipping to the client
        // is left to the surface.
        EXPECT_EQ(Surface.Calls[i].Width, 512);
        EXPECT_EQ(Surface.Calls[i].Height, 256);
        EXPECT_EQ(Surface.Calls[i].Pixels, Art.Pixels());
    }
}

// Tiles start at minus the scroll taken modulo the tile size and repeat until they pass the client
// edge. Scrolled: x runs -100, 412, and 924 ≥ 646 stops it. ScrolledPastOneTile: 600 mod 512 = 88
// gives -88, 256 mod 256 = 0 gives 0, and 256 ≥ 240 leaves one row.
INSTANTIATE_TEST_SUITE_P(
    Clients, BackArtPaintTest,
    testing::Values(TPaintCase{"DesignedClientSecondTileCutByCaller", 646, 240, 0, 0, {{0, 0}, {512, 0}}},
                    TPaintCase{"ExactlyTwoTiles", 1024, 256, 0, 0, {{0, 0}, {512, 0}}},
                    TPaintCase{"TwoRows", 600, 300, 0, 0, {{0, 0}, {512, 0}, {0, 256}, {512, 256}}},
                    TPaintCase{"Scrolled", 646, 240, 100, 30, {{-100, -30}, {412, -30}, {-100, 226}, {412, 226}}},
                    TPaintCase{"ScrolledPastOneTile", 646, 240, 600, 256, {{-88, 0}, {424, 0}}},
                    TPaintCase{"EmptyClient", 0, 0, 0, 0, {}}),
    [](const testing::TestParamInfo<TPaintCase>& Info) { return Info.param.Name; });

TEST_F(BackArtTest, PaintStopsAtFirstFailedDraw)
{
    Control.Width = 600;
    Control.Height = 300;  // four tiles
    // Each pass fails one call further in, and the surface must see the calls up to and including
    // the failing one and none after it.
    for (int FailingCall = 0; FailingCall < 4; ++FailingCall) {
        TRecordingSurface Surface;
        Surface.FailingCall = FailingCall;
        Art.Paint(Surface);
        EXPECT_EQ(static_cast<int>(Surface.Calls.size()), FailingCall + 1);
    }
}

TEST_F(BackArtTest, PaintPreparesFirst)
{
    // The art is dirty from SetCols and was never prepared, so Paint must generate it before
    // drawing.
    Art.SetCols(2);
    RandomSeed = 0;
    TRecordingSurface Surface;
    Art.Paint(Surface);
    EXPECT_EQ(RandomSeed, SeedAdvancedBy(0, MainWindowDraws));
    ASSERT_EQ(Surface.Calls.size(), 2u);
    EXPECT_NE(Surface.Calls[0].Pixels, nullptr);
}

TEST_F(BackArtTest, WithoutPixelBufferNothingIsPaintedAndEachPrepareGeneratesAgain)
{
    Art.SetCols(2);
    RandomSeed = 0;
    TRecordingSurface Surface;
    {
        // While Failing lives, the non-throwing array allocation returns nullptr, so the art gets
        // no pixel buffer.
        TFailingArrays Failing;
        Art.Prepare();
        EXPECT_EQ(Art.Pixels(), nullptr);
        // The map is generated anyway, which consumes one generation of draws.
        EXPECT_EQ(RandomSeed, SeedAdvancedBy(0, MainWindowDraws));
        Art.Paint(Surface);
        // Without a buffer the art stays unprepared, so Paint generates again and then draws
        // nothing.
        EXPECT_EQ(RandomSeed, SeedAdvancedBy(0, 2 * MainWindowDraws));
    }
    EXPECT_TRUE(Surface.Calls.empty());
    // Colours are taken only once pixels exist, so the face stays at its constructed 0.
    EXPECT_EQ(Art.FaceColor(), 0u) << "nothing was coloured";

    // With allocation working again, this third generation succeeds and the colours are taken.
    Art.Prepare();
    ASSERT_NE(Art.Pixels(), nullptr);
    EXPECT_EQ(RandomSeed, SeedAdvancedBy(0, 3 * MainWindowDraws));
    EXPECT_EQ(Art.FaceColor(), ClassicFace);

    // A separate control and art, started from the seed left after two generations, must give the
    // same map, which shows the third generation continued from there.
    TFakeControl Other;
    TBackArt Expected(Other);
    Expected.SetCols(2);
    RandomSeed = SeedAdvancedBy(0, 2 * MainWindowDraws);
    Expected.Prepare();
    EXPECT_EQ(Art.Map(), Expected.Map());
}

}  // namespace
