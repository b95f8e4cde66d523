// White and pink noise, two tones and dither in the window: their choice and controls, the levels noise is offered
// at, a new seed at each start, the title and the picture of what plays, and the settings kept.
#include <algorithm>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>

#include "MainFormFixture.h"
#include "Noise.h"
#include "ProfileFile.h"
#include "TwoTone.h"
#include "WavePoints.h"
#include "WindowPixels.h"

namespace {

constexpr int32_t Rate = 48000;  // the stereo device's
// The picture draws noise's RMS (1/√2 of the level's peak) a third of the way from the centre to the edge.
constexpr double NoiseScale = std::numbers::sqrt2 / 3;

// These are the controls of each signal's group. The choice test expects one group all visible and
// the rest all hidden.
const std::vector<std::string> NoiseControls = {"CheckBoxIndependent", "LabelNoiseLimit"};
const std::vector<std::string> TwoToneControls = {"TwoToneBox",       "EditTwoTone0", "EditTwoTone1",
                                                  "EditTwoToneRatio", "LabelTwoTone", "LabelTwoToneRatio"};
const std::vector<std::string> SweepControls = {"EditSweepFrom", "SweepLawBox", "LabelSweepPlays"};

// Most tests here open through OpenWith, so a 48 kHz stereo simulated device is present and Power
// can start output.
class SignalWindowTest : public MainFormFixture {
protected:
    // A stereo device at the test's pace, with Ini's keys.
    void OpenWith(const std::string& Ini, TSimDevice Device = StereoDevice())
    {
        // The ini is written before Open, so the window reads these keys at start.
        WriteIni(Ini);
        UseDevices({std::move(Device)});
        Open();
    }

    // Shown is true only when every named widget is visible, and Hidden only when none is, so a
    // group with some of each passes neither.
    bool Shown(const std::vector<std::string>& Names) const
    {
        return std::all_of(Names.begin(), Names.end(),
                           [this](const std::string& Name) { return Find<QWidget>(Name.c_str())->isVisible(); });
    }

    bool Hidden(const std::vector<std::string>& Names) const
    {
        return std::none_of(Names.begin(), Names.end(),
                            [this](const std::string& Name) { return Find<QWidget>(Name.c_str())->isVisible(); });
    }

    TCheckBox* Check(const char* Name) const { return Find<TCheckBox>(Name); }

