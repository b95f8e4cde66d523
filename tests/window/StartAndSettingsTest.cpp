// Main window start-up, layout and the settings file read at start and written at close.
#include <cstdlib>
#include <filesystem>

#include "MainFormFixture.h"
#include "ProfileFile.h"

namespace {

// The offscreen screen: 800 x 800 at 96 pixels per inch, where the design font measures 13 pixels.
constexpr TWorkArea OffscreenArea{0, 0, 800, 800};
// The offscreen platform frames every window with 2 pixels on each side: the 646 x 312 client is 650 x 316 outside.
constexpr QSize OffscreenOuter{650, 316};

// The placement numbers in the tests below (75, 242, 154, 484 and others) are all worked out from
// this 800 x 800 area at 0,0. If the work area differs, this test fails first and shows the reason
// for the others.
TEST(WorkAreaTest, OffscreenScreenIsTheOneTheseTestsAssume)
{
    const TWorkArea Area = PrimaryWorkArea();
    EXPECT_EQ(Area.Left, OffscreenArea.Left);
    EXPECT_EQ(Area.Top, OffscreenArea.Top);
    EXPECT_EQ(Area.Right, OffscreenArea.Right);
    EXPECT_EQ(Area.Bottom, OffscreenArea.Bottom);
}

// One axis of a placement. Start is the stored coordinate, Lo and Hi are the work area's edges on
// that axis, Size is the window's extent, and Expected is what ClampedStart must return.
struct TPlaceCase {
    const char* Name;
    int Start, Lo, Hi, Size, Expected;
};

class ClampedStartTest : public testing::TestWithParam<TPlaceCase> {};

TEST_P(ClampedStartTest, PullsTheWindowIntoTheWorkArea)
{
    const TPlaceCase& Case = GetParam();
    EXPECT_EQ(ClampedStart(Case.Start, Case.Lo, Case.Hi, Case.Size), Case.Expected);
}

// PastRightEdge gives Hi - Size = 800 - 646 = 154, and SecondScreen gives 1920 - 646 = 1274. In
// LargerThanArea, 646 does not fit in 500, and the result is Lo, 0: the left edge wins over the
// right. In AreaNotAtZero, 0 lies before Lo and becomes 30. The Name fields become the gtest
// parameter names, so they must stay plain letters.
INSTANTIATE_TEST_SUITE_P(Cases, ClampedStartTest,
                         testing::Values(TPlaceCase{"Inside", 100, 0, 800, 646, 100},
                                         TPlaceCase{"LeftOfArea", -50, 0, 800, 646, 0},
                                         TPlaceCase{"PastRightEdge", 99999, 0, 800, 646, 154},
                                         TPlaceCase{"SecondScreen", 1950, 0, 1920, 646, 1274},
                                         TPlaceCase{"LargerThanArea", 10, 0, 500, 646, 0},
                                         TPlaceCase{"AreaNotAtZero", 0, 30, 800, 240, 30}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The start is Lo + (Hi - Lo) / 2 - Size / 2, with each half truncated on its own: 0 + 400 - 323 =
// 77.
TEST(CentredStartTest, TruncatesHalves)
{
    EXPECT_EQ(CentredStart(0, 800, 646), 77);
    EXPECT_EQ(CentredStart(0, 1365, 646), 359);  // 682 - 323
    EXPECT_EQ(CentredStart(24, 801, 241), 292);  // 24 + 388 - 120
}

// Name labels the case, Path is the executable path given to ApplicationTitleFromPath, and Title
// is the caption it must produce.
struct TTitleCase {
    const char* Name;
    const char* Path;
    const char* Title;
};

class ApplicationTitleTest : public testing::TestWithParam<TTitleCase> {};

// Only the last path part counts, cut at its first dot, with the first letter raised and the rest
// lowered. So "VARNEL.bin" and "VarNel" both give "Varnel", and the dot in the folder "/a.b" is
// ignored.
TEST_P(ApplicationTitleTest, FileNameCutBeforeTheFirstDotWithACapitalFirst)
{
    EXPECT_EQ(ApplicationTitleFromPath(GetParam().Path).toStdString(), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitleTest,
                         testing::Values(TTitleCase{"Plain", "/usr/bin/Varnel", "Varnel"},
                                         TTitleCase{"UpperCase", "/opt/VARNEL.bin", "Varnel"},
                                         TTitleCase{"LowerCaseCommand", "/usr/bin/varnel", "Varnel"},
                                         TTitleCase{"TwoDots", "/x/Tone.Gen.exe", "Tone"},
                                         TTitleCase{"DotInFolder", "/a.b/VarNel", "Varnel"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Adds nothing to the fixture. It only groups the start and settings tests under one name.
class StartTest : public MainFormFixture {};

// With no file, the 650 x 316 frame is centred: (800 - 650) / 2 = 75 and (800 - 316) / 2 = 242.
// The defaults show as frequency 1000 at track position 5472 and levels -12.0 at TrackLevel1
// position 24.
TEST_F(StartTest, WithoutSettingsFileOpensCentredWithDefaultsAndCloseWritesAFreshFile)
{
    const int32_t TicksBefore = TickCount();
    Open();
    EXPECT_EQ(Form->Left(), 75);  // the frame, 650 x 316 offscreen, centred
    EXPECT_EQ(Form->Top(), 242);
    // The difference is cast to unsigned, so a code below TicksBefore becomes a huge number and
    // fails the bound instead of passing.
    EXPECT_LE(static_cast<uint32_t>(Form->CurrentBkCode() - TicksBefore), 10000u);  // taken from the tick count
    EXPECT_FALSE(Linked()->Checked());
    EXPECT_EQ(Edit("EditFrequency")->Text(), "1000");
    EXPECT_EQ(Edit("EditLevel0")->Text(), "-12.0");
    EXPECT_EQ(Edit("EditLevel1")->Text(), "-12.0");
    EXPECT_EQ(Track("TrackFrequency")->Position(), 5472);
    EXPECT_EQ(Track("TrackLevel1")->Position(), 24);
    EXPECT_EQ(Label("LabelPhaseDif")->Caption(), "0°");
    EXPECT_EQ(Form->Caption(), "Varnel");

    // Read before closing, because the expected file text must hold the same code.
    const int32_t BkCode = Form->CurrentBkCode();
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Form->CurrentEngine(), nullptr);
    // The exact text fixes the order of sections and keys. It also fixes the number forms: the
    // levels are written as "-12" while the edits show "-12.0".
    EXPECT_EQ(ReadIni(), "[Visual]\nx=75\ny=242\nbk_code=" + std::to_string(BkCode)
                             + "\n\n[Settings]\ndevice=\nfreq=1000\nlevel0=-12\nlevel1=-12\npha_d=0\nsignal=tone\n"
                               "dither=0\nseed=0\n\n[Sweep]\nfrom=20\nto=20000\nlength=10\nlaw=log\nrepeat=once\n"
                               "\n[Noise]\nindependent=0\n\n[TwoTone]\nfirst=60\nsecond=7000\nratio=4\n"
                               "\n[Setup]\nmodes=24/96; 16/48; 16/44.1; 16/48 m\nlatency=50\npre-buffer=500\n");
}

// x=0x20 and y=$20 both read as 32, so both hex forms are accepted. The negative bk_code is kept.
// freq=abc and latency=10 fall back to 1000 and 50 ms, and the empty modes give an empty format
// list. The mere presence of "level" turns Linked on.
TEST_F(StartTest, OddValuesFallBackToTheirDefaultsAndAreSavedInTheFileForm)
{
    WriteIni("[Visual]\nx=0x20\ny=$20\nbk_code=-5\n"
             "[Settings]\nfreq=abc\nlevel=\nlevel0=-3\nlevel1=-4\npha_d=1\n"
             "[Setup]\nlatency=10\nmodes=\n");
    Open();
    EXPECT_EQ(Form->Left(), 32);
    EXPECT_EQ(Form->Top(), 32);
    EXPECT_EQ(Form->CurrentBkCode(), -5);
    EXPECT_TRUE(Linked()->Checked());  // "level" is there, though empty
    EXPECT_EQ(Engine().Frequency(), 1000);
    EXPECT_EQ(Engine().Level0(), -12);  // the combined level of the defaults, not "level0"
    EXPECT_EQ(Engine().Level1(), -12);
    EXPECT_EQ(Engine().Latency(), 0.05);
    EXPECT_TRUE(Form->CurrentFormats().empty());
    EXPECT_EQ(Label("LabelPhaseDif")->Caption(), "57°");  // 57.2958

    // A linked close writes only "level" and removes level0 and level1. Latency is written back as
    // 50, and pre-buffer is written even though the file never had it.
    Form->close();
    const TProfileFile Saved(IniPath());
    EXPECT_EQ(Saved.ReadString("Visual", "bk_code"), "-5");
    EXPECT_EQ(Saved.ReadString("Settings", "freq"), "1000");
    EXPECT_EQ(Saved.ReadString("Settings", "level"), "-12");
    EXPECT_FALSE(Saved.KeyExists("Settings", "level0"));
    EXPECT_FALSE(Saved.KeyExists("Settings", "level1"));
    EXPECT_EQ(Saved.ReadString("Settings", "pha_d"), "1");
    EXPECT_EQ(Saved.ReadString("Setup", "modes"), "");
    EXPECT_EQ(Saved.ReadString("Setup", "latency"), "50");
    EXPECT_EQ(Saved.ReadString("Setup", "pre-buffer"), "500");
}

// x=12abc is not a whole number and the window is centred on that axis. y=99999 is pulled in to
// 800 - 316 = 484. freq=1e9 is clamped to 100000, level1=-200 to -114 and latency=100 to 0.1 s.
// The trailing "m" in the modes gives one channel.
TEST_F(StartTest, StoredValuesAreAppliedThroughTheEngineClamps)
{
    WriteIni("[Visual]\nx=12abc\ny=99999\n[Settings]\nfreq=1e9\nlevel0=-6\nlevel1=-200\n"
             "[Setup]\nlatency=100\npre-buffer=5000\nmodes=16/44.1 m\n");
    Open();
    EXPECT_EQ(Form->Left(), 75);        // not a number: centred
    EXPECT_EQ(Form->Top(), 800 - 316);  // pulled into the work area, frame and all
    EXPECT_FALSE(Linked()->Checked());
    EXPECT_EQ(Engine().Frequency(), 100000);
    EXPECT_EQ(Engine().Level0(), -6);
    EXPECT_EQ(Engine().Level1(), -114);
    EXPECT_EQ(Engine().Latency(), 0.1);
    EXPECT_EQ(Engine().PreBuffer(), 2);
    EXPECT_EQ(Form->CurrentFormats(), (TPCMFormats{{16, 44100, 1}}));
    EXPECT_EQ(Edit("EditLevel1")->Text(), "-114.0");
    EXPECT_EQ(Track("TrackLevel1")->Position(), 200);
}

// The two stored levels -6 and -12 are saved as one combined value, written with 15 significant
// digits, and the pair is removed.
TEST_F(StartTest, LinkedCloseReplacesThePairByTheCombinedLevel)
{
    WriteIni("[Settings]\nlevel0=-6\nlevel1=-12\n");
    Open();
    Linked()->SetChecked(true);
    Form->close();
    const TProfileFile Saved(IniPath());
    EXPECT_EQ(Saved.ReadString("Settings", "level"), "-8.49022499567306");
    EXPECT_FALSE(Saved.KeyExists("Settings", "level0"));
    EXPECT_FALSE(Saved.KeyExists("Settings", "level1"));
}

// After the first close, freq is set to 5 by hand. The second close keeps that 5 but writes the
// new x and y, so only the Visual position changes on a later close.
TEST_F(StartTest, ASecondCloseWritesOnlyTheWindowKeys)
{
    Open();
    Form->close();
    TProfileFile Edited(IniPath());
    Edited.WriteString("Settings", "freq", "5");
    ASSERT_TRUE(Edited.Save());
    Form->show();
    Form->MoveTo(40, 50);
    Form->close();
    const TProfileFile Saved(IniPath());
    EXPECT_EQ(Saved.ReadString("Settings", "freq"), "5");
    EXPECT_EQ(Saved.ReadString("Visual", "x"), "40");
    EXPECT_EQ(Saved.ReadString("Visual", "y"), "50");
}

// The file's folder does not exist, so saving fails. The close still returns true, releases the
// engine and closes the driver, and it does not create the folder.
TEST_F(StartTest, AFailedSaveStillClosesAndDropsTheEngine)
{
    UseDevices({StereoDevice()});
    Form = std::make_unique<TMainForm>((Dir.Path() / "missing" / "varnel.ini").string());
    Form->show();
    Power();
    ASSERT_TRUE(Engine().Active());
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Form->CurrentEngine(), nullptr);
    EXPECT_FALSE(Driver->IsOpen());
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "missing"));
}

// The typed 440 and the device name reach the file, and the driver is closed only after the close.
TEST_F(StartTest, ClosingWhileOutputRunsSavesTheParametersThenStops)
{
    UseDevices({StereoDevice()});
    Open();
    Power();
    Type(Edit("EditFrequency"), "440");
    ASSERT_TRUE(Driver->IsOpen());
    Form->close();
    EXPECT_FALSE(Driver->IsOpen());
    const TProfileFile Saved(IniPath());
    EXPECT_EQ(Saved.ReadString("Settings", "freq"), "440");
    EXPECT_EQ(Saved.ReadString("Settings", "device"), "Sim stereo");
}

// ---- placement with the frame ----

struct TPlacementCase {
    // Ini is the settings text written before opening, and it is empty for no file.
    const char* Name;
    const char* Ini;
    QPoint Expected;  // the frame's top left
};

// In JustTooLowByTheFrame, 487 + 316 = 803 passes 800, so y becomes 484, even though the 312-pixel
// client alone would fit (487 + 312 = 799). OnlyXStored centres y at 242.
const TPlacementCase PlacementCases[] = {
    {"NoStoredPositionCentresTheFrame", "", {(800 - 650) / 2, (800 - 316) / 2}},
    {"StoredPositionInsideIsKept", "[Visual]\nx=100\ny=200\n", {100, 200}},
    {"BottomRightCornerKeepsTheWholeFrameInside", "[Visual]\nx=99999\ny=99999\n", {800 - 650, 800 - 316}},
    {"JustTooLowByTheFrame", "[Visual]\nx=10\ny=487\n", {10, 800 - 316}},
    {"AboveAndLeftOfTheArea", "[Visual]\nx=-50\ny=-9\n", {0, 0}},
    {"OnlyXStored", "[Visual]\nx=10\n", {10, (800 - 316) / 2}},
};

// Joins the window fixture with the parameter table, so each row gets a fresh window.
class PlacementTest : public MainFormFixture, public testing::WithParamInterface<TPlacementCase> {};

TEST_P(PlacementTest, CentresAndClampsTheOuterFrameInTheWorkArea)
{
    WriteIni(GetParam().Ini);
    Open();
    // Checked first, so that a platform with another frame width stops here instead of failing
    // every position below.
    ASSERT_EQ(Form->frameGeometry().size(), OffscreenOuter);
    EXPECT_EQ(QPoint(Form->Left(), Form->Top()), GetParam().Expected);
    // Right and Bottom are passed as width and height, which match them only because the area
    // starts at 0,0.
    const QRect Area(OffscreenArea.Left, OffscreenArea.Top, OffscreenArea.Right, OffscreenArea.Bottom);
    EXPECT_TRUE(Area.contains(Form->frameGeometry())) << "frame leaves the work area";
}

INSTANTIATE_TEST_SUITE_P(Positions, PlacementTest, testing::ValuesIn(PlacementCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Hiding and showing again must not rerun the start placement over the user's move.
TEST_F(StartTest, TheFrameIsPlacedOnceAndAMovedWindowStaysWhereTheUserPutIt)
{
    Open();
    Form->MoveTo(20, 30);
    Form->hide();
    Form->show();
    EXPECT_EQ(QPoint(Form->Left(), Form->Top()), QPoint(20, 30));
}

// ---- layout ----

struct TPlacedControl {
    const char* Name;
    QRect Rect;
};

class LayoutTest : public MainFormFixture {};

// Each control's rectangle is relative to its parent widget.
TEST_F(LayoutTest, ControlsSitWhereTheFormPutsThem)
{
    // At the design text height of 13 pixels no scaling applies.
    const TPlacedControl Controls[] = {
        {"DevicesBox", {16, 23, 225, 21}},
        {"PowerButton", {256, 11, 89, 55}},
        {"TrackFrequency", {8, 146, 529, 35}},
        {"EditFrequency", {80, 202, 129, 21}},
        {"EditLevel0", {392, 13, 57, 21}},
        {"TrackLevel0", {544, 8, 33, 229}},
        {"TonesBox", {349, 202, 65, 21}},
        {"TrackPhaseDif", {105, 93, 201, 41}},
        {"TrackLevel1", {600, 8, 33, 229}},
        {"EditLevel1", {458, 13, 57, 21}},
        {"ButtonTone", {256, 202, 41, 21}},
        {"ButtonRandom", {440, 202, 73, 21}},
        {"ButtonSetup", {152, 48, 67, 17}},
        {"CheckBoxLinked", {424, 46, 73, 17}},
        {"SineImage", {374, 82, 91, 49}},
        {"Bevel1", {360, 82, 9, 50}},
        {"Bevel2", {520, 82, 9, 50}},
        {"Label1", {21, 180, 43, 13}},
        {"Label10", {473, 180, 43, 13}},
        {"SignalBox", {80, 246, 129, 21}},
        {"CheckBoxDither", {16, 276, 57, 17}},
        {"SignalPanels", {224, 240, 422, 72}},  // the tone's panel, empty; each signal's own fills it by its layout
    };
    Open();
    EXPECT_EQ(Form->size(), QSize(646, 312));
    for (const TPlacedControl& Control : Controls)
        EXPECT_EQ(Find<QWidget>(Control.Name)->geometry(), Control.Rect) << Control.Name;
}

// right() is left + width - 1. So 17 + 80 - 1 = 96 holds a label starting at 17 and 80 wide to
// that right edge, whatever its caption measures.
TEST_F(LayoutTest, RightAlignedLabelsKeepTheirRightEdge)
{
    Open();
    EXPECT_EQ(Label("LabelDescPhaseDif")->geometry().right(), 17 + 80 - 1);
    EXPECT_EQ(Label("Label15")->geometry().right(), 580 + 15 - 1);
    EXPECT_EQ(Label("LabelDescPhaseDif")->Caption(), "Phase difference");
}

// LabelDescPhaseOffset is opaque while LabelFrequency is transparent.
TEST_F(LayoutTest, PhaseOffsetLabelsStartHidden)
{
    Open();
    EXPECT_FALSE(Label("LabelPhaseOffset")->isVisible());
    EXPECT_FALSE(Label("LabelDescPhaseOffset")->isVisible());
    EXPECT_FALSE(Label("LabelDescPhaseOffset")->Transparent());
    EXPECT_TRUE(Label("LabelFrequency")->Transparent());
}

// The designed order with the signal, the chosen signal's own controls (none for the tone; each panel's own test
// gives its order) and dither after the frequency row, then the phase-offset picture, the keyboard's way to the offset.
TEST_F(LayoutTest, TabOrderRunsFromPowerToSetupThenThePicture)
{
    Open();
    const std::vector<std::string> Expected{
        "PowerButton", "TrackFrequency", "TrackLevel0",    "TrackLevel1", "TrackPhaseDif", "EditFrequency",
        "EditLevel0",  "EditLevel1",     "CheckBoxLinked", "TonesBox",    "ButtonTone",    "ButtonRandom",
        "SignalBox",   "CheckBoxDither", "DevicesBox",     "ButtonSetup", "SineImage"};
    std::vector<std::string> Chain;
    // The walk starts after the form and stops when the chain returns to it. Only widgets that
    // take Tab focus and are visible within the form are kept, so the hidden phase-offset labels
    // and any hidden panel controls drop out.
    for (QWidget* W = Form->nextInFocusChain(); W != Form.get(); W = W->nextInFocusChain())
        if ((W->focusPolicy() & Qt::TabFocus) && W->isVisibleTo(Form.get()))
            Chain.push_back(W->objectName().toStdString());
    EXPECT_EQ(Chain, Expected);
}

// There are 28 ticks, and each value plus 3000 gives the next group's value: 375, 3375, 6375,
// 9375. The default 5472 is one of them. The tags 1 and 2 give each level control its channel.
TEST_F(LayoutTest, TheFrequencyTrackGetsItsTicksAndEachLevelControlItsChannel)
{
    Open();
    EXPECT_EQ(Track("TrackFrequency")->Ticks(),
              (std::vector<int>{375,  903,  1278, 1569, 1806, 2007, 2181, 2334, 2472, 3375, 3903, 4278, 4569, 4806,
                                5007, 5181, 5334, 5472, 6375, 6903, 7278, 7569, 7806, 8007, 8181, 8334, 8472, 9375}));
    EXPECT_EQ(Track("TrackLevel0")->Tag(), 1);
    EXPECT_EQ(Track("TrackLevel1")->Tag(), 2);
    EXPECT_EQ(Edit("EditLevel1")->Tag(), 2);
}

// 132 = 11 octaves x 12 notes. A4 sits at 4 x 12 + 9 = 57, and ItemIndex -1 means no note is
// selected at start.
TEST_F(LayoutTest, NoteListHoldsC0ToB10WithoutSelection)
{
    Open();
    TComboBox* Tones = Combo("TonesBox");
    ASSERT_EQ(Tones->count(), 132);
    EXPECT_EQ(Tones->itemText(0), "C0");
    EXPECT_EQ(Tones->itemText(57), "A4");
    EXPECT_EQ(Tones->itemText(131), "B10");
    EXPECT_EQ(Tones->ItemIndex(), -1);
}

}  // namespace
