// The phase-offset picture: wave points, the drawn wave, dragging the offset and the offset labels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include <QAccessible>

#include "MainFormFixture.h"
#include "WavePoints.h"
#include "WindowPixels.h"

namespace {

// Used to build the expected offsets of the wave cases and drag cases in radians.
constexpr double Pi = std::numbers::pi;
// The drag offsets are compared with EXPECT_NEAR because values like Pi * 90 / 91 come out of
// floating-point arithmetic and need not match exactly.
constexpr double OffsetTolerance = 1e-12;  // radians

// ---- wave points ----

struct TCentreCase {
    // Used both as the printed parameter and as the test-name suffix, so it must be a valid,
    // unique gtest name.
    const char* Name;
    int Height;
    int Centre;
};

// Without this overload, gtest would print the struct's raw bytes in failure messages; printing
// the name is enough to identify the case.
void PrintTo(const TCentreCase& Case, std::ostream* Out) { *Out << Case.Name; }

class WaveCentreTest : public testing::TestWithParam<TCentreCase> {};

TEST_P(WaveCentreTest, MiddleRowOrOneAboveForEvenHeights)
{
    // 49 rows give the true middle row 24; 48 rows have two middle rows, 23 and 24, and the upper
    // one is expected; heights 1 and 2 both centre on row 0.
    EXPECT_EQ(WaveCentre(GetParam().Height), GetParam().Centre);
}

INSTANTIATE_TEST_SUITE_P(Heights, WaveCentreTest,
                         testing::Values(TCentreCase{"Designed", 49, 24}, TCentreCase{"Even", 48, 23},
                                         TCentreCase{"One", 1, 0}, TCentreCase{"Two", 2, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A column of the wave and the row expected there.
struct TProbe {
    int X;
    int Y;
};

struct TWaveCase {
    const char* Name;
    int Width;
    int Height;
    double Offset;  // radians
    // Only spot checks; the rest of the wave is covered by the minimum and maximum checks below.
    std::vector<TProbe> Probes;
};

void PrintTo(const TWaveCase& Case, std::ostream* Out) { *Out << Case.Name; }

class WavePointsTest : public testing::TestWithParam<TWaveCase> {};

TEST_P(WavePointsTest, OnePeriodAcrossTheBox)
{
    const TWaveCase& Case = GetParam();
    const std::vector<int> Points = WavePoints(Case.Width, Case.Height, Case.Offset);
    // One point per box column, so the probes can index by x.
    ASSERT_EQ(Points.size(), static_cast<size_t>(Case.Width));
    for (const TProbe& Probe : Case.Probes)
        EXPECT_EQ(Points[static_cast<size_t>(Probe.X)], Probe.Y) << "x = " << Probe.X;
    const int Centre = WaveCentre(Case.Height);
    // The wave reaches row 0 and row 2 * Centre. For 49 rows that is 0..48, the whole box; for 48
    // rows it is 0..46, leaving the bottom row unused.
    EXPECT_EQ(*std::min_element(Points.begin(), Points.end()), 0);
    EXPECT_EQ(*std::max_element(Points.begin(), Points.end()), 2 * Centre);
}

// At 91 columns the centre column is 45; the peaks fall a quarter period either side of it.
INSTANTIATE_TEST_SUITE_P(
    Boxes, WavePointsTest,
    testing::Values(
        TWaveCase{"DesignedAtZero", 91, 49, 0, {{0, 24}, {22, 48}, {23, 48}, {45, 24}, {67, 0}, {68, 0}, {90, 24}}},
        TWaveCase{"EvenHeight", 91, 48, 0, {{0, 23}, {22, 46}, {45, 23}, {67, 0}, {90, 23}}},
        TWaveCase{"HalfPeriodLater", 91, 49, Pi, {{0, 24}, {22, 0}, {45, 24}, {67, 48}}},
        TWaveCase{"QuarterPeriodLater", 91, 49, Pi / 2, {{0, 48}, {45, 0}, {90, 48}}},
        TWaveCase{"WholePeriodBack", 91, 49, -2 * Pi, {{0, 24}, {22, 48}, {45, 24}, {67, 0}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Widths 0 and 1 yield no points; width 2 yields two points, both on the centre row 24.
TEST(WavePointsNarrowTest, NoPointsWhereNoHalfPeriodFits)
{
    EXPECT_TRUE(WavePoints(0, 49, 0).empty());
    EXPECT_TRUE(WavePoints(1, 49, 0).empty());
    EXPECT_EQ(WavePoints(2, 49, 0), (std::vector<int>{24, 24}));
}

// ---- value columns: noise and two tones ----

struct TColumnCase {
    const char* Name;
    int Width;
    int Height;
    std::vector<double> Values;  // in units of the level's peak
    double Scale;
    // Each entry holds the first and last row a column spans, top first.
    std::vector<TColumnRows> Expected;
};

void PrintTo(const TColumnCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ValueColumnsTest : public testing::TestWithParam<TColumnCase> {};

TEST_P(ValueColumnsTest, EachColumnSpansItsValuesAndThePreviousColumnsLast)
{
    // Tracing the first case: column 0 holds 0, row 2, giving {2,2}. Column 1 holds 1, row 0,
    // joined to the previous last row 2, giving {0,2}. Column 2 holds -1, row 4, joined to row 0,
    // giving {0,4}. Column 3 holds 0.5, row 1, joined to row 4, giving {1,4}.
    EXPECT_EQ(ValueColumns(GetParam().Width, GetParam().Height, GetParam().Values, GetParam().Scale),
              GetParam().Expected);
}

// A box 5 rows high: the centre is row 2, a peak of 1 reaches row 0, -1 row 4.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ValueColumnsTest,
    testing::Values(
        TColumnCase{"OneValueAColumnJoinsItsNeighbour", 4, 5, {0, 1, -1, 0.5}, 1, {{2, 2}, {0, 2}, {0, 4}, {1, 4}}},
        TColumnCase{"ManyValuesAColumnSpanTheirRange", 2, 5, {0, 1, 0, -1}, 1, {{0, 2}, {0, 4}}},
        TColumnCase{"ValuesBeyondTheBoxAreHeldAtItsEdges", 2, 5, {3, -3}, 1, {{0, 0}, {0, 4}}},
        TColumnCase{"ScaleStretchesTheValues", 2, 5, {0.5, -0.25}, 2, {{0, 0}, {0, 3}}},
        TColumnCase{"EvenHeightCentresOneRowHigher", 1, 4, {0}, 1, {{1, 1}}}, TColumnCase{"NoValues", 3, 5, {}, 1, {}},
        TColumnCase{"NoColumns", 0, 5, {1}, 1, {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- the window ----

using TPixelSet = std::set<std::pair<int, int>>;

// The pixels the canvas sets for the wave: lines between the points, each without its end point.
TPixelSet ExpectedInk(int Width, int Height, double Offset)
{
    // With fewer than two points the loop does not run and the set stays empty.
    const std::vector<int> Points = WavePoints(Width, Height, Offset);
    TPixelSet Ink;
    // Each segment runs from column X - 1 to X. Because each line leaves out its end point, a
    // point is inked only as the start of the next segment, so the last column's point is never
    // inked.
    for (size_t X = 1; X < Points.size(); ++X)
        for (const QPoint& P : LinePixels(static_cast<int>(X) - 1, Points[X - 1], static_cast<int>(X), Points[X]))
            Ink.emplace(P.x(), P.y());
    return Ink;
}

class PictureTest : public MainFormFixture {
protected:
    // Waiting for exposure before returning ensures that screen grabs show painted content.
    void OpenShown()
    {
        UseDevices({StereoDevice()});
        Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    // Power toggles the output; the assertion stops the test here if it did not start.
    void OpenRunning()
    {
        OpenShown();
        Power();
        ASSERT_TRUE(Engine().Active());
    }

    TPaintBox* Box() const { return Find<TPaintBox>("SineImage"); }

    // Pixels of the window-text colour on the screen inside the box, in box coordinates.
    TPixelSet InkInBox() const
    {
        // The box geometry gives its area in form coordinates, and the found pixels are indexed
        // from that area's corner.
        const QRect Area = Box()->geometry();
        const QImage Shot = WindowPixels(*Form, Area);
        // Only pixels exactly equal to the window-text colour count; a blended shade is not
        // counted as ink.
        const QRgb Ink = Box()->palette().color(QPalette::WindowText).rgb();
        TPixelSet Found;
        for (int Y = 0; Y < Shot.height(); ++Y)
            for (int X = 0; X < Shot.width(); ++X)
                if (Shot.pixel(X, Y) == Ink)
                    Found.emplace(X, Y);
        return Found;
    }

    // Follows the box's current size and the engine's current offset, so it stays valid after a
    // resize or a drag.
    TPixelSet ExpectedInkNow() const { return ExpectedInk(Box()->width(), Box()->height(), Engine().PhaseOffset()); }

    // Presses and releases happen at y 20, inside the 49-row box; only x matters for the offset.
    void Press(int X, Qt::MouseButton Button = Qt::LeftButton) const
    {
        QTest::mousePress(Box(), Button, {}, QPoint(X, 20));
    }
    // Y defaults to the press row, so ordinary moves are horizontal; tests pass another Y to move
    // only vertically.
    void MoveTo(int X, int Y = 20) const { QTest::mouseMove(Box(), QPoint(X, Y)); }
    void Release(int X, Qt::MouseButton Button = Qt::LeftButton) const
    {
        QTest::mouseRelease(Box(), Button, {}, QPoint(X, 20));
    }

    QString OffsetText() const { return Label("LabelPhaseOffset")->Caption(); }
    // OffsetShown and OffsetHidden both require the two labels to agree, so a state with only one
    // label visible fails both.
    bool OffsetShown() const
    {
        return Label("LabelPhaseOffset")->isVisible() && Label("LabelDescPhaseOffset")->isVisible();
    }
    bool OffsetHidden() const
    {
        return !Label("LabelPhaseOffset")->isVisible() && !Label("LabelDescPhaseOffset")->isVisible();
    }

    // Paint events of the box since the call.
    std::shared_ptr<int> CountPaints() const
    {
        // A shared_ptr lets the lambda and the test share the counter after this function returns.
        auto Count = std::make_shared<int>(0);
        // Form is the context object, so the connection ends when the form is destroyed; counting
        // starts only at this connect.
        QObject::connect(Box(), &TPaintBox::Paint, Form.get(), [Count] { ++*Count; });
        return Count;
    }
};

TEST_F(PictureTest, WaveShowsOnlyWhileOutputRuns)
{
    OpenShown();
    // While the output is stopped, nothing is drawn in the box.
    EXPECT_TRUE(InkInBox().empty());
    Power();
    const TPixelSet Ink = InkInBox();
    EXPECT_EQ(Ink, ExpectedInk(91, 49, 0));
    EXPECT_TRUE(Ink.count({0, 24}) && Ink.count({22, 48}) && Ink.count({45, 24}) && Ink.count({67, 0}));
    // The second Power toggles the output off again, and the wave must disappear.
    Power();
    EXPECT_FALSE(Engine().Active());
    EXPECT_TRUE(InkInBox().empty());
}

TEST_F(PictureTest, EvenBoxHeightPutsTheCentreOneRowHigher)
{
    OpenRunning();
    // repaint paints at once, so the following grab sees the 48-row wave.
    Box()->resize(91, 48);
    Box()->repaint();
    const TPixelSet Ink = InkInBox();
    EXPECT_EQ(Ink, ExpectedInk(91, 48, 0));
    EXPECT_TRUE(Ink.count({0, 23}) && Ink.count({45, 23}) && Ink.count({22, 46}));
}

struct TDragCase {
    const char* Name;
    Qt::MouseButton Button;
    int PressX;
    // Every case has at least one move, because the release uses the last one.
    std::vector<int> Moves;  // x of each move, box coordinates
    double Offset;           // radians after the moves
    const char* Text;
};

void PrintTo(const TDragCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PictureDragTest : public PictureTest, public testing::WithParamInterface<TDragCase> {};

TEST_P(PictureDragTest, OffsetFollowsThePointerAndIsShownInDegrees)
{
    const TDragCase& Case = GetParam();
    OpenRunning();
    Press(Case.PressX, Case.Button);
    EXPECT_TRUE(OffsetShown());
    // A press alone does not move the wave, so the label starts at zero.
    EXPECT_EQ(OffsetText(), "0°");
    for (const int X : Case.Moves)
        MoveTo(X);
    // Moving right lowers the offset by 2π per 91 pixels. In HalfWidthLeftRounds the pointer moves
    // from 90 to 45, a move of -45, giving 45 / 91 * 2π = π * 90 / 91, which is 178.02° and is
    // shown as "178°". In RightButtonInside the pointer moves from 10 to 40, giving -30 / 91 * 360
    // = -118.68°, shown as "-119°".
    EXPECT_NEAR(Engine().PhaseOffset(), Case.Offset, OffsetTolerance);
    EXPECT_EQ(OffsetText(), Case.Text);
    EXPECT_TRUE(OffsetShown());
    EXPECT_EQ(InkInBox(), ExpectedInkNow());  // repainted at once, the old wave gone
    // Assistive technology reads the value shown, inside the range it is told, however far the drag went.
    const QAccessibleValueInterface* Value = QAccessible::queryAccessibleInterface(Box())->valueInterface();
    // chopped(1) drops the trailing degree sign, so the accessible value must equal the shown
    // number of degrees.
    EXPECT_EQ(Value->currentValue().toDouble(), QString(Case.Text).chopped(1).toDouble());
    EXPECT_LE(Value->minimumValue().toDouble(), Value->currentValue().toDouble());
    EXPECT_GE(Value->maximumValue().toDouble(), Value->currentValue().toDouble());
    Release(Case.Moves.back(), Case.Button);
    // Releasing the button hides both labels.
    EXPECT_TRUE(OffsetHidden());
}

// A whole box width (91 pixels) is one period; moves past the box edges still reach it after a left press.
INSTANTIATE_TEST_SUITE_P(
    Drags, PictureDragTest,
    testing::Values(TDragCase{"OneWidthRight", Qt::LeftButton, 0, {91}, -2 * Pi, "-360°"},
                    TDragCase{"TwoWidthsRight", Qt::LeftButton, 0, {60, 91, 182}, -4 * Pi, "-720°"},
                    TDragCase{"TwoWidthsAndBack", Qt::LeftButton, 0, {91, 182, 0}, 0, "0°"},
                    TDragCase{"PastTheLeftEdge", Qt::LeftButton, 45, {-46}, 2 * Pi, "360°"},
                    TDragCase{"HalfWidthLeftRounds", Qt::LeftButton, 90, {45}, Pi * 90 / 91, "178°"},
                    TDragCase{"RightButtonInside", Qt::RightButton, 10, {40}, -Pi * 60 / 91, "-119°"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PictureTest, VerticalMoveChangesNothingAndDoesNotRepaint)
{
    OpenRunning();
    Press(10);
    MoveTo(40);
    // The offset, the label and the paint count are taken after one horizontal move, so only the
    // vertical moves are measured.
    const double Offset = Engine().PhaseOffset();
    const QString Text = OffsetText();
    const auto Paints = CountPaints();
    MoveTo(40, 5);
    MoveTo(40, 44);
    EXPECT_EQ(*Paints, 0);
    EXPECT_EQ(Engine().PhaseOffset(), Offset);
    EXPECT_EQ(OffsetText(), Text);
    // One pixel of horizontal movement is enough to cause a repaint.
    MoveTo(41);
    EXPECT_GE(*Paints, 1);
}

TEST_F(PictureTest, WhileStoppedAPressShowsZeroAndDraggingChangesNothing)
{
    OpenShown();
    Press(10);
    EXPECT_TRUE(OffsetShown());
    EXPECT_EQ(OffsetText(), "0°");
    const auto Paints = CountPaints();
    MoveTo(80);
    // While stopped, the drag neither stores an offset nor repaints the box.
    EXPECT_EQ(Engine().PhaseOffset(), 0);
    EXPECT_EQ(OffsetText(), "0°");
    EXPECT_EQ(*Paints, 0);
    Release(80);
    EXPECT_TRUE(OffsetHidden());
    EXPECT_TRUE(InkInBox().empty());
}

TEST_F(PictureTest, OutputStoppedDuringADragEndsTheOffsetChanges)
{
    OpenRunning();
    Press(0);
    MoveTo(30);
    const double Offset = Engine().PhaseOffset();
    // The space key toggles the power button while the mouse button is still held on the box, so
    // the drag is not released.
    QTest::keyClick(Button("PowerButton"), Qt::Key_Space);  // the button still held on the box
    ASSERT_FALSE(Engine().Active());
    // This later move must not change the offset kept from before the stop.
    MoveTo(60);
    EXPECT_EQ(Engine().PhaseOffset(), Offset);
}

TEST_F(PictureTest, AfterPowerOffAndOnTheNextPressShowsZero)
{
    OpenRunning();
    Press(0);
    MoveTo(30);
    Release(30);
    // Asserts that the drag left a nonzero offset, so the zero checked below is meaningful.
    ASSERT_NE(Engine().PhaseOffset(), 0);
    Power();
    Power();
    ASSERT_TRUE(Engine().Active());
    Press(30);
    // After power off and on, both the label and the drawn wave are back at offset zero.
    EXPECT_EQ(OffsetText(), "0°");
    EXPECT_EQ(InkInBox(), ExpectedInk(91, 49, 0));
}

// ---- the wave on a scaled screen ----

// Ink pixels of one component, 8-connected, starting from Seed.
TPixelSet Connected(const TPixelSet& Ink, std::pair<int, int> Seed)
{
    // Seed is inserted without being checked, so callers pass a pixel taken from Ink.
    TPixelSet Reached{Seed};
    std::vector<std::pair<int, int>> Open{Seed};
    while (!Open.empty()) {
        const auto [X, Y] = Open.back();
        Open.pop_back();
        // The loop also visits (X, Y) itself, which does nothing because insert reports that it is
        // already reached.
        for (int Dx = -1; Dx <= 1; ++Dx)
            for (int Dy = -1; Dy <= 1; ++Dy)
                if (Ink.count({X + Dx, Y + Dy}) && Reached.insert({X + Dx, Y + Dy}).second)
                    Open.emplace_back(X + Dx, Y + Dy);
    }
    return Reached;
}

class WaveScaleTest : public PictureTest, public testing::WithParamInterface<double> {};

// The picture as a screen of that scale shows it: one line across the screen columns, without a break. Drawn in
// window pixels, it fell apart into dots at 1.25 and 1.5.
TEST_P(WaveScaleTest, TheWaveIsOneUnbrokenLineAcrossEveryScreenColumn)
{
    const double Scale = GetParam();
    OpenRunning();
    QTest::keyClick(Box(), Qt::Key_PageDown);  // any offset will do; one that is not a whole quarter turn
    // The image has the box size times the scale in device pixels; with the pixel ratio set,
    // render draws in box coordinates at that scale.
    QImage Shot(Box()->size() * Scale, QImage::Format_RGB32);
    Shot.setDevicePixelRatio(Scale);
    Shot.fill(Qt::white);
    Box()->render(&Shot);
    TPixelSet Ink;
    std::set<int> Columns;
    for (int Y = 0; Y < Shot.height(); ++Y)
        for (int X = 0; X < Shot.width(); ++X)
            if (qGray(Shot.pixel(X, Y)) < 128) {
                Ink.emplace(X, Y);
                Columns.insert(X);
            }
    ASSERT_FALSE(Ink.empty());
    // Width - 1 allows one column to be left without ink.
    EXPECT_GE(Columns.size(), static_cast<size_t>(Shot.width() - 1));  // the line stops short of its end point
    // If flooding from one ink pixel reaches every ink pixel, the wave is a single unbroken
    // 8-connected line.
    EXPECT_EQ(Connected(Ink, *Ink.begin()).size(), Ink.size());
}

INSTANTIATE_TEST_SUITE_P(Scales, WaveScaleTest, testing::Values(1.0, 1.25, 1.5, 2.0),
                         [](const auto& Info) { return "Scale" + std::to_string(static_cast<int>(Info.param * 100)); });

}  // namespace
