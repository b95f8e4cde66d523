// Device list, mode label and the Power button with the controls it locks.
#include "MainFormFixture.h"
#include "WindowPixels.h"

namespace {

// Each case pairs a format with the text ModeText must give for it.
struct TModeCase {
    const char* Name;
    TPCMFormat Mode;
    const char* Text;
};

class ModeTextTest : public testing::TestWithParam<TModeCase> {};

TEST_P(ModeTextTest, ShowsBitsKilohertzAndChannels)
{
    // The '.' passed in is the decimal separator, which shows in the 11025 Hz case as "11.025
    // kHz".
    EXPECT_EQ(ModeText(GetParam().Mode, '.').toStdString(), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTextTest,
                         testing::Values(TModeCase{"Stereo96", {24, 96000, 2}, "24-bit, 96 kHz, stereo"},
                                         TModeCase{"Mono48", {16, 48000, 1}, "16-bit, 48 kHz, mono"},
                                         TModeCase{"Odd11k", {8, 11025, 2}, "8-bit, 11.025 kHz, stereo"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

class DeviceTest : public MainFormFixture {
protected:
    QString ModeLabel() const { return Label("LabelPCMParams")->Caption(); }
    bool PowerEnabled() const { return Button("PowerButton")->isEnabled(); }
};

// With no devices, nothing is selected (index -1) and the mode is unknown. Power is disabled, and
// calling Power still leaves the engine off.
TEST_F(DeviceTest, WithoutDevicesNothingIsSelectedAndPowerIsOff)
{
    Open();
    EXPECT_EQ(Combo("DevicesBox")->count(), 0);
    EXPECT_EQ(Combo("DevicesBox")->ItemIndex(), -1);
    EXPECT_EQ(ModeLabel(), "Unknown mode.");
    EXPECT_FALSE(PowerEnabled());
    Power();
    EXPECT_FALSE(Engine().Active());
}

struct TSavedNameCase {
    const char* Name;
    const char* Saved;
    int Selected;
};

class SavedDeviceTest : public DeviceTest, public testing::WithParamInterface<TSavedNameCase> {};

// Two devices share the name Beta. Saving "Beta" selects index 2, the later one. "beta" in another
// case and the unknown "Gamma" both fall back to index 0. The engine's DeviceID must follow the
// selected index.
TEST_P(SavedDeviceTest, SelectsTheLastDeviceOfExactlyThatName)
{
    UseDevices({StereoDevice("Alpha"), StereoDevice("Beta"), StereoDevice("Beta")});
    WriteIni(std::string("[Settings]\ndevice=") + GetParam().Saved + "\n");
    Open();
    EXPECT_EQ(Combo("DevicesBox")->count(), 3);
    EXPECT_EQ(Combo("DevicesBox")->ItemIndex(), GetParam().Selected);
    EXPECT_EQ(Engine().DeviceID(), static_cast<uint32_t>(GetParam().Selected));
}

INSTANTIATE_TEST_SUITE_P(Names, SavedDeviceTest,
                         testing::Values(TSavedNameCase{"Unknown", "Gamma", 0}, TSavedNameCase{"First", "Alpha", 0},
                                         TSavedNameCase{"Twice", "Beta", 2}, TSavedNameCase{"OtherCase", "beta", 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(DeviceTest, FirstPlayableModeOfTheListIsChosen)
{
    UseDevices({StereoDevice()});
    Open();
    EXPECT_EQ(ModeLabel(), "16-bit, 48 kHz, stereo");
    EXPECT_EQ(Engine().Mode(), (TPCMFormat{16, 48000, 2}));
    EXPECT_TRUE(PowerEnabled());
}

TEST_F(DeviceTest, AListThatTheDeviceCannotPlayDisablesPower)
{
    UseDevices({StereoDevice()});
    // None of these modes is playable on the device, so no mode is chosen and Power stays off.
    WriteIni("[Setup]\nmodes=24/96; 24/48\n");
    Open();
    EXPECT_EQ(ModeLabel(), "Unknown mode.");
    EXPECT_FALSE(PowerEnabled());
}

TEST_F(DeviceTest, PickingAnotherDeviceChoosesItsMode)
{
    UseDevices({StereoDevice(), MonoDevice()});
    Open();
    // The engine's DeviceID becomes 1, the index of the mono device.
    Pick(Combo("DevicesBox"), "Sim mono");
    EXPECT_EQ(ModeLabel(), "16-bit, 48 kHz, mono");
    EXPECT_EQ(Engine().DeviceID(), 1u);
}

class PowerTest : public DeviceTest {
protected:
    bool Enabled(const char* Name) const { return Find<QWidget>(Name)->isEnabled(); }
};

TEST_F(PowerTest, StereoOutputLocksTheDeviceAndSetupOnly)
{
    UseDevices({StereoDevice()});
    Open();
    // The phase set before the start shows that a stereo start keeps it as it is and leaves the
    // levels unlinked.
    Track("TrackPhaseDif")->SetPosition(45);
    Power();
    ASSERT_TRUE(Engine().Active());
    EXPECT_FALSE(Enabled("DevicesBox"));
    EXPECT_FALSE(Enabled("ButtonSetup"));
    EXPECT_TRUE(Enabled("TrackPhaseDif"));
    EXPECT_TRUE(Enabled("CheckBoxLinked"));
    EXPECT_EQ(Track("TrackPhaseDif")->Position(), 45);
    EXPECT_FALSE(Linked()->Checked());
    Power();
    EXPECT_FALSE(Engine().Active());
    EXPECT_TRUE(Enabled("DevicesBox"));
    EXPECT_TRUE(Enabled("ButtonSetup"));
}

TEST_F(PowerTest, MonoOutputZeroesThePhaseLinksAndLocksThePhaseControls)
{
    UseDevices({MonoDevice()});
    Open();
    Track("TrackPhaseDif")->SetPosition(45);
    Type(Edit("EditLevel0"), "-6");
    Power();
    ASSERT_TRUE(Engine().Active());
    EXPECT_EQ(Engine().PhaseDif(), 0);
    EXPECT_EQ(Label("LabelPhaseDif")->Caption(), "0°");
    EXPECT_TRUE(Linked()->Checked());
    EXPECT_EQ(Engine().Level0(), Engine().Level1());
    // Linking makes both engine levels equal, and the second edit shows the linked value at full
    // precision.
    EXPECT_EQ(Edit("EditLevel1")->Text(), "-8.49022499567306");
    for (const char* Name : {"LabelDescPhaseDif", "TrackPhaseDif", "LabelPhaseDif", "CheckBoxLinked"})
        EXPECT_FALSE(Enabled(Name)) << Name;

    // After the stop, the phase controls are enabled again, but the zeroed phase and the link made
    // at the start remain.
    Power();
    for (const char* Name : {"LabelDescPhaseDif", "TrackPhaseDif", "LabelPhaseDif", "CheckBoxLinked"})
        EXPECT_TRUE(Enabled(Name)) << Name;
    EXPECT_EQ(Track("TrackPhaseDif")->Position(), 0);
    EXPECT_TRUE(Linked()->Checked());
}

TEST_F(PowerTest, AFailedStartLeavesEverythingReadyForAnotherTry)
{
    UseDevices({StereoDevice()});
    Open();
    // With opening made to fail, the window must look as it did before the start. Clearing the
    // failure must let the next Power start normally.
    Driver->FailOpen(true);
    Power();
    EXPECT_FALSE(Engine().Active());
    EXPECT_TRUE(PowerEnabled());
    EXPECT_TRUE(Enabled("DevicesBox"));
    EXPECT_EQ(Form->Caption(), "Varnel");
    EXPECT_EQ(ModeLabel(), "Device did not open.");
    Driver->FailOpen(false);
    Power();
    EXPECT_TRUE(Engine().Active());
    EXPECT_EQ(ModeLabel(), "16-bit, 48 kHz, stereo");
}

// Power shows its state to the eye too: drawn checked while the tone plays, in its place and size.
TEST_F(PowerTest, LooksOnWhileTheTonePlays)
{
    UseDevices({StereoDevice()});
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QPushButton* Switch = Button("PowerButton");
    const QRect Place = Switch->geometry();
    const auto Look = [&] {
        // Each look repaints at once and copies the button's rectangle from the window, so the
        // pixels compared reflect only the drawn state.
        Switch->clearFocus();  // its focus frame is no part of its state
        Switch->repaint();
        return WindowPixels(*Form, Place);
    };
    const QImage Off = Look();
    Power();
    ASSERT_TRUE(Engine().Active());
    const QImage On = Look();
    // A null image would make the comparisons below meaningless.
    ASSERT_FALSE(Off.isNull());
    EXPECT_NE(On, Off);
    EXPECT_EQ(Switch->geometry(), Place);
    Power();
    // Once stopped, the button must be drawn pixel for pixel as it was before the start.
    EXPECT_EQ(Look(), Off);
}

// The steps after the start follow the engine's state, not the request: a mono output that did not start
// neither zeroes nor links nor locks anything.
TEST_F(PowerTest, AFailedMonoStartLeavesThePhaseControlsUntouched)
{
    UseDevices({MonoDevice()});
    Open();
    Track("TrackPhaseDif")->SetPosition(45);
    Type(Edit("EditLevel0"), "-6");
    // The phase is captured before the failed start, so it can be compared after it.
    const double PhaseDif = Engine().PhaseDif();
    Driver->FailOpen(true);
    Power();
    ASSERT_FALSE(Engine().Active());
    EXPECT_EQ(Track("TrackPhaseDif")->Position(), 45);
    EXPECT_EQ(Engine().PhaseDif(), PhaseDif);
    EXPECT_FALSE(Linked()->Checked());
    // The levels are still -6 and -12, so the failed start linked nothing.
    EXPECT_EQ(Engine().Level0(), -6);
    EXPECT_EQ(Engine().Level1(), -12);
    for (const char* Name : {"LabelDescPhaseDif", "TrackPhaseDif", "LabelPhaseDif", "CheckBoxLinked", "DevicesBox",
                             "ButtonSetup", "PowerButton"})
        EXPECT_TRUE(Enabled(Name)) << Name;
}

}  // namespace