    // Item texts are collected in list order, so a comparison checks the order too.
    std::vector<QString> Items(const char* Box) const
    {
        std::vector<QString> Texts;
        for (int Index = 0; Index < Combo(Box)->count(); ++Index)
            Texts.push_back(Combo(Box)->itemText(Index));
        return Texts;
    }
};

// ---- choosing ----

TEST_F(SignalWindowTest, TheListOffersEverySignalInOrder)
{
    Open();
    EXPECT_EQ(Items("SignalBox"),
              (std::vector<QString>{"Steady tone", "Sweep", "White noise", "Pink noise", "Two tones"}));
}

struct TChoiceCase {
    const char* Name;
    const char* Item;
    TSignalKind Kind;
    const std::vector<std::string>* Group;  // shown; every other group hidden
    bool PhaseDifference;                   // the phase difference applies
};

// gtest uses this PrintTo to print a failing case by its name.
void PrintTo(const TChoiceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SignalChoiceTest : public SignalWindowTest, public testing::WithParamInterface<TChoiceCase> {};

TEST_P(SignalChoiceTest, ChoosingASignalShowsItsOwnControlsAndNoOther)
{
    const TChoiceCase& Case = GetParam();
    Open();
    Pick(Combo("SignalBox"), Case.Item);
    EXPECT_EQ(Engine().Signal().Kind, Case.Kind);
    // Each of the three groups is checked: the case's own group must be all shown and every other
    // group all hidden. A failure names the group's first control.
    for (const std::vector<std::string>* Group : {&NoiseControls, &TwoToneControls, &SweepControls})
        EXPECT_EQ(Group == Case.Group ? Shown(*Group) : Hidden(*Group), true) << (*Group)[0];
    // Among these signals only the sweep keeps the phase-difference track enabled.
    EXPECT_EQ(Track("TrackPhaseDif")->isEnabled(), Case.PhaseDifference);
    EXPECT_TRUE(Check("CheckBoxDither")->isVisible());  // for every signal
    EXPECT_TRUE(Linked()->isEnabled());                 // the levels apply to every signal

    // Going back to the steady tone must hide every group and enable the phase track again.
    Pick(Combo("SignalBox"), "Steady tone");
    EXPECT_TRUE(Hidden(NoiseControls) && Hidden(TwoToneControls) && Hidden(SweepControls));
    EXPECT_TRUE(Track("TrackPhaseDif")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalChoiceTest,
    testing::Values(TChoiceCase{"WhiteNoise", "White noise", TSignalKind::WhiteNoise, &NoiseControls, false},
                    TChoiceCase{"PinkNoise", "Pink noise", TSignalKind::PinkNoise, &NoiseControls, false},
                    TChoiceCase{"TwoTones", "Two tones", TSignalKind::TwoTone, &TwoToneControls, false},
                    TChoiceCase{"Sweep", "Sweep", TSignalKind::Sweep, &SweepControls, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Noise and two tones have no frequency of their own: the frequency controls are disabled and take no touch; the
// signal list leads back to the tone.
TEST_F(SignalWindowTest, TheFrequencyControlsTakeNoTouchWhileNoisePlays)
{
    OpenWith("[Settings]\nsignal=pink\nlevel=-20\n");
    Power();
    ASSERT_TRUE(Engine().Active());
    EXPECT_FALSE(Edit("EditFrequency")->isEnabled());
    // Keys sent to the disabled edit are not taken, so the frequency stays 1000 and the signal
    // stays pink noise.
    Type(Edit("EditFrequency"), "440");
    EXPECT_EQ(Engine().Signal().Kind, TSignalKind::PinkNoise);
    EXPECT_EQ(Engine().Frequency(), 1000);
    EXPECT_EQ(Combo("SignalBox")->currentText(), "Pink noise");
    EXPECT_TRUE(Shown(NoiseControls));
    // While noise plays, the title shows the signal's name and level instead of a frequency.
    EXPECT_EQ(Form->Caption(), "Pink noise, -20.0 dB - Varnel");
}

// ---- the levels noise is offered at ----

struct TLimitCase {
    const char* Name;
    const char* Ini;        // the level before
    const char* Item;       // the signal chosen
    double Level0, Level1;  // dB, after the choice
    int TopPosition;        // the level sliders' highest position offered (0 dB is 0, half a dB a step)
    double AccessibleMax;   // dB
    const char* LimitText;  // the noise's label; empty where it is hidden
    double Typed;           // the level after "-1" is typed
};

void PrintTo(const TLimitCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LevelLimitTest : public SignalWindowTest, public testing::WithParamInterface<TLimitCase> {};

// Each noise has a level ceiling, -16 dB for pink and -2 dB for white, while two tones go up to 0
// dB. The sliders' top position is −2 × ceiling, so −16 gives 32 and −2 gives 4.
TEST_P(LevelLimitTest, ALevelAtWhichNoiseCouldClipIsNotOffered)
{
    const TLimitCase& Case = GetParam();
    OpenWith(Case.Ini);
    Pick(Combo("SignalBox"), Case.Item);
    // A level above the ceiling comes down to it and a level below stays. With unlinked channels
    // each is handled alone: −10 comes down to −16, and −30 stays.
    EXPECT_EQ(Engine().Level0(), Case.Level0);
    EXPECT_EQ(Engine().Level1(), Case.Level1);
    for (const char* Name : {"TrackLevel0", "TrackLevel1"}) {
        EXPECT_EQ(Track(Name)->OfferedMin(), Case.TopPosition) << Name;
        EXPECT_EQ(Track(Name)->Min(), 0) << Name;  // the scale beside the bars stays true
        QAccessibleValueInterface* Value = QAccessible::queryAccessibleInterface(Track(Name))->valueInterface();
        // Assistive technology gets the ceiling in dB as the slider's maximum.
        EXPECT_EQ(Value->maximumValue().toDouble(), Case.AccessibleMax) << Name;
    }
    EXPECT_EQ(Edit("EditLevel0")->Text().toDouble(), Case.Level0);
    EXPECT_EQ(Edit("EditLevel1")->Text().toDouble(), Case.Level1);
    // An empty LimitText skips the label checks, since two tones hide the label.
    if (*Case.LimitText) {
        EXPECT_TRUE(Label("LabelNoiseLimit")->isVisible());
        EXPECT_EQ(Label("LabelNoiseLimit")->Caption(), Case.LimitText);
    }
    // The slider's keys stop at the limit, and a level typed above it is taken as the limit.
    QTest::keyClick(Track("TrackLevel0"), Qt::Key_Home);
    EXPECT_EQ(Engine().Level0(), Case.AccessibleMax);
    Type(Edit("EditLevel1"), "-1");
    // A typed "-1" is taken as the noise's ceiling, while two tones, which have no ceiling below 0
    // dB, keep -1.
    EXPECT_EQ(Engine().Level1(), Case.Typed);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LevelLimitTest,
    testing::Values(TLimitCase{"PinkBelowItsLimitKeepsItsLevel", "[Settings]\nlevel=-20\n", "Pink noise", -20, -20, 32,
                               -16, "Up to -16 dB: louder could clip", -16},
                    TLimitCase{"PinkAboveItsLimitComesDown", "[Settings]\nlevel=-12\n", "Pink noise", -16, -16, 32, -16,
                               "Up to -16 dB: louder could clip", -16},
                    TLimitCase{"WhiteAtFullScaleComesDown", "[Settings]\nlevel=0\n", "White noise", -2, -2, 4, -2,
                               "Up to -2 dB: louder could clip", -2},
                    TLimitCase{"UnlinkedChannelsEachKeepTheirsBelow", "[Settings]\nlinked=0\nlevel0=-10\nlevel1=-30\n",
                               "Pink noise", -16, -30, 32, -16, "Up to -16 dB: louder could clip", -16},
                    TLimitCase{"TwoTonesGoToFullScale", "[Settings]\nlevel=-3\n", "Two tones", -3, -3, 0, 0, "", -1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SignalWindowTest, TheToneAfterNoiseIsOfferedEveryLevelAgain)
{
    OpenWith("[Settings]\nlevel=-6\n");
    Pick(Combo("SignalBox"), "Pink noise");
    Pick(Combo("SignalBox"), "Steady tone");
    // Back on the steady tone the sliders offer 0 dB again.
    EXPECT_EQ(Track("TrackLevel0")->OfferedMin(), 0);
    EXPECT_EQ(Engine().Level0(), -6);  // its own, which the noise's limit left alone
    Type(Edit("EditLevel0"), "-1");
    EXPECT_EQ(Engine().Level0(), -1);
}

TEST_F(SignalWindowTest, ASavedNoiseAboveItsLimitStartsAtTheLimit)
{
    OpenWith("[Settings]\nsignal=white\nlevel=0\n");
    // A saved white noise at 0 dB starts at its -2 dB ceiling on both channels, track position 4.
    EXPECT_EQ(Engine().Level0(), -2);
    EXPECT_EQ(Engine().Level1(), -2);
    EXPECT_EQ(Edit("EditLevel0")->Text(), "-2.0");
    EXPECT_EQ(Track("TrackLevel0")->Position(), 4);
}

struct THintCase {
    const char* Name;
    TSignalKind Kind;
    std::vector<const char*> Says;
};

void PrintTo(const THintCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LevelHintTest : public testing::TestWithParam<THintCase> {};

// The law as a meter reading 20·log10 sees it: -12 dB is 20·log10(2^-2) = -12.0412 dBFS.
TEST_P(LevelHintTest, SaysTheLawWhatMinus12DbIsAndNoisesLimit)
{
    // The hint is built for the kind with '.' as separator. Each expected phrase must appear in
    // it, and "up to" only for the two noises.
    const QString Hint = LevelHint(GetParam().Kind, '.');
    for (const char* Part : GetParam().Says)
        EXPECT_TRUE(Hint.contains(QString::fromUtf8(Part))) << Hint.toStdString() << " lacks " << Part;
    EXPECT_EQ(Hint.contains("up to"),
              GetParam().Kind == TSignalKind::WhiteNoise || GetParam().Kind == TSignalKind::PinkNoise);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, LevelHintTest,
    testing::Values(THintCase{"Tone", TSignalKind::Tone, {"2^(L/6) of full scale", "-12 dB is -12.04 dBFS"}},
                    THintCase{"White", TSignalKind::WhiteNoise, {"-12.04 dBFS", "up to -2 dB", "√3 times its RMS"}},
                    THintCase{"Pink", TSignalKind::PinkNoise, {"-12.04 dBFS", "up to -16 dB", "8.8"}},
                    THintCase{"TwoTones", TSignalKind::TwoTone, {"-12.04 dBFS", "two tones share the tone's peak"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SignalWindowTest, TheLevelControlsToolTipsFollowTheSignal)
{
    OpenWith("[Settings]\nlevel=-20\n");
    EXPECT_EQ(Track("TrackLevel0")->toolTip(), LevelHint(TSignalKind::Tone, '.'));
    Pick(Combo("SignalBox"), "Pink noise");
    // After switching to pink noise, every level control and the noise-limit label carry the
    // pink-noise hint.
    for (const char* Name : {"TrackLevel0", "TrackLevel1", "EditLevel0", "EditLevel1", "LabelNoiseLimit"})
        EXPECT_EQ(Find<QWidget>(Name)->toolTip(), LevelHint(TSignalKind::PinkNoise, '.')) << Name;
}

// ---- seed, title and picture ----

TEST_F(SignalWindowTest, EachStartOfPowerPlaysANewSeed)
{
    OpenWith("[Settings]\nsignal=pink\nlevel=-20\n");
    std::set<uint64_t> Seeds;
    // Each of the three starts reads the seed while playing; three distinct values in the set mean
    // each start drew a new seed.
    for (int Start = 0; Start < 3; ++Start) {
        Power();
        ASSERT_TRUE(Engine().Active());
        Seeds.insert(Engine().Signal().Seed);
        Power();
        ASSERT_FALSE(Engine().Active());
    }
    EXPECT_EQ(Seeds.size(), 3u);
}

struct TTitleCase {
    const char* Name;
    const char* Ini;
    const char* Title;  // while it plays
};

void PrintTo(const TTitleCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SignalTitleTest : public SignalWindowTest, public testing::WithParamInterface<TTitleCase> {};

TEST_P(SignalTitleTest, TheTitleSaysWhatPlays)
{
    OpenWith(GetParam().Ini);
    // Before output starts, the caption is the bare name.
    EXPECT_EQ(Form->Caption(), "Varnel");
    Power();
    ASSERT_TRUE(Engine().Active());
    EXPECT_EQ(Form->Caption(), GetParam().Title);
    EXPECT_EQ(ApplicationTitle(), GetParam().Title);
}

// CCIF is named for 19000 and 20000 Hz at ratio 1. Other pairs show both frequencies in the status
// format: 440 becomes "440.0 Hz" and 12500 becomes "12.50 kHz". White noise saved at 0 dB is
// titled at its -2 dB ceiling.
INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTitleTest,
    testing::Values(
        TTitleCase{"Pink", "[Settings]\nsignal=pink\nlevel=-20\n", "Pink noise, -20.0 dB - Varnel"},
        TTitleCase{"White", "[Settings]\nsignal=white\nlevel=-6.5\n", "White noise, -6.5 dB - Varnel"},
        TTitleCase{"WhiteAboveItsLimit", "[Settings]\nsignal=white\nlevel=0\n", "White noise, -2.0 dB - Varnel"},
        TTitleCase{"Smpte", "[Settings]\nsignal=two-tone\nlevel=-6\n", "SMPTE two tones, -6.0 dB - Varnel"},
        TTitleCase{"Ccif", "[Settings]\nsignal=two-tone\n[TwoTone]\nfirst=19000\nsecond=20000\nratio=1\n",
                   "CCIF two tones, -12.0 dB - Varnel"},
        TTitleCase{"AnyTwo", "[Settings]\nsignal=two-tone\n[TwoTone]\nfirst=1000\nsecond=1200\nratio=1\n",
                   "Two tones 1000 Hz + 1200 Hz, -12.0 dB - Varnel"},
        TTitleCase{"AnyTwoInKilohertz", "[Settings]\nsignal=two-tone\n[TwoTone]\nfirst=440\nsecond=12500\nratio=2\n",
                   "Two tones 440.0 Hz + 12.50 kHz, -12.0 dB - Varnel"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The rows the picture should ink in each column, and the rows it did, in box coordinates.
using TColumnInk = std::vector<std::pair<int, int>>;

struct TPictureCase {
    const char* Name;
    const char* Ini;
    // The engine's own values the picture shows, and their scale.
    std::vector<double> (*Values)(const TSignal& Signal, int Width);
    // The scale passed to ValueColumns is NoiseScale for noise and 1 for two tones.
    double Scale;
};

void PrintTo(const TPictureCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The pink values are recomputed from the engine's current seed, one value per pixel column of the
// box.
std::vector<double> PinkValues(const TSignal& Signal, int Width)
{
    std::vector<double> Values(static_cast<size_t>(Width));
    NoiseValues({TNoiseColour::Pink, Signal.Seed, false}, Rate, 0, 0, static_cast<uint32_t>(Width), Values.data());
    return Values;
}

std::vector<double> WhiteValues(const TSignal& Signal, int Width)
{
    std::vector<double> Values(static_cast<size_t>(Width));
    NoiseValues({TNoiseColour::White, Signal.Seed, false}, Rate, 0, 0, static_cast<uint32_t>(Width), Values.data());
    return Values;
}

// Two periods of 60 Hz: 1600 frames, the 7 kHz riding on them.
std::vector<double> SmpteValues(const TSignal& Signal, int)
{
    std::vector<double> Values(1600);
    TwoToneValues(Signal.TwoTone, Rate, 0, 1600, Values.data());
    return Values;
}

class SignalPictureTest : public SignalWindowTest, public testing::WithParamInterface<TPictureCase> {
protected:
    // For each column, Ink finds the topmost and bottommost rows drawn in the box's text colour. A
    // column with no ink gives (height, -1).
    TColumnInk Ink() const
    {
        auto* Box = Find<TPaintBox>("SineImage");
        // Only the box's area of the window is captured.
        const QImage Shot = WindowPixels(*Form, Box->geometry());
        const QRgb InkColour = Box->palette().color(QPalette::WindowText).rgb();
        TColumnInk Columns;
        for (int X = 0; X < Shot.width(); ++X) {
            int Top = Shot.height(), Bottom = -1;
            for (int Y = 0; Y < Shot.height(); ++Y)
                if (Shot.pixel(X, Y) == InkColour) {
                    Top = std::min(Top, Y);
                    Bottom = std::max(Bottom, Y);
                }
            Columns.emplace_back(Top, Bottom);
        }
        return Columns;
    }
};

TEST_P(SignalPictureTest, ThePictureShowsTheEngineOwnValues)
{
    OpenWith(GetParam().Ini);
    // The window must be exposed before the capture, so that the picture has been painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Power();
    ASSERT_TRUE(Engine().Active());
    auto* Box = Find<TPaintBox>("SineImage");
    // The expected rows come from ValueColumns over values recomputed from the engine's current
    // signal, at the box's size.
    const std::vector<TColumnRows> Expected =
        ValueColumns(Box->width(), Box->height(), GetParam().Values(Engine().Signal(), Box->width()), GetParam().Scale);
    TColumnInk Wanted;
    for (const TColumnRows& Rows : Expected)
        Wanted.emplace_back(Rows.Top, Rows.Bottom);
    EXPECT_EQ(Ink(), Wanted);
    const TColumnInk First = Ink();
    Power();
    Power();  // a new seed: noise draws anew, two tones the same
    // The function pointer picks the expectation: the two-tone picture must stay the same, while a
    // noise picture must change with the new seed.
    EXPECT_EQ(Ink() != First, GetParam().Values != SmpteValues);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalPictureTest,
    testing::Values(TPictureCase{"Pink", "[Settings]\nsignal=pink\nlevel=-20\n", PinkValues, NoiseScale},
                    TPictureCase{"White", "[Settings]\nsignal=white\nlevel=-20\n", WhiteValues, NoiseScale},
                    TPictureCase{"Smpte", "[Settings]\nsignal=two-tone\n", SmpteValues, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- two tones ----

struct TTwoToneTextCase {
    const char* Name;
    const char* Box;
    const char* Typed;
    TTwoTone Expected;  // from SMPTE
    const char* Choice;
    const char* Shown;  // after leaving the box
};

void PrintTo(const TTwoToneTextCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Every case starts from SMPTE {60, 7000, 4}. A valid text changes one field and turns the choice
// to "Any two", unless the values still match SMPTE, as ratio "4" does. Non-numbers, zero,
// negatives and empty text change nothing, and leaving the box shows the engine's value again.
const TTwoToneTextCase TwoToneTextCases[] = {
    {"First", "EditTwoTone0", "1000", {1000, 7000, 4}, "Any two", "1000"},
    {"SecondWithExponent", "EditTwoTone1", "1.2e3", {60, 1200, 4}, "Any two", "1200"},
    {"Ratio", "EditTwoToneRatio", "0.5", {60, 7000, 0.5}, "Any two", "0.5"},
    {"TheStandardsOwnValue", "EditTwoToneRatio", "4", {60, 7000, 4}, "SMPTE", "4"},
    {"NotANumber", "EditTwoTone0", "abc", {60, 7000, 4}, "SMPTE", "60"},
    {"Zero", "EditTwoToneRatio", "0", {60, 7000, 4}, "SMPTE", "4"},
    {"Negative", "EditTwoTone1", "-300", {60, 7000, 4}, "SMPTE", "7000"},
    {"Empty", "EditTwoTone0", "", {60, 7000, 4}, "SMPTE", "60"},
};

class TwoToneTextTest : public SignalWindowTest, public testing::WithParamInterface<TTwoToneTextCase> {};

TEST_P(TwoToneTextTest, EachTextIsAppliedOnEnterAndTheTonesShownOnExit)
{
    const TTwoToneTextCase& Case = GetParam();
    OpenWith("");
    Pick(Combo("SignalBox"), "Two tones");
    ASSERT_EQ(Combo("TwoToneBox")->currentText(), "SMPTE");
    // The number is applied only on Enter, so the check reads the engine after the key.
    TypeAndEnter(Edit(Case.Box), Case.Typed);
    EXPECT_EQ(Engine().Signal().TwoTone, Case.Expected);
    EXPECT_EQ(Combo("TwoToneBox")->currentText(), Case.Choice);
    EXPECT_EQ(Edit(Case.Box)->Text().toStdString(), Case.Typed);  // the typed text stays while typing
    Leave(Edit(Case.Box));
    EXPECT_EQ(Edit(Case.Box)->Text().toStdString(), Case.Shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, TwoToneTextTest, testing::ValuesIn(TwoToneTextCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SignalWindowTest, AStandardPairSetsBothTonesAndTheRatio)
{
    OpenWith("");
    Pick(Combo("SignalBox"), "Two tones");
    Pick(Combo("TwoToneBox"), "CCIF");
    // CCIF fills all three boxes from its standard pair, 19000, 20000 and ratio 1.
    EXPECT_EQ(Engine().Signal().TwoTone, CcifTwoTone);
    EXPECT_EQ(Edit("EditTwoTone0")->Text(), "19000");
    EXPECT_EQ(Edit("EditTwoTone1")->Text(), "20000");
    EXPECT_EQ(Edit("EditTwoToneRatio")->Text(), "1");
    Pick(Combo("TwoToneBox"), "Any two");  // keeps the tones, for the boxes to change
    EXPECT_EQ(Engine().Signal().TwoTone, CcifTwoTone);
    Pick(Combo("TwoToneBox"), "SMPTE");
    // SMPTE puts back its own pair, and the second box shows 7000 again.
    EXPECT_EQ(Engine().Signal().TwoTone, SmpteTwoTone);
    EXPECT_EQ(Edit("EditTwoTone1")->Text(), "7000");
}

struct TModeCase {
    const char* Name;
    TSimDevice Device;
    const char* Modes;
    std::vector<QString> Offered;
    const char* ModeLabel;  // with CCIF's tones chosen
};

void PrintTo(const TModeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TwoToneModeTest : public SignalWindowTest, public testing::WithParamInterface<TModeCase> {};

// CCIF's 20 kHz needs a rate above 40 kHz; its tones kept from another mode play at their aliases, as the tone does,
// and the mode label says where.
TEST_P(TwoToneModeTest, CcifIsOfferedOnlyWhereHalfTheRateLiesAbove20kHz)
{
    const TModeCase& Case = GetParam();
    // The ini keeps CCIF's tones and limits the modes to one, which the device also plays.
    OpenWith(std::string("[Settings]\nsignal=two-tone\n[TwoTone]\nfirst=19000\nsecond=20000\nratio=1\n[Setup]\nmodes=")
                 + Case.Modes + "\n",
             Case.Device);
    EXPECT_EQ(Items("TwoToneBox"), Case.Offered);
    // The choice shows CCIF where it is offered (three items) and "Any two" otherwise, although
    // the CCIF tones are kept.
    EXPECT_EQ(Combo("TwoToneBox")->currentText(), Case.Offered.size() == 3 ? "CCIF" : "Any two");
    EXPECT_EQ(Engine().Signal().TwoTone, CcifTwoTone);
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), Case.ModeLabel);
}

// 48000 and 44100 give halves of 24000 and 22050, both above 20000 Hz. 32000 gives 16000, so 20000
// Hz is heard at 32000 − 20000 = 12000 Hz.
INSTANTIATE_TEST_SUITE_P(Modes, TwoToneModeTest,
                         testing::Values(TModeCase{"At48kHz",
                                                   {"Sim 48", 0, {{16, 48000, 2}}},
                                                   "16/48",
                                                   {"SMPTE", "CCIF", "Any two"},
                                                   "16-bit, 48 kHz, stereo"},
                                         TModeCase{"At44kHz",
                                                   {"Sim 44", 0, {{16, 44100, 2}}},
                                                   "16/44.1",
                                                   {"SMPTE", "CCIF", "Any two"},
                                                   "16-bit, 44.1 kHz, stereo"},
                                         TModeCase{"At32kHz",
                                                   {"Sim 32", 0, {{16, 32000, 2}}},
                                                   "16/32",
                                                   {"SMPTE", "Any two"},
                                                   "16-bit, 32 kHz, stereo\nheard at 12000 Hz"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- dither and independent channels ----

struct TDitherCase {
    const char* Name;
    TSimDevice Device;
    const char* Modes;
    bool Offered;
};

void PrintTo(const TDitherCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DitherTest : public SignalWindowTest, public testing::WithParamInterface<TDitherCase> {};

// Dither starts unchecked. It is enabled at 16 and 24 bits and disabled at 32 bits. Space toggles
// it, and the one choice holds for every signal.
TEST_P(DitherTest, DitherIsOffForEverySignalAndNotOfferedAt32Bits)
{
    const TDitherCase& Case = GetParam();
    OpenWith(std::string("[Setup]\nmodes=") + Case.Modes + "\n", Case.Device);
    TCheckBox* Dither = Check("CheckBoxDither");
    EXPECT_FALSE(Dither->Checked());
    EXPECT_FALSE(Engine().Signal().Dither);
    EXPECT_EQ(Dither->isEnabled(), Case.Offered);
    // At 32 bits the box is disabled, so there is nothing to toggle.
    if (!Case.Offered)
        return;
    QTest::keyClick(Dither, Qt::Key_Space);  // the keyboard's way
    EXPECT_TRUE(Engine().Signal().Dither);
    Pick(Combo("SignalBox"), "Pink noise");
    EXPECT_TRUE(Engine().Signal().Dither);  // one choice for every signal
    EXPECT_TRUE(Dither->Checked());
}

INSTANTIATE_TEST_SUITE_P(Widths, DitherTest,
                         testing::Values(TDitherCase{"At16Bits", {"Sim 16", 0, {{16, 48000, 2}}}, "16/48", true},
                                         TDitherCase{"At24Bits", {"Sim 24", 0, {{24, 96000, 2}}}, "24/96", true},
                                         TDitherCase{"At32Bits", {"Sim 32", 0, {{32, 48000, 2}}}, "32/48", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The choice made at 16 bits waits through a 32-bit mode, where it is not offered, and is kept.
TEST_F(SignalWindowTest, ADitherChosenElsewhereIsShownOffAt32BitsAndKept)
{
    OpenWith("[Settings]\ndither=1\n[Setup]\nmodes=32/48\n", {"Sim 32", 0, {{32, 48000, 2}}});
    // At 32 bits the box shows unchecked and disabled, yet the engine keeps the saved dither, and
    // closing the window writes "1" back.
    EXPECT_FALSE(Check("CheckBoxDither")->Checked());
    EXPECT_FALSE(Check("CheckBoxDither")->isEnabled());
    EXPECT_TRUE(Engine().Signal().Dither);
    Form->close();
    EXPECT_EQ(TProfileFile(IniPath()).ReadString("Settings", "dither"), "1");
}

TEST_F(SignalWindowTest, IndependentChannelsAreTheNoisesChoice)
{
    Open();
    Pick(Combo("SignalBox"), "White noise");
    // Independent channels start off. The same box serves both noises, so it stays checked and
    // visible after switching to pink.
    EXPECT_FALSE(Check("CheckBoxIndependent")->Checked());
    QTest::keyClick(Check("CheckBoxIndependent"), Qt::Key_Space);
    EXPECT_TRUE(Engine().Signal().IndependentChannels);
    Pick(Combo("SignalBox"), "Pink noise");  // the same box for both
    EXPECT_TRUE(Check("CheckBoxIndependent")->Checked());
    EXPECT_TRUE(Check("CheckBoxIndependent")->isVisible());
}

// ---- settings ----

TEST_F(SignalWindowTest, TheNoiseTheTwoTonesAndDitherAreSavedAndComeBack)
{
    Open();
    Pick(Combo("SignalBox"), "Two tones");
    TypeAndEnter(Edit("EditTwoTone0"), "997");
    TypeAndEnter(Edit("EditTwoTone1"), "1201.5");
    TypeAndEnter(Edit("EditTwoToneRatio"), "2");
    Pick(Combo("SignalBox"), "Pink noise");
    QTest::keyClick(Check("CheckBoxIndependent"), Qt::Key_Space);
    QTest::keyClick(Check("CheckBoxDither"), Qt::Key_Space);
    const uint64_t Seed = Engine().Signal().Seed;
    // Closing the window writes the settings, which TProfileFile then reads back from the ini.
    Form->close();
    const TProfileFile Saved(IniPath());
    EXPECT_EQ(Saved.ReadString("Settings", "signal"), "pink");
    EXPECT_EQ(Saved.ReadString("Settings", "dither"), "1");
    EXPECT_EQ(Saved.ReadString("Noise", "independent"), "1");
    EXPECT_EQ(Saved.ReadString("TwoTone", "first"), "997");
    EXPECT_EQ(Saved.ReadString("TwoTone", "second"), "1201.5");
    EXPECT_EQ(Saved.ReadString("TwoTone", "ratio"), "2");
    EXPECT_EQ(Saved.ReadString("Settings", "seed"), std::to_string(Seed));  // so that --seed repeats the noise

    // The window is destroyed, so that Open builds a new one from the saved ini alone.
    Form.reset();
    Open();
    EXPECT_EQ(Combo("SignalBox")->currentText(), "Pink noise");
    EXPECT_TRUE(Shown(NoiseControls));
    EXPECT_TRUE(Check("CheckBoxIndependent")->Checked());
    EXPECT_TRUE(Check("CheckBoxDither")->Checked());
    Pick(Combo("SignalBox"), "Two tones");
    EXPECT_EQ(Edit("EditTwoTone0")->Text(), "997");
    EXPECT_EQ(Edit("EditTwoTone1")->Text(), "1201.5");
    EXPECT_EQ(Edit("EditTwoToneRatio")->Text(), "2");
    // 997, 1201.5 and ratio 2 match no standard pair, so the list shows "Any two".
    EXPECT_EQ(Combo("TwoToneBox")->currentText(), "Any two");
}

}  // namespace
