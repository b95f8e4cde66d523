// The main window over PipeWire's outputs: the output the user chose lost while it plays (a USB interface
// unplugged), then back under its name; and the graph's default output moved while the tone plays on.
#include <algorithm>
#include <memory>
#include <string>

#include "MainFormFixture.h"
#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "ProfileFile.h"
#include "WaitInLoop.h"
#include "WaveOutRegistry.h"

namespace {

const TPipeWireSink Main{"varnel_test", "Varnel test output"};
const TPipeWireSink Headset{"varnel_headset", "USB Headset"};
// The stream's node name, as the graph lists it.
const std::string StreamNode = "varnel";

class PipeWireWindow : public MainFormFixture {
protected:
    void SetUp() override
    {
        std::vector<std::unique_ptr<TWaveOutDriver>> Backends;
        Backends.push_back(std::make_unique<TPipeWireWaveOut>(Daemon.Remote()));
        Registry = std::make_unique<TWaveOutRegistry>(std::move(Backends));
        UseWaveOutDriver(Registry.get());
    }

    void TearDown() override
    {
        MainFormFixture::TearDown();
        Registry.reset();
    }

    QString Selected() const { return Combo("DevicesBox")->currentText(); }
    QString ModeLabel() const { return Label("LabelPCMParams")->Caption(); }

    void OpenList() const
    {
        QTest::mouseClick(Combo("DevicesBox"), Qt::LeftButton);
        Combo("DevicesBox")->hidePopup();
    }

    bool PlaysOn(const std::string& Sink) const
    {
        const auto Nodes = Daemon.NodesPlayingOn(Sink);
        return std::find(Nodes.begin(), Nodes.end(), StreamNode) != Nodes.end();
    }

    std::string SavedDevice()
    {
        Form->close();
        return TProfileFile(IniPath()).ReadText("Settings", "device", "?");
    }

    TPipeWireDaemon Daemon{{.Sinks = {Main, Headset}}};
    std::unique_ptr<TWaveOutRegistry> Registry;  // outlives the window
};

// Power stops by itself and says why; the list, opened, no longer holds the output; once it is back under its name
// the list selects it again and Power plays on it there.
TEST_F(PipeWireWindow, ChosenOutputLostWhilePlayingThenBackUnderItsName)
{
    WriteIni("[Settings]\ndevice=varnel_headset\n[Setup]\nmodes=16/48\n");
    Open();
    ASSERT_EQ(Selected(), "USB Headset");
    Power();
    ASSERT_TRUE(Engine().Active());
    ASSERT_TRUE(WaitInLoopUntil([this] { return PlaysOn(Headset.Name); }));

    ASSERT_TRUE(Daemon.RemoveSink(Headset.Name));
    ASSERT_TRUE(WaitInLoopUntil([this] { return !Engine().Active(); }));
    EXPECT_EQ(ModeLabel(), "Stopped: device lost.");
    EXPECT_FALSE(PlaysOn(Main.Name)) << "moved to another output unasked";
    OpenList();
    EXPECT_EQ(Combo("DevicesBox")->findText("USB Headset"), -1);

    ASSERT_TRUE(Daemon.AddSink(Headset));
    OpenList();
    EXPECT_EQ(Selected(), "USB Headset");
    Power();
    EXPECT_TRUE(Engine().Active());
    EXPECT_EQ(ModeLabel(), "16-bit, 48 kHz, stereo");
    EXPECT_TRUE(WaitInLoopUntil([this] { return PlaysOn(Headset.Name); })) << "not playing on the output come back";
    Power();
    EXPECT_FALSE(Engine().Active());
    EXPECT_EQ(SavedDevice(), "varnel_headset");
}

}  // namespace
