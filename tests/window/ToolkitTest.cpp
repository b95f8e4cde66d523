// Tests of the toolkit layer: event rules of the controls, mouse routing, scaling and window hooks.
#include <functional>
#include <vector>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "Toolkit.h"

namespace {

// ---- scaling ----

struct TScaleCase {
    const char* Name;
    // Expected is Value × Measured / Designed, rounded half away from zero; the exact quotient of
    // a case is noted beside it where it is not whole.
    int Value, Measured, Designed, Expected;
};

class ScaleByTextHeightTest : public testing::TestWithParam<TScaleCase> {};

// HalfUp is 13 × 15 / 26 = 7.5, which becomes 8, and NegativeHalf gives -8 rather than -7, so
// rounding is symmetric about zero instead of always upward.
TEST_P(ScaleByTextHeightTest, RoundsHalfAwayFromZero)
{
    const TScaleCase& Case = GetParam();
    EXPECT_EQ(ScaleByTextHeight(Case.Value, Case.Measured, Case.Designed), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleByTextHeightTest,
                         testing::Values(TScaleCase{"SameHeight", 646, 13, 13, 646},
                                         TScaleCase{"Larger", 646, 16, 13, 795},  // 795.08
                                         TScaleCase{"HalfUp", 13, 15, 26, 8},     // 7.5
                                         TScaleCase{"NegativeHalf", -13, 15, 26, -8},
                                         TScaleCase{"Smaller", 240, 12, 13, 222},    // 221.5
                                         TScaleCase{"FontPixels", 11, 96, 100, 11},  // 10.56
                                         TScaleCase{"FontPixelsHighDpi", 11, 144, 100, 16}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ScaleRectTest, ScalesEdgesSoThatNeighboursStillTouch)
{
    // Each edge is scaled on its own: Left's right edge 7 becomes 7 × 15 / 13 = 8.08, so 8, and
    // Right starts at that same scaled 7, so the two rectangles meet with no gap or overlap.
    const QRect Left = ScaleByTextHeight(QRect(0, 0, 7, 7), 15, 13);
    const QRect Right = ScaleByTextHeight(QRect(7, 0, 7, 7), 15, 13);
    EXPECT_EQ(Left.x() + Left.width(), Right.x());
    EXPECT_EQ(Right.x() + Right.width(), 16);  // 14 × 15 / 13 = 16.15
}

// ---- track bar ----

class TrackBarTest : public testing::Test {
protected:
    // Every track bar test starts from a 0 to 200 scale at position 100 with a page of 6, and the
    // expected positions below are counted from there.
    void SetUp() override
    {
        Track.SetMin(0);
        Track.SetMax(200);
        Track.SetPageSize(6);
        Track.SetPosition(100);
    }

    // Counts the Change signals emitted while Action runs; the spy is made per call, so earlier
    // signals never add to the count.
    int ChangesAfter(const std::function<void()>& Action)
    {
        QSignalSpy Spy(&Track, &TTrackBar::Change);
        Action();
        return static_cast<int>(Spy.count());
    }

    TTrackBar Track;
};

TEST_F(TrackBarTest, ChangeFiresOncePerRealChangeByCode)
{
    EXPECT_EQ(ChangesAfter([&] { Track.SetPosition(101); }), 1);
    // The position is already 101, so setting it again is no change and reports nothing.
    EXPECT_EQ(ChangesAfter([&] { Track.SetPosition(101); }), 0);
}

TEST_F(TrackBarTest, PositionIsClampedAndReportedOnceWhenItMoves)
{
    // The extreme negative value clamps to Min 0, a real move from 100, so one Change fires; the
    // following -5 clamps to 0 again.
    EXPECT_EQ(ChangesAfter([&] { Track.SetPosition(-2147483647); }), 1);
    EXPECT_EQ(Track.Position(), 0);
    EXPECT_EQ(ChangesAfter([&] { Track.SetPosition(-5); }), 0);  // clamps to where it is
    // 500 clamps to Max 200.
    Track.SetPosition(500);
    EXPECT_EQ(Track.Position(), 200);
}

TEST_F(TrackBarTest, ChangeCarriesTheSender)
{
    QSignalSpy Spy(&Track, &TTrackBar::Change);
    Track.SetPosition(7);
    ASSERT_EQ(Spy.count(), 1);
    // Change's first argument is the bar itself, so one handler can tell several bars apart.
    EXPECT_EQ(Spy.at(0).at(0).value<TTrackBar*>(), &Track);
}

struct TKeyCase {
    const char* Name;
    Qt::Orientation Orientation;
    Qt::Key Key;
    int Expected;  // from 100, page 6
};

class TrackBarKeyTest : public TrackBarTest, public testing::WithParamInterface<TKeyCase> {};

// Arrows move by one and page keys by the page of 6, from 100; on a vertical bar Up and PageUp
// lower the position because Min is at the top, so 99 and 94. Home and End jump to 0 and 200
// whatever the orientation.
TEST_P(TrackBarKeyTest, ArrowsMoveOnePageKeysMovePageSize)
{
    const TKeyCase& Case = GetParam();
    Track.setOrientation(Case.Orientation);
    EXPECT_EQ(ChangesAfter([&] { QTest::keyClick(&Track, Case.Key); }), 1);
    EXPECT_EQ(Track.Position(), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, TrackBarKeyTest,
                         testing::Values(TKeyCase{"VerticalUp", Qt::Vertical, Qt::Key_Up, 99},
                                         TKeyCase{"VerticalDown", Qt::Vertical, Qt::Key_Down, 101},
                                         TKeyCase{"VerticalPageUp", Qt::Vertical, Qt::Key_PageUp, 94},
                                         TKeyCase{"VerticalPageDown", Qt::Vertical, Qt::Key_PageDown, 106},
                                         TKeyCase{"HorizontalLeft", Qt::Horizontal, Qt::Key_Left, 99},
                                         TKeyCase{"HorizontalRight", Qt::Horizontal, Qt::Key_Right, 101},
                                         TKeyCase{"HorizontalPageDown", Qt::Horizontal, Qt::Key_PageDown, 106},
                                         TKeyCase{"Home", Qt::Horizontal, Qt::Key_Home, 0},
                                         TKeyCase{"End", Qt::Vertical, Qt::Key_End, 200}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TOfferedCase {
    const char* Name;
    std::function<void(TTrackBar&)> Move;  // toward Min, from 36
};

class TrackBarOfferedTest : public TrackBarTest, public testing::WithParamInterface<TOfferedCase> {};

// Every way to a position below the offered ones ends at the lowest offered, and Change reports only that.
TEST_P(TrackBarOfferedTest, PositionsBelowTheOfferedMinAreTakenAsIt)
{
    Track.SetOfferedMin(32);
    Track.SetPosition(36);
    std::vector<int> Reported;
    QObject::connect(&Track, &TTrackBar::Change, [&](TTrackBar* Sender) { Reported.push_back(Sender->Position()); });
    // PageUp from 36 would land at 30 and Home at 0, both under the offered 32; the single report
    // of 32 shows that no position below it is ever announced.
    GetParam().Move(Track);
    EXPECT_EQ(Track.Position(), 32);
    EXPECT_EQ(Reported, std::vector<int>{32});
    EXPECT_EQ(Track.Min(), 0);  // the scale keeps its ends
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TrackBarOfferedTest,
    testing::Values(TOfferedCase{"Code", [](TTrackBar& Track) { Track.SetPosition(3); }},
                    TOfferedCase{"HomeKey", [](TTrackBar& Track) { QTest::keyClick(&Track, Qt::Key_Home); }},
                    TOfferedCase{"PageUpKey", [](TTrackBar& Track) { QTest::keyClick(&Track, Qt::Key_PageUp); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TrackBarTest, RaisingTheOfferedMinAboveThePositionMovesItThereAndLoweringItFreesTheRange)
{
    // Raising the offered minimum to 150 lifts the position from 100, one Change; lowering it to 0
    // leaves the position at 150, so none, yet positions down to 0 become reachable again.
    EXPECT_EQ(ChangesAfter([&] { Track.SetOfferedMin(150); }), 1);
    EXPECT_EQ(Track.Position(), 150);
    EXPECT_EQ(Track.OfferedMin(), 150);
    EXPECT_EQ(ChangesAfter([&] { Track.SetOfferedMin(0); }), 0);
    Track.SetPosition(10);
    EXPECT_EQ(Track.Position(), 10);
}

// A bar whose scale starts below zero offers all of it until told otherwise.
TEST(TrackBarRangeTest, WithoutAnOfferedMinEveryPositionFromMinIsOffered)
{
    TTrackBar Track;
    Track.SetMin(-180);
    Track.SetMax(180);
    // With no SetOfferedMin call the offered minimum follows Min, here -180, so a negative
    // position is kept as set.
    EXPECT_EQ(Track.OfferedMin(), -180);
    Track.SetPosition(-90);
    EXPECT_EQ(Track.Position(), -90);
}

TEST_F(TrackBarTest, VerticalBarHasMinAtTheTopForTheMouseToo)
{
    // A click on the groove pages toward the click: near the top it must move toward Min.
    Track.setOrientation(Qt::Vertical);
    Track.setGeometry(0, 0, 33, 229);
    // The groove is 229 high; y 3 is near the top, so the click pages toward Min, 100 - 6 = 94,
    // and the click at y 225 near the bottom pages back, 94 + 6 = 100.
    QTest::mouseClick(&Track, Qt::LeftButton, {}, QPoint(16, 3));
    EXPECT_EQ(Track.Position(), 94);
    QTest::mouseClick(&Track, Qt::LeftButton, {}, QPoint(16, 225));
    EXPECT_EQ(Track.Position(), 100);
}

TEST_F(TrackBarTest, MarksTheEndsTheAutomaticAndTheManualTicks)
{
    // Expected ticks are the two ends, every multiple of the frequency and the manual ticks inside
    // the scale, sorted and without duplicates: 0, 50, 75, 100, 150, 200. Frequency 0 drops only
    // the automatic ones.
    Track.SetFrequency(50);
    Track.SetTick(75);
    Track.SetTick(100);  // also an automatic one: marked once
    Track.SetTick(300);  // beyond the end: not marked
    EXPECT_EQ(Track.TickPositions(), (std::vector<int>{0, 50, 75, 100, 150, 200}));
    Track.SetFrequency(0);
    EXPECT_EQ(Track.TickPositions(), (std::vector<int>{0, 75, 100, 200}));
}

// ---- edit box, drop-down list, check box ----

TEST(EditBoxTest, ChangeFiresForTypingAndForCode)
{
    TEditBox Edit;
    QSignalSpy Spy(&Edit, &TEditBox::Change);
    // Each of the three typed characters changes the text once, giving three Change signals;
    // SetText adds a fourth, so code changes are reported just like typing.
    QTest::keyClicks(&Edit, "440");
    EXPECT_EQ(Spy.count(), 3);
    Edit.SetText("1e3");
    EXPECT_EQ(Spy.count(), 4);
    EXPECT_EQ(Edit.Text(), "1e3");
}

struct TFocusCase {
    const char* Name;
    Qt::FocusReason Reason;
    int Exits;
};

class EditBoxExitTest : public testing::TestWithParam<TFocusCase> {};

TEST_P(EditBoxExitTest, ExitFiresWhenTheFocusGoesToAnotherControl)
{
    TEditBox Edit;
    QSignalSpy Spy(&Edit, &TEditBox::Exit);
    QFocusEvent Out(QEvent::FocusOut, GetParam().Reason);
    // The focus-out event is sent straight to the box with no real focus move, so only its reason
    // decides: losing focus to another window or to a context menu is not counted as leaving the
    // control.
    QApplication::sendEvent(&Edit, &Out);
    EXPECT_EQ(Spy.count(), GetParam().Exits);
}

INSTANTIATE_TEST_SUITE_P(Reasons, EditBoxExitTest,
                         testing::Values(TFocusCase{"Tab", Qt::TabFocusReason, 1},
                                         TFocusCase{"Mouse", Qt::MouseFocusReason, 1},
                                         TFocusCase{"Other", Qt::OtherFocusReason, 1},
                                         TFocusCase{"WindowDeactivated", Qt::ActiveWindowFocusReason, 0},
                                         TFocusCase{"ContextMenu", Qt::PopupFocusReason, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ComboBoxTest, AddingItemsSelectsNothingAndCodeDoesNotReportSelect)
{
    TComboBox Box;
    QSignalSpy Spy(&Box, &TComboBox::Select);
    Box.AddItem("A");
    Box.AddItem("B");
    // Adding items leaves nothing selected; an index past the end (2) or below zero (-5) also ends
    // as -1, and no SetItemIndex call reports Select.
    EXPECT_EQ(Box.ItemIndex(), -1);
    Box.SetItemIndex(1);
    EXPECT_EQ(Box.ItemIndex(), 1);
    Box.SetItemIndex(2);
    EXPECT_EQ(Box.ItemIndex(), -1);
    Box.SetItemIndex(-5);
    EXPECT_EQ(Box.ItemIndex(), -1);
    EXPECT_EQ(Spy.count(), 0);
}

TEST(ComboBoxTest, UserPickReportsSelect)
{
    TComboBox Box;
    Box.AddItem("A");
    Box.AddItem("B");
    Box.SetItemIndex(0);
    QSignalSpy Spy(&Box, &TComboBox::Select);
    // The Down key is a user action moving from A to B, so Select fires exactly once.
    QTest::keyClick(&Box, Qt::Key_Down);
    EXPECT_EQ(Box.ItemIndex(), 1);
    EXPECT_EQ(Spy.count(), 1);
}

TEST(CheckBoxTest, ClickFiresOnEveryChangeAndNeverForTheSameState)
{
    TCheckBox Box;
    QSignalSpy Spy(&Box, &TCheckBox::Click);
    // The box starts unchecked, so setting false is no change and reports nothing, while setting
    // true reports once; the user click then unchecks it and reports a second time.
    Box.SetChecked(false);
    EXPECT_EQ(Spy.count(), 0);
    Box.SetChecked(true);
    EXPECT_EQ(Spy.count(), 1);
    Box.resize(120, 17);
    QTest::mouseClick(&Box, Qt::LeftButton, {}, QPoint(115, 8));  // beyond the caption, still in the box
    EXPECT_FALSE(Box.Checked());
    EXPECT_EQ(Spy.count(), 2);
}

// ---- labels ----

TEST(LabelTest, RightAlignedAutoSizeLabelKeepsItsRightEdge)
{
    QWidget Form;
    auto* Label = new TLabel(&Form);
    Label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label->setGeometry(100, 10, 20, 13);
    // The new caption is wider than 20, so the auto-sized label grows; being right-aligned, it
    // grows leftward and its right edge stays put.
    Label->SetCaption("-90°");
    const int Right = Label->geometry().right();
    Label->SetCaption("-180° and more");
    EXPECT_EQ(Label->geometry().right(), Right);
    EXPECT_GT(Label->width(), 20);
}

TEST(LabelTest, LeftAlignedLabelKeepsItsLeftEdgeAndFixedSizeLabelKeepsItsSize)
{
    QWidget Form;
    auto* Grows = new TLabel(&Form);
    Grows->setGeometry(100, 10, 10, 13);
    Grows->SetCaption("Unknown mode.");
    EXPECT_EQ(Grows->x(), 100);
    // A left-aligned auto-sized label keeps x 100 and takes its size hint's width, whatever width
    // was set before.
    EXPECT_EQ(Grows->width(), Grows->sizeHint().width());
    auto* Fixed = new TLabel(&Form);
    // With auto size off, a caption too long for 43 pixels leaves the geometry exactly as set.
    Fixed->SetAutoSize(false);
    Fixed->setGeometry(21, 180, 43, 13);
    Fixed->SetCaption("20000 and more");
    EXPECT_EQ(Fixed->geometry(), QRect(21, 180, 43, 13));
}

TEST(LabelTest, OpaqueLabelFillsItsBackground)
{
    TLabel Label;
    // Labels start transparent with no background fill, drawing over their parent; clearing
    // Transparent switches Qt's automatic background fill on.
    EXPECT_TRUE(Label.Transparent());
    EXPECT_FALSE(Label.autoFillBackground());
    Label.SetTransparent(false);
    EXPECT_TRUE(Label.autoFillBackground());
}

// ---- line drawing ----

struct TLineCase {
    const char* Name;
    QPoint From, To;
    std::vector<QPoint> Pixels;
};

class LinePixelsTest : public testing::TestWithParam<TLineCase> {};

TEST_P(LinePixelsTest, StopsShortOfTheEndPoint)
{
    const TLineCase& Case = GetParam();
    // Pixels run from the start toward the end and leave the end out: equal points give none,
    // (0,0) to (3,0) gives three, and the steep (0,0) to (1,3) steps one row each time, moving x
    // once, at (1,2).
    EXPECT_EQ(LinePixels(Case.From.x(), Case.From.y(), Case.To.x(), Case.To.y()), Case.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Lines, LinePixelsTest,
                         testing::Values(TLineCase{"Empty", {3, 3}, {3, 3}, {}},
                                         TLineCase{"Horizontal", {0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}}},
                                         TLineCase{"UpLeft", {2, 2}, {0, 0}, {{2, 2}, {1, 1}}},
                                         TLineCase{"Steep", {0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 2}}},
                                         TLineCase{"OneStep", {5, 24}, {6, 23}, {{5, 24}}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TCanvasCase {
    const char* Name;
    double Scale;  // screen pixels per window pixel
};

void PrintTo(const TCanvasCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CanvasTest : public testing::TestWithParam<TCanvasCase> {};

// The canvas counts in the image's own pixels at any scale: an 8 x 4 area is 12 x 6 of them at 1.5, and a line
// along a row sets every pixel up to the end point, with no gap between them.
TEST_P(CanvasTest, LineToSetsEveryScreenPixelUpToTheEndPoint)
{
    const double Scale = GetParam().Scale;
    const QSize Logical(8, 4);
    // At 1.5 the 8 x 4 area becomes a 12 x 6 image, and the canvas must report those image pixels
    // as its width and height.
    QImage Image(Logical * Scale, QImage::Format_RGB32);
    Image.setDevicePixelRatio(Scale);
    Image.fill(Qt::white);
    {
        QPainter Painter(&Image);
        TCanvas Canvas(Painter, Logical);
        ASSERT_EQ(Canvas.Width(), Image.width());
        ASSERT_EQ(Canvas.Height(), Image.height());
        Canvas.SetPenColor(Qt::black);
        Canvas.MoveTo(0, 1);
        // The line from x 0 to Width - 1 on row 1 must leave its last pixel white, since the end
        // point is not drawn, and must not spread into rows 0 or 2 at fractional scales.
        Canvas.LineTo(Canvas.Width() - 1, 1);
    }
    for (int X = 0; X < Image.width() - 1; ++X)
        EXPECT_EQ(Image.pixelColor(X, 1), QColor(Qt::black)) << X;
    EXPECT_EQ(Image.pixelColor(Image.width() - 1, 1), QColor(Qt::white));
    EXPECT_EQ(Image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(Image.pixelColor(0, 2), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Scales, CanvasTest,
                         testing::Values(TCanvasCase{"One", 1}, TCanvasCase{"OneAndAHalf", 1.5}, TCanvasCase{"Two", 2}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- fitting the screen ----

struct TFitCase {
    const char* Name;
    QSize Area;
    int Pixels;
};

void PrintTo(const TFitCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FittingFontTest : public testing::TestWithParam<TFitCase> {};

// A 646 x 240 form laid out at text height 13, with a font whose text is two pixels higher than its size: at 11
// pixels it needs 646 + 8 by 240 + 32 with the frame; at scale 2 on a 1280 x 800 screen there are 640 x 400.
TEST_P(FittingFontTest, TheDesignSizeOrTheLargestThatFits)
{
    // Text at N pixels is taken as N + 2 high, so 11 pixels gives 13, the design height, and the
    // form then needs exactly its design size plus the frame.
    auto TextHeight = [](int Pixels) { return Pixels + 2; };
    EXPECT_EQ(FittingFontPixels(11, QSize(646, 240), 13, GetParam().Area, TextHeight), GetParam().Pixels);
}

// 653 is one short of 646 + 8, so 11 no longer fits. For Low, at 7 pixels text is 9 high: 240 × 9
// / 13 ≈ 166, plus 32 is 198, within 200; at 8, 240 × 10 / 13 ≈ 185, plus 32 is 217, too high. An
// unknown area keeps 11.
INSTANTIATE_TEST_SUITE_P(Areas, FittingFontTest,
                         testing::Values(TFitCase{"Roomy", QSize(1280, 800), 11},
                                         TFitCase{"JustRoomEnough", QSize(654, 272), 11},
                                         TFitCase{"OnePixelShort", QSize(653, 272), 10},
                                         TFitCase{"ScaleTwoOf1280x800", QSize(640, 400), 10},
                                         TFitCase{"Low", QSize(1280, 200), 7}, TFitCase{"Unknown", QSize(), 11}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- paint box ----

class PaintBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        Form.resize(300, 200);
        Box = new TPaintBox(&Form);
        // The box sits at 100, 50 in a 300 x 200 parent, so points left of it or past its 91 width
        // still lie inside the parent.
        Box->setGeometry(100, 50, 91, 49);
    }

    QWidget Form;
    TPaintBox* Box = nullptr;
};

TEST_F(PaintBoxTest, LeftButtonDragReachesTheBoxOutsideItsBounds)
{
    QSignalSpy Moves(Box, &TPaintBox::MouseMove);
    QSignalSpy Ups(Box, &TPaintBox::MouseUp);
    // After a left press inside, the move to x -20 and the release at x 150 both lie outside the
    // box yet must reach it, as during a drag; argument 2 of MouseMove and argument 3 of MouseUp
    // carry x in box coordinates.
    QTest::mousePress(Box, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent Move(QEvent::MouseMove, QPointF(-20, 10), Box->mapToGlobal(QPointF(-20, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Box, &Move);
    QTest::mouseRelease(Box, Qt::LeftButton, {}, QPoint(150, 10));
    ASSERT_EQ(Moves.count(), 1);
    EXPECT_EQ(Moves.at(0).at(2).toInt(), -20);
    ASSERT_EQ(Ups.count(), 1);
    EXPECT_EQ(Ups.at(0).at(3).toInt(), 150);
}

TEST_F(PaintBoxTest, OtherButtonsReachTheBoxOnlyOverIt)
{
    QSignalSpy Downs(Box, &TPaintBox::MouseDown);
    QSignalSpy Moves(Box, &TPaintBox::MouseMove);
    QSignalSpy Ups(Box, &TPaintBox::MouseUp);
    // With the right button only the move over the box at x 20 is reported; the move to -20 and
    // the release at 150 lie outside and reach nothing, while the press inside still gives one
    // MouseDown.
    QTest::mousePress(Box, Qt::RightButton, {}, QPoint(10, 10));
    QMouseEvent Outside(QEvent::MouseMove, QPointF(-20, 10), Box->mapToGlobal(QPointF(-20, 10)), Qt::NoButton,
                        Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(Box, &Outside);
    QMouseEvent Inside(QEvent::MouseMove, QPointF(20, 10), Box->mapToGlobal(QPointF(20, 10)), Qt::NoButton,
                       Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(Box, &Inside);
    QTest::mouseRelease(Box, Qt::RightButton, {}, QPoint(150, 10));
    EXPECT_EQ(Downs.count(), 1);
    EXPECT_EQ(Moves.count(), 1);
    EXPECT_EQ(Ups.count(), 0);
}

TEST_F(PaintBoxTest, PaintHandsOverACanvasInTheWindowTextColour)
{
    // The handler draws from (0,0) toward (5,0) without choosing a pen, so pixel 2 of row 0 shows
    // the canvas's starting pen colour, expected to be the palette's WindowText.
    QObject::connect(Box, &TPaintBox::Paint, [&](TPaintBox*, TCanvas& Canvas) {
        Canvas.MoveTo(0, 0);
        Canvas.LineTo(5, 0);
    });
    const QImage Image = Box->grab().toImage();
    EXPECT_EQ(Image.pixelColor(2, 0), Box->palette().color(QPalette::WindowText));
}

// ---- window ----

class TProbeForm : public TForm {
public:
    // Counters for each hook the window calls, read by the tests; PaintsBackground decides whether
    // the erase hook paints.
    int Shows = 0;
    int CloseQueries = 0;
    int DblClicks = 0;
    int ColourChanges = 0;
    bool PaintsBackground = false;

protected:
    void FormShow() override { ++Shows; }
    void FormCloseQuery() override { ++CloseQueries; }
    void FormDblClick() override { ++DblClicks; }
    void FormSysColorChange() override { ++ColourChanges; }
    // Returning true tells the window the background is painted; false leaves the default fill,
    // which the background test expects to be the Button colour.
    bool FormEraseBackground(QPainter& Painter) override
    {
        if (PaintsBackground)
            Painter.fillRect(rect(), Qt::magenta);
        return PaintsBackground;
    }
};

class FormTest : public testing::Test {
protected:
    // The label, bevel and paint box cover parts of the window, so clicks on them can be told
    // apart from the free area at 280, 180.
    void SetUp() override
    {
        Form.resize(300, 200);
        Label = new TLabel(&Form);
        Label->setGeometry(10, 10, 60, 13);
        Label->SetCaption("Frequency");
        Bevel = new TBevel(&Form);
        Bevel->setGeometry(100, 10, 9, 50);
        Box = new TPaintBox(&Form);
        Box->setGeometry(150, 10, 91, 49);
    }

    TProbeForm Form;
    TLabel* Label = nullptr;
    TBevel* Bevel = nullptr;
    TPaintBox* Box = nullptr;
};

TEST_F(FormTest, DoubleClickReachesTheWindowOnlyFromItsFreeArea)
{
    QTest::mouseDClick(&Form, Qt::LeftButton, {}, QPoint(280, 180));
    EXPECT_EQ(Form.DblClicks, 1);
    // Double clicks on the label, bevel and paint box must not raise the window's count beyond the
    // one from the free area.
    for (QWidget* Control : std::initializer_list<QWidget*>{Label, Bevel, Box})
        QTest::mouseDClick(Control, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(Form.DblClicks, 1);
}

TEST_F(FormTest, DoubleClickOnADisabledLabelReachesTheWindow)
{
    // A disabled label no longer takes the click, so the double click passes through to the
    // window.
    Label->setEnabled(false);
    QTest::mouseDClick(Label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(Form.DblClicks, 1);
}

TEST_F(FormTest, CloseIsNeverRefusedAndAsksFirst)
{
    Form.show();
    EXPECT_EQ(Form.Shows, 1);
    // close() must call the close-query hook once and still close, so no hook here can refuse.
    EXPECT_TRUE(Form.close());
    EXPECT_EQ(Form.CloseQueries, 1);
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(FormTest, BackgroundIsTheButtonFaceUnlessTheHookPaints)
{
    const QPoint Free(280, 180);
    EXPECT_EQ(Form.grab().toImage().pixelColor(Free), Form.palette().color(QPalette::Button));
    Form.PaintsBackground = true;
    EXPECT_EQ(Form.grab().toImage().pixelColor(Free), QColor(Qt::magenta));
}

TEST_F(FormTest, SystemColourChangeReachesTheHook)
{
    const QPalette Saved = QApplication::palette();
    QPalette Changed = Saved;
    Changed.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(Changed);
    // The palette change may arrive through posted events; flushing after each set lets both
    // changes reach the hook before the count of 2 is checked, and putting the saved palette back
    // keeps later tests unaffected.
    QCoreApplication::sendPostedEvents();
    QApplication::setPalette(Saved);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Form.ColourChanges, 2);
}

TEST_F(FormTest, HasNoMaximizeButton)
{
    EXPECT_FALSE(Form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Form.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(EnableControlsTest, SetsEveryControlOfTheList)
{
    QWidget Form;
    auto* A = new QWidget(&Form);
    auto* B = new QWidget(&Form);
    EnableControls({A, B}, false);
    EXPECT_FALSE(A->isEnabled());
    EXPECT_FALSE(B->isEnabled());
    EnableControls({A, B}, true);
    EXPECT_TRUE(A->isEnabled() && B->isEnabled());
}

TEST(LocaleDecimalSeparatorTest, FollowsTheDefaultLocale)
{
    // The default locale is saved and put back at the end so later tests are unaffected; the
    // separator must follow setDefault, a comma for German and a dot for C.
    const QLocale Saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LocaleDecimalSeparator(), ',');
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
    QLocale::setDefault(Saved);
}

}  // namespace
