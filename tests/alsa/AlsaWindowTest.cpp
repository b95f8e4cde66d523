// The main window over ALSA's hinted PCMs of the test configuration: the system default first, whole names
// restored from the settings file, descriptions as tool tips, and mode labels that name what the card receives.
#include <memory>
#include <string>

#include "AlsaWaveOut.h"
#include "MainFormFixture.h"
#include "ProfileFile.h"

namespace {

const std::string LongName0 = "varnel_two_pcms_share_these_31_bytes_0";
const std::string LongName1 = "varnel_two_pcms_share_these_31_bytes_1";

class AlsaWindow : public MainFormFixture {
protected:
    void SetUp() override
    {
        Alsa = std::make_unique<TAlsaWaveOut>();
        UseWaveOutDriver(Alsa.get());
    }

    QString Selected() const { return Combo("DevicesBox")->currentText(); }
    QString ModeLabel() const { return Label("LabelPCMParams")->Caption(); }

    // Saves the settings as the close does and returns the device they hold.
    std::string SavedDevice()
    {
        Form->close();
        return TProfileFile(IniPath()).ReadText("Settings", "device", "?");
    }

    std::unique_ptr<TAlsaWaveOut> Alsa;  // outlives the window, which the fixture's TearDown destroys
};

// ALSA hints "null" first; a first start must not play into it, nor open a PCM that would start a server.
TEST_F(AlsaWindow, FirstStartSelectsTheSystemDefaultAndPlaysThroughIt)
{
    Open();
    TComboBox* Box = Combo("DevicesBox");
    ASSERT_EQ(Box->count(), 8);
    EXPECT_EQ(Box->ItemIndex(), 0);
    EXPECT_EQ(Selected(), "default");
    EXPECT_EQ(Box->itemText(Box->count() - 2), "null");
    EXPECT_EQ(Box->itemText(Box->count() - 1), "varnel_jack");  // never asked, so never the first choice
    EXPECT_EQ(ModeLabel(), "24-bit, 96 kHz, stereo");
    Power();
    EXPECT_TRUE(Engine().Active());
    Power();
    EXPECT_FALSE(Engine().Active());
    EXPECT_EQ(SavedDevice(), "default");
}

class AlsaWholeName : public AlsaWindow, public testing::WithParamInterface<std::string> {};

TEST_P(AlsaWholeName, IsRestoredFromTheSettingsFileAndStoredWhole)
{
    WriteIni("[Settings]\ndevice=" + GetParam() + "\n");
    Open();
    EXPECT_EQ(Selected().toStdString(), GetParam());
    EXPECT_EQ(Engine().DeviceName(), GetParam());
    EXPECT_EQ(SavedDevice(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Names, AlsaWholeName, testing::Values(LongName0, LongName1),
                         [](const auto& Info) { return "Pcm" + Info.param.substr(Info.param.size() - 1); });

TEST_F(AlsaWindow, HintDescriptionIsTheToolTip)
{
    Open();
    TComboBox* Box = Combo("DevicesBox");
    for (int Index = 0; Index < Box->count(); ++Index) {
        TWaveOutDevice Device;
        ASSERT_EQ(Alsa->GetDevice(static_cast<uint32_t>(Index), Device), MMSYSERR_NOERROR);
        EXPECT_FALSE(Device.Description.empty()) << Device.Name;
        EXPECT_EQ(Box->ItemHint(Index).toStdString(), Device.Description) << Device.Name;
    }
    EXPECT_EQ(Box->toolTip(), "Default output of the test configuration");
    Pick(Box, "varnel_fixed");
    EXPECT_EQ(Box->toolTip(), "Plays 16-bit 48 kHz stereo only");
}

struct TLabelCase {
    const char* Name;
    const char* Modes;
    const char* Label;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TLabelCase& Case, std::ostream* Out) { *Out << Case.Name; }

class AlsaModeLabel : public AlsaWindow, public testing::WithParamInterface<TLabelCase> {};

// The plug PCM would convert anything into the card's one mode; the label names the mode the card receives.
TEST_P(AlsaModeLabel, NamesWhatTheCardReceives)
{
    WriteIni(std::string("[Settings]\ndevice=varnel_fixed\n[Setup]\nmodes=") + GetParam().Modes + "\n");
    Open();
    ASSERT_EQ(Selected(), "varnel_fixed");
    EXPECT_EQ(ModeLabel(), GetParam().Label);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AlsaModeLabel,
    testing::Values(TLabelCase{"DefaultList", "24/96; 16/48; 16/44.1; 16/48 m", "16-bit, 48 kHz, stereo"},
                    TLabelCase{"NothingTheCardPlays", "24/48; 32/48 m; 8/48 m; 16/48 m; 16/44.1", "Unknown mode."}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
