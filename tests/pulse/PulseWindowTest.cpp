// The main window over the sound server's outputs and ALSA's PCMs, as the program lists them: a device that will
// not open at Power, and the user's device while its server is away.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <QHelpEvent>

#include "AlsaWaveOut.h"
#include "MainFormFixture.h"
#include "ProfileFile.h"
#include "PulseDaemon.h"
#include "PulseWaveOut.h"
#include "WaveOutRegistry.h"

namespace {

const TNullSink Main{"varnel_test", "Varnel test output"};
const TNullSink Headset{"varnel_headset", "USB Headset"};

// The program's composition (the server's outputs, then ALSA's PCMs of the test configuration) on a private daemon.
class PulseWindow : public MainFormFixture {
protected:
    void SetUp() override
    {
        std::vector<std::unique_ptr<TWaveOutDriver>> Backends;
        Backends.push_back(std::make_unique<TPulseWaveOut>(Daemon.Server()));
        Backends.push_back(
            std::make_unique<TAlsaWaveOut>(TAlsaWaveOut::TWithout{TPulseWaveOut::ServerRoutedAlsaPcms()}));
        Registry = std::make_unique<TWaveOutRegistry>(std::move(Backends));
        UseWaveOutDriver(Registry.get());
    }

    void TearDown() override
    {
        MainFormFixture::TearDown();
        Registry.reset();
        unsetenv("VARNEL_TEST_SLAVE");
    }

    QString Selected() const { return Combo("DevicesBox")->currentText(); }
    QString ModeLabel() const { return Label("LabelPCMParams")->Caption(); }
    bool PowerEnabled() const { return Button("PowerButton")->isEnabled(); }

    void OpenList() const
    {
        QTest::mouseClick(Combo("DevicesBox"), Qt::LeftButton);
        Combo("DevicesBox")->hidePopup();
    }

    std::string SavedDevice()
    {
        Form->close();
        return TProfileFile(IniPath()).ReadText("Settings", "device", "?");
    }

    TPulseDaemon Daemon{{Main, Headset}};
    std::unique_ptr<TWaveOutRegistry> Registry;  // outlives the window
};

struct TOpenFailure {
    const char* Name;
    const char* Device;  // as the settings file names it
    const char* Label;   // the selected entry
    std::function<void(TPulseDaemon&)> Break;
    std::function<void(TPulseDaemon&)> Mend;
};

void PrintTo(const TOpenFailure& Case, std::ostream* Out) { *Out << Case.Name; }

class DeviceThatWillNotOpen : public PulseWindow, public testing::WithParamInterface<TOpenFailure> {};

// Power says why nothing plays, in the mode label as a lost device does; it stays usable, and plays once the
// device is back.
TEST_P(DeviceThatWillNotOpen, SaysSoAndPlaysOnceItIsBack)
{
    WriteIni(std::string("[Settings]\ndevice=") + GetParam().Device + "\n[Setup]\nmodes=16/48\n");
    Open();
    ASSERT_EQ(Selected(), GetParam().Label);
    ASSERT_EQ(ModeLabel(), "16-bit, 48 kHz, stereo");
    GetParam().Break(Daemon);
    Power();
    EXPECT_FALSE(Engine().Active());
    EXPECT_EQ(ModeLabel(), "Device did not open.");
    EXPECT_EQ(Form->Caption(), "Varnel");
    EXPECT_TRUE(PowerEnabled());
    EXPECT_TRUE(Find<QWidget>("DevicesBox")->isEnabled());

    GetParam().Mend(Daemon);
    Power();
    EXPECT_TRUE(Engine().Active());
    EXPECT_EQ(ModeLabel(), "16-bit, 48 kHz, stereo");
    Power();
    EXPECT_FALSE(Engine().Active());
}

const TOpenFailure OpenFailures[] = {
    {"ServerStopped", "default", "default", [](TPulseDaemon& Daemon) { Daemon.Stop(); },
     [](TPulseDaemon& Daemon) { ASSERT_TRUE(Daemon.Start()); }},
    {"SinkGone", "varnel_headset", "USB Headset",
     [](TPulseDaemon& Daemon) { ASSERT_TRUE(Daemon.UnloadSink(Headset.Name)); },
     [](TPulseDaemon& Daemon) { ASSERT_GE(Daemon.LoadNullSink(Headset), 0); }},
    {"AlsaPcmThatWillNotOpen", "varnel_unplugged", "varnel_unplugged",
     [](TPulseDaemon&) { setenv("VARNEL_TEST_SLAVE", "varnel_missing", 1); },
     [](TPulseDaemon&) { unsetenv("VARNEL_TEST_SLAVE"); }},
};
INSTANTIATE_TEST_SUITE_P(Failures, DeviceThatWillNotOpen, testing::ValuesIn(OpenFailures),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// While the server is away its outputs leave the list and another entry stands in; the settings keep the output the
// user chose, and the list selects it again once the server answers.
TEST_F(PulseWindow, ChosenOutputIsKeptThroughAnAbsentServer)
{
    WriteIni("[Settings]\ndevice=varnel_headset\n");
    Open();
    ASSERT_EQ(Selected(), "USB Headset");
    Daemon.Stop();
    OpenList();
    EXPECT_NE(Selected(), "USB Headset");
    EXPECT_EQ(SavedDevice(), "varnel_headset");

    Open();  // the next start, the server still away
    EXPECT_EQ(Combo("DevicesBox")->findText("USB Headset"), -1);
    EXPECT_EQ(SavedDevice(), "varnel_headset");

    Open();
    ASSERT_TRUE(Daemon.Start());
    OpenList();
    EXPECT_EQ(Selected(), "USB Headset");
    EXPECT_EQ(Engine().DeviceName(), "varnel_headset");
    Power();
    EXPECT_TRUE(Engine().Active());
    Power();
    EXPECT_EQ(SavedDevice(), "varnel_headset");
}

// The desktop picks another default output: the list's tool tip names it as it next shows, the list unopened.
TEST_F(PulseWindow, ToolTipFollowsTheDefaultOutput)
{
    Open();
    TComboBox* Box = Combo("DevicesBox");
    ASSERT_EQ(Selected(), "default");
    EXPECT_NE(Box->toolTip().indexOf("Varnel test output"), -1) << Box->toolTip().toStdString();
    ASSERT_EQ(Daemon.Pactl({"set-default-sink", Headset.Name}).Status, 0);
    QHelpEvent Hover(QEvent::ToolTip, QPoint(2, 2), Box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(Box, &Hover);
    EXPECT_NE(Box->toolTip().indexOf("USB Headset"), -1) << Box->toolTip().toStdString();
    EXPECT_EQ(Selected(), "default");
}

}  // namespace
