// What assistive technology reads from both windows through Qt's accessibility interfaces, and the keyboard's way
// to the phase offset.
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

#include <QAccessible>
#include <QApplication>

#include "MainFormFixture.h"
#include "VarnelFormSetup.h"

namespace {

constexpr double ValueTolerance = 1e-9;    // in the value's own unit
constexpr double OffsetTolerance = 1e-12;  // radians

QAccessibleInterface* Accessible(QWidget* Control)
{
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Control);
    EXPECT_NE(Interface, nullptr) << Control->objectName().toStdString();
    return Interface;
}

// The control whose label Label is, as assistive technology finds it; empty when it has none.
std::string LabelOf(QAccessibleInterface* Control)
{
    for (const auto& [Other, Relation] : Control->relations(QAccessible::Label))
        return Other->object()->objectName().toStdString();
    return {};
}

struct TControlCase {
    const char* Control;  // object name
    const char* Name;     // what a screen reader says it is
    QAccessible::Role Role;
    const char* ValueText;  // the value as it is read, with its unit
    const char* Label;      // the visible label tied to it; empty: none
};

void PrintTo(const TControlCase& Case, std::ostream* Out) { *Out << Case.Control; }

std::string CaseName(const testing::TestParamInfo<TControlCase>& Info) { return Info.param.Control; }

void ExpectReads(QWidget& Window, const TControlCase& Case)
{
    QAccessibleInterface* Control = Accessible(FindNamed<QWidget>(Window, Case.Control));
    ASSERT_NE(Control, nullptr);
    EXPECT_EQ(Control->text(QAccessible::Name).toStdString(), Case.Name);
    EXPECT_EQ(Control->role(), Case.Role);
    EXPECT_EQ(Control->text(QAccessible::Value).toStdString(), Case.ValueText);
    EXPECT_EQ(LabelOf(Control), Case.Label);
}

// ---- the main window ----

