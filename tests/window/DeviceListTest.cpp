// The device list: whole names found again from the settings file, descriptions as tool tips, and devices that
// come and go between two openings of the list.
#include <QHelpEvent>

#include "MainFormFixture.h"
#include "ProfileFile.h"
#include "ToneSettings.h"

namespace {

// Two names that agree in their first 31 bytes, as plughw:CARD=<a 15-character card id>,DEV=0 and DEV=1 do.
const std::string LongName0 = "plughw:CARD=ABCDEFGHIJKLMNO,DEV=0";
const std::string LongName1 = "plughw:CARD=ABCDEFGHIJKLMNO,DEV=1";
const std::string CutName = LongName0.substr(0, 31);  // as earlier versions stored either

struct TWantedCase {
    const char* Name;
    std::vector<std::string> Names;
    std::string Wanted;
    int Index;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TWantedCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TWantedCase WantedCases[] = {
    {"WholeName", {"default", LongName0, LongName1}, LongName1, 2},
    {"LastOfEqualNames", {"default", "pulse", "pulse", "null"}, "pulse", 2},
    {"NoneIsTheFirst", {"default", "pulse"}, "gone", 0},
    {"OtherCaseIsNone", {"default", "pulse"}, "Pulse", 0},
    {"EmptyNameIsNone", {"default", "pulse"}, "", 0},
    {"NoDevices", {}, "pulse", 0},
    {"CutNameOfOneDevice", {"default", LongName0, "null"}, CutName, 1},
    {"CutNameOfTwoDevicesIsNone", {"default", LongName0, LongName1}, CutName, 0},
    {"CutNameThatIsAlsoAWholeName", {CutName, LongName0}, CutName, 0},
    {"ShorterPrefixIsNone", {"default", LongName0}, LongName0.substr(0, 20), 0},
    {"CutBetweenCharacters", {"x", std::string(30, 'a') + "\xC3\xA9\xC3\xA9"}, std::string(30, 'a'), 1},
};

class WantedDeviceTest : public testing::TestWithParam<TWantedCase> {};

TEST_P(WantedDeviceTest, ChoosesByWholeNameThenByEarlierCutThenTheFirst)
{
    EXPECT_EQ(WantedDeviceIndex(GetParam().Names, GetParam().Wanted), GetParam().Index);
}

INSTANTIATE_TEST_SUITE_P(Names, WantedDeviceTest, testing::ValuesIn(WantedCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

class DeviceListTest : public MainFormFixture {
protected:
    QStringList Items() const
    {
        QStringList Names;
        for (int Index = 0; Index < Combo("DevicesBox")->count(); ++Index)
            Names << Combo("DevicesBox")->itemText(Index);
        return Names;
    }
    QString Selected() const { return Combo("DevicesBox")->currentText(); }
    QString ModeLabel() const { return Label("LabelPCMParams")->Caption(); }

    // Saves the settings as the close does and returns the device they hold.
    std::string SavedDevice()
    {
        Form->close();
        return TProfileFile(IniPath()).ReadText("Settings", "device", "?");
    }
};

class WholeNameTest : public DeviceListTest, public testing::WithParamInterface<std::string> {};

TEST_P(WholeNameTest, IsShownStoredAndRestoredWhole)
{
    UseDevices({StereoDevice("default"), StereoDevice(LongName0), StereoDevice(LongName1)});
    WriteIni("[Settings]\ndevice=" + GetParam() + "\n");
    Open();
    EXPECT_EQ(Items(), (QStringList{"default", QString::fromStdString(LongName0), QString::fromStdString(LongName1)}));
    EXPECT_EQ(Selected().toStdString(), GetParam());
    EXPECT_EQ(Engine().DeviceName(), GetParam());
    EXPECT_EQ(SavedDevice(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Names, WholeNameTest, testing::Values(LongName0, LongName1),
                         [](const auto& Info) { return "Dev" + Info.param.substr(Info.param.size() - 1); });

// A name that an earlier version cut to 31 bytes is found again, and stored whole from then on.
TEST_F(DeviceListTest, NameCutByAnEarlierVersionSelectsItsOneDevice)
{
    UseDevices({StereoDevice("default"), StereoDevice(LongName1)});
    WriteIni("[Settings]\ndevice=" + CutName + "\n");
    Open();
    EXPECT_EQ(Selected().toStdString(), LongName1);
    EXPECT_EQ(SavedDevice(), LongName1);
}

TEST_F(DeviceListTest, DescriptionIsTheToolTipOfItsEntryAndOfTheBox)
{
    UseDevices({{"default", 0, {{16, 48000, 2}}, "Default output"},
                {"hw:CARD=PCH,DEV=0", 0, {}, "HDA Intel PCH"},
                {"null", 0, {{16, 48000, 2}}, ""}});
    Open();
    TComboBox* Box = Combo("DevicesBox");
    EXPECT_EQ(Box->ItemHint(0), "Default output");
    EXPECT_EQ(Box->ItemHint(1), "HDA Intel PCH");
    EXPECT_EQ(Box->ItemHint(2), "");
    EXPECT_EQ(Box->toolTip(), "Default output");
    Pick(Box, "hw:CARD=PCH,DEV=0");
    EXPECT_EQ(Box->toolTip(), "HDA Intel PCH");
    Pick(Box, "null");
    EXPECT_EQ(Box->toolTip(), "");
}

// The desktop's default output changes while the list stays as it is: the list's tool tip says so as it shows.
TEST_F(DeviceListTest, ToolTipIsReadAnewAsItShows)
{
    UseDevices({{"default", 0, {{16, 48000, 2}}, "Default output, now Speakers"}, StereoDevice("null")});
    Open();
    TComboBox* Box = Combo("DevicesBox");
    ASSERT_EQ(Box->toolTip(), "Default output, now Speakers");
    Driver->ChangeDevices({{"default", 0, {{16, 48000, 2}}, "Default output, now Headset"}, StereoDevice("null")});
    QHelpEvent Hover(QEvent::ToolTip, QPoint(2, 2), Box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(Box, &Hover);
    EXPECT_EQ(Box->toolTip(), "Default output, now Headset");
    EXPECT_EQ(Box->ItemHint(0), "Default output, now Headset");
    EXPECT_EQ(Selected(), "default");
}

class DevicesComeAndGo : public DeviceListTest {
protected:
    void SetUp() override
    {
        UseDevices({StereoDevice("default"), StereoDevice("usb"), StereoDevice("pulse")});
        Open();
    }

    // Opens the list with the mouse, as a user would, and closes it again.
    void OpenList() const
    {
        QTest::mouseClick(Combo("DevicesBox"), Qt::LeftButton);
        Combo("DevicesBox")->hidePopup();
    }
};

TEST_F(DevicesComeAndGo, OpeningTheListFindsThemAndKeepsTheSelectionByName)
{
    Pick(Combo("DevicesBox"), "pulse");
    Driver->ChangeDevices({StereoDevice("default"), StereoDevice("hdmi"), MonoDevice("pulse")});
    EXPECT_EQ(Items(), (QStringList{"default", "usb", "pulse"}));  // nothing happens before the list opens
    OpenList();
    EXPECT_EQ(Items(), (QStringList{"default", "hdmi", "pulse"}));
    EXPECT_EQ(Selected(), "pulse");
    EXPECT_EQ(Engine().DeviceID(), 2u);
    EXPECT_EQ(ModeLabel(), "16-bit, 48 kHz, mono");  // checked again, as a selection would
}

// The user's device is gone for a while (its server stopped, its card unplugged): the first entry stands in, but the
// settings keep the device chosen, which is selected again when it is back.
TEST_F(DevicesComeAndGo, SelectedDeviceGoneSelectsTheFirstAndKeepsItsName)
{
    Pick(Combo("DevicesBox"), "usb");
    Driver->ChangeDevices({{"default", 0, {}}, StereoDevice("pulse")});
    OpenList();
    EXPECT_EQ(Items(), (QStringList{"default", "pulse"}));
    EXPECT_EQ(Selected(), "default");
    EXPECT_EQ(Engine().DeviceID(), 0u);
    EXPECT_EQ(ModeLabel(), "Unknown mode.");
    EXPECT_FALSE(Button("PowerButton")->isEnabled());
    OpenList();
    Driver->ChangeDevices({StereoDevice("default"), StereoDevice("pulse"), StereoDevice("usb")});
    OpenList();
    EXPECT_EQ(Selected(), "usb");
    EXPECT_EQ(Engine().DeviceID(), 2u);
    EXPECT_EQ(SavedDevice(), "usb");
}

TEST_F(DevicesComeAndGo, AbsentDeviceIsSavedUntilTheUserPicksAnother)
{
    Pick(Combo("DevicesBox"), "usb");
    Driver->ChangeDevices({StereoDevice("default"), StereoDevice("pulse")});
    OpenList();
    ASSERT_EQ(Selected(), "default");
    Power();  // playing on the stand-in is no choice of it
    Power();
    EXPECT_EQ(SavedDevice(), "usb");

    Open();  // the next start, with the device still away
    EXPECT_EQ(Selected(), "default");
    Pick(Combo("DevicesBox"), "pulse");
    EXPECT_EQ(SavedDevice(), "pulse");
}

TEST_F(DevicesComeAndGo, WhileOutputRunsTheListIsNotMadeAnew)
{
    Power();
    ASSERT_TRUE(Engine().Active());
    const size_t Rescans = Driver->Rescans();
    Driver->ChangeDevices({StereoDevice("hdmi")});
    Combo("DevicesBox")->showPopup();  // disabled for the user; code that opens it finds the list unchanged
    Combo("DevicesBox")->hidePopup();
    EXPECT_EQ(Driver->Rescans(), Rescans);
    EXPECT_EQ(Items(), (QStringList{"default", "usb", "pulse"}));
}

}  // namespace