// A stereo device and settings that give each control a value of its own: 1 kHz, levels apart, 45° apart.
class MainAccessibilityTest : public MainFormFixture {
protected:
    void OpenSet(const std::string& More = "")
    {
        WriteIni("[Settings]\nfreq=1000\nlevel0=-12\nlevel1=-20.5\npha_d=0.785398163397448\n" + More);
        UseDevices({StereoDevice()});
        Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    QAccessibleInterface* Control(const char* Name) const { return Accessible(Find<QWidget>(Name)); }
    QAccessibleValueInterface* Value(const char* Name) const { return Control(Name)->valueInterface(); }
};

class MainControlTest : public MainAccessibilityTest, public testing::WithParamInterface<TControlCase> {};

TEST_P(MainControlTest, ReadsItsNameRoleAndValueInTheUnitsShown)
{
    OpenSet();
    ExpectReads(*Form, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, MainControlTest,
    // Qt names a drop-down list on Linux by its selected item, else by its label; a screen reader reads the label
    // through the tie.
    testing::Values(
        TControlCase{"DevicesBox", "Sim stereo", QAccessible::ComboBox, "Sim stereo", "LabelDescDevice"},
        TControlCase{"PowerButton", "Power", QAccessible::CheckBox, "", ""},
        TControlCase{"TrackFrequency", "Frequency", QAccessible::Slider, "1000 Hz", ""},
        TControlCase{"EditFrequency", "Frequency in Hz", QAccessible::EditableText, "1000", "LabelFrequency"},
        TControlCase{"TonesBox", "Tone", QAccessible::ComboBox, "", "LabelTone"},
        TControlCase{"ButtonTone", "Nearest note", QAccessible::Button, "", ""},
        TControlCase{"ButtonRandom", "Random frequency", QAccessible::Button, "", ""},
        TControlCase{"TrackLevel0", "Left level", QAccessible::Slider, "-12.0 dB", ""},
        TControlCase{"TrackLevel1", "Right level", QAccessible::Slider, "-20.5 dB", ""},
        TControlCase{"EditLevel0", "Left level in dB", QAccessible::EditableText, "-12.0", "LabelDescLevel"},
        TControlCase{"EditLevel1", "Right level in dB", QAccessible::EditableText, "-20.5", ""},
        TControlCase{"CheckBoxLinked", "Linked levels", QAccessible::CheckBox, "", ""},
        TControlCase{"TrackPhaseDif", "Phase difference", QAccessible::Slider, "45°", "LabelDescPhaseDif"},
        TControlCase{"ButtonSetup", "Setup", QAccessible::Button, "", ""},
        TControlCase{"SineImage", "Phase offset", QAccessible::Slider, "0°", ""}),
    CaseName);

// The signal list and the sweep's controls, shown with a sweep whose every setting differs from its default.
class SweepControlTest : public MainAccessibilityTest, public testing::WithParamInterface<TControlCase> {};

TEST_P(SweepControlTest, ReadsItsNameRoleAndValueInTheUnitsShown)
{
    OpenSet("signal=sweep\n[Sweep]\nfrom=50\nto=5000\nlength=2.5\nlaw=linear\nrepeat=updown\n");
    ExpectReads(*Form, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SweepControlTest,
    testing::Values(
        TControlCase{"SignalBox", "Sweep", QAccessible::ComboBox, "Sweep", "LabelSignal"},
        TControlCase{"EditSweepFrom", "Sweep start in Hz", QAccessible::EditableText, "50", "LabelSweepFrom"},
        TControlCase{"EditSweepTo", "Sweep end in Hz", QAccessible::EditableText, "5000", "LabelSweepTo"},
        TControlCase{"EditSweepLength", "Sweep length in s", QAccessible::EditableText, "2.5", "LabelSweepLength"},
        TControlCase{"SweepLawBox", "Linear", QAccessible::ComboBox, "Linear", "LabelSweepLaw"},
        TControlCase{"SweepRepeatBox", "Up and down", QAccessible::ComboBox, "Up and down", "LabelSweepRepeat"}),
    CaseName);

// Noise's controls and the dither box, shown with pink noise whose every setting differs from its default.
class NoiseControlTest : public MainAccessibilityTest, public testing::WithParamInterface<TControlCase> {};

TEST_P(NoiseControlTest, ReadsItsNameRoleAndValueInTheUnitsShown)
{
    OpenSet("signal=pink\ndither=1\n[Noise]\nindependent=1\n");
    ExpectReads(*Form, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, NoiseControlTest,
    testing::Values(TControlCase{"SignalBox", "Pink noise", QAccessible::ComboBox, "Pink noise", "LabelSignal"},
                    TControlCase{"CheckBoxIndependent", "Independent channels", QAccessible::CheckBox, "", ""},
                    TControlCase{"CheckBoxDither", "TPDF dither", QAccessible::CheckBox, "", ""},
                    TControlCase{"LabelNoiseLimit", "Up to -16 dB: louder could clip", QAccessible::StaticText, "", ""},
                    TControlCase{"TrackLevel0", "Left level", QAccessible::Slider, "-16.0 dB", ""}),
    CaseName);

// The two tones' controls, shown with two tones of no standard pair.
class TwoToneControlTest : public MainAccessibilityTest, public testing::WithParamInterface<TControlCase> {};

TEST_P(TwoToneControlTest, ReadsItsNameRoleAndValueInTheUnitsShown)
{
    OpenSet("signal=two-tone\n[TwoTone]\nfirst=997\nsecond=1201.5\nratio=0.5\n");
    ExpectReads(*Form, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, TwoToneControlTest,
    testing::Values(TControlCase{"SignalBox", "Two tones", QAccessible::ComboBox, "Two tones", "LabelSignal"},
                    TControlCase{"TwoToneBox", "Any two", QAccessible::ComboBox, "Any two", "LabelTwoTone"},
                    TControlCase{"EditTwoTone0", "First tone in Hz", QAccessible::EditableText, "997", "LabelTwoTone0"},
                    TControlCase{"EditTwoTone1", "Second tone in Hz", QAccessible::EditableText, "1201.5",
                                 "LabelTwoTone1"},
                    TControlCase{"EditTwoToneRatio", "Amplitude ratio of the first tone to the second",
                                 QAccessible::EditableText, "0.5", "LabelTwoToneRatio"}),
    CaseName);

// Noise is offered only up to its highest level: the level sliders' range ends there.
TEST_F(MainAccessibilityTest, NoiseLevelsReadTheirHighestLevelAsTheMaximum)
{
    OpenSet("signal=white\n");
    for (const char* Name : {"TrackLevel0", "TrackLevel1"}) {
        QAccessibleValueInterface* Range = Value(Name);
        EXPECT_NEAR(Range->maximumValue().toDouble(), -2, ValueTolerance) << Name;
        EXPECT_NEAR(Range->minimumValue().toDouble(), -100, ValueTolerance) << Name;
        Range->setCurrentValue(0.0);
    }
    EXPECT_EQ(Engine().Level0(), -2);
    EXPECT_EQ(Engine().Level1(), -2);
}

struct TRangeCase {
    const char* Control;
    double Minimum, Maximum, Step, Current;
};

void PrintTo(const TRangeCase& Case, std::ostream* Out) { *Out << Case.Control; }

class MainRangeTest : public MainAccessibilityTest, public testing::WithParamInterface<TRangeCase> {};

TEST_P(MainRangeTest, ValuesAreNumbersInTheUnitsShown)
{
    OpenSet();
    QAccessibleValueInterface* Range = Value(GetParam().Control);
    ASSERT_NE(Range, nullptr);
    EXPECT_NEAR(Range->minimumValue().toDouble(), GetParam().Minimum, ValueTolerance);
    EXPECT_NEAR(Range->maximumValue().toDouble(), GetParam().Maximum, ValueTolerance);
    EXPECT_NEAR(Range->minimumStepSize().toDouble(), GetParam().Step, ValueTolerance);
    EXPECT_NEAR(Range->currentValue().toDouble(), GetParam().Current, ValueTolerance);
}

INSTANTIATE_TEST_SUITE_P(Controls, MainRangeTest,
                         testing::Values(TRangeCase{"TrackFrequency", 15, 30000, 0, 1000},
                                         TRangeCase{"TrackLevel0", -100, 0, 0.5, -12},
                                         TRangeCase{"TrackLevel1", -100, 0, 0.5, -20.5},
                                         TRangeCase{"TrackPhaseDif", -180, 180, 1, 45},
                                         TRangeCase{"SineImage", std::numeric_limits<double>::lowest(),
                                                    std::numeric_limits<double>::max(), 1, 0}),
                         [](const auto& Info) { return std::string(Info.param.Control); });

// Assistive technology sets a value in its unit, and "increase" (one step up) makes a level louder.
TEST_F(MainAccessibilityTest, SettingAValueSetsTheToneInItsUnit)
{
    OpenSet();
    QAccessibleValueInterface* Left = Value("TrackLevel0");
    Left->setCurrentValue(Left->currentValue().toDouble() + Left->minimumStepSize().toDouble());
    EXPECT_DOUBLE_EQ(Engine().Level0(), -11.5);
    EXPECT_EQ(Edit("EditLevel0")->Text(), "-11.5");
    Value("TrackFrequency")->setCurrentValue(440.0);
    EXPECT_NEAR(Engine().Frequency(), 440, 0.05);
    Value("TrackPhaseDif")->setCurrentValue(-90.0);
    EXPECT_EQ(Label("LabelPhaseDif")->Caption(), "-90°");
    EXPECT_EQ(Control("TrackPhaseDif")->text(QAccessible::Value), "-90°");
}

TEST_F(MainAccessibilityTest, PowerReadsAsAToggleThatIsCheckedWhileTheTonePlays)
{
    OpenSet();
    QAccessibleInterface* Switch = Control("PowerButton");
    EXPECT_TRUE(Switch->state().checkable);
    EXPECT_FALSE(Switch->state().checked);
    EXPECT_FALSE(Button("PowerButton")->isDown());
    Switch->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(Engine().Active());
    EXPECT_TRUE(Switch->state().checked);
    EXPECT_FALSE(Button("PowerButton")->isCheckable());  // a click asks; the engine says whether it is on
    Power();
    ASSERT_FALSE(Engine().Active());
    EXPECT_FALSE(Switch->state().checked);
}

// ---- the phase offset from the keyboard ----

struct TOffsetKey {
    Qt::Key Key;
    int Degrees;  // the offset after the key
};

class PhaseOffsetKeyTest : public MainAccessibilityTest {
protected:
    // Device list and Setup are locked while the tone plays, and the other signals' controls are hidden with the
    // tone: the dither box is the last control before the picture then.
    void OpenRunningWithFocusOnTheDitherBox()
    {
        OpenSet();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Power();
        ASSERT_TRUE(Engine().Active());
        Find<TCheckBox>("CheckBoxDither")->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), Find<TCheckBox>("CheckBoxDither"));
    }

    TPaintBox* Picture() const { return Find<TPaintBox>("SineImage"); }
    bool LabelsShown() const
    {
        return Label("LabelPhaseOffset")->isVisible() && Label("LabelDescPhaseOffset")->isVisible();
    }
};

TEST_F(PhaseOffsetKeyTest, TabReachesThePictureAndKeysMoveTheOffsetWithItsLabels)
{
    OpenRunningWithFocusOnTheDitherBox();
    ASSERT_FALSE(LabelsShown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Picture());
    EXPECT_TRUE(LabelsShown());
    EXPECT_EQ(Label("LabelPhaseOffset")->Caption(), "0°");

    const TOffsetKey Keys[] = {{Qt::Key_Right, 1},     {Qt::Key_Right, 2},    {Qt::Key_Left, 1},
                               {Qt::Key_PageDown, 11}, {Qt::Key_PageUp, 1},   {Qt::Key_Up, 0},
                               {Qt::Key_Up, -1},       {Qt::Key_PageUp, -11}, {Qt::Key_Down, -10}};
    for (const TOffsetKey& Step : Keys) {
        QTest::keyClick(Picture(), Step.Key);
        const QString Shown = QString::number(Step.Degrees) + QChar(0x00B0);
        EXPECT_NEAR(Engine().PhaseOffset(), Step.Degrees * std::numbers::pi / 180, OffsetTolerance) << Step.Key;
        EXPECT_EQ(Label("LabelPhaseOffset")->Caption(), Shown) << Step.Key;
        EXPECT_TRUE(LabelsShown()) << Step.Key;
        EXPECT_EQ(Control("SineImage")->text(QAccessible::Value), Shown) << Step.Key;
        EXPECT_EQ(QApplication::focusWidget(), Picture()) << Step.Key;  // the keys stay with the picture
    }

    QTest::keyClick(Picture(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "PowerButton");  // round to the start
    EXPECT_FALSE(LabelsShown());
}

TEST_F(PhaseOffsetKeyTest, WhileStoppedKeysShowTheOffsetAndMoveNothing)
{
    OpenRunningWithFocusOnTheDitherBox();
    Power();
    ASSERT_FALSE(Engine().Active());
    Picture()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Picture(), Qt::Key_PageDown);
    EXPECT_EQ(Engine().PhaseOffset(), 0);
    EXPECT_TRUE(LabelsShown());
    EXPECT_EQ(Label("LabelPhaseOffset")->Caption(), "0°");
}

TEST_F(PhaseOffsetKeyTest, AssistiveTechnologySetsTheOffsetInDegrees)
{
    OpenRunningWithFocusOnTheDitherBox();
    Control("SineImage")->valueInterface()->setCurrentValue(30.0);
    EXPECT_NEAR(Engine().PhaseOffset(), std::numbers::pi / 6, OffsetTolerance);
    EXPECT_EQ(Control("SineImage")->text(QAccessible::Value), "30°");
}

// ---- the setup dialog ----

class SetupControlTest : public testing::TestWithParam<TControlCase> {
protected:
    TSetupForm Dialog;
};

TEST_P(SetupControlTest, ReadsItsNameRoleAndValueInTheUnitsShown) { ExpectReads(Dialog, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Controls, SetupControlTest,
    testing::Values(TControlCase{"EditFormats", "Modes", QAccessible::EditableText, "", "LabelDescFormats"},
                    TControlCase{"TrackLatency", "Latency", QAccessible::Slider, "50 ms", "LabelDescLatency"},
                    TControlCase{"TrackPrebuffer", "Pre-buffer", QAccessible::Slider, "500 ms", "LabelDescPrebuffer"},
                    TControlCase{"ButtonDefault", "Default setup", QAccessible::Button, "", ""}),
    CaseName);

// A screen reader announces a window or a dialog by its role: the main window is a window (AT-SPI's "frame"), the
// setup a dialog; a plain widget would be a part of a window ("filler").
TEST_F(MainAccessibilityTest, TheWindowIsAWindowAndTheSetupADialog)
{
    OpenSet();
    EXPECT_EQ(Accessible(Form.get())->role(), QAccessible::Window);
    EXPECT_EQ(Accessible(Form.get())->text(QAccessible::Name), "Varnel");
    TSetupForm Dialog(Form.get());
    EXPECT_EQ(Accessible(&Dialog)->role(), QAccessible::Dialog);
}

TEST(SetupAccessibilityTest, TheTracksReadAndSetMilliseconds)
{
    TSetupForm Dialog;
    QAccessibleValueInterface* Latency = Accessible(Dialog.TrackLatency())->valueInterface();
    ASSERT_NE(Latency, nullptr);
    EXPECT_EQ(Latency->minimumValue().toDouble(), 50);
    EXPECT_EQ(Latency->maximumValue().toDouble(), 250);
    Latency->setCurrentValue(120.0);
    EXPECT_EQ(Dialog.TrackLatency()->Position(), 120);
    EXPECT_EQ(FindNamed<TLabel>(Dialog, "LabelLatency")->Caption(), "120 ms");
}

}  // namespace
