// The program's command line on the sound server: the devices it lists and takes, and a stream the server ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "PulseDaemon.h"
#include "TempDir.h"
#include "WaitUntil.h"

namespace {

const TNullSink Main{"varnel_test", "Varnel test output"};
const TNullSink Headset{"varnel_headset", "USB Headset"};

// The program, linked into a folder of its own so that the settings file beside it is the test's, on a private
// daemon; only the sound-server back end, so that the host's ALSA configuration plays no part.
class PulseProgramTest : public testing::Test {
protected:
    TChildOptions Options() const
    {
        TChildOptions Options{Daemon.ClientEnvironment()};
        Options.Environment.emplace_back("VARNEL_AUDIO=pulse");
        return Options;
    }

    TTempDir Dir;
    const std::filesystem::path Program = Dir.PlaceProgram(VARNEL_PROGRAM);
    TPulseDaemon Daemon{{Main, Headset}};
};

// Each with the first mode of the default list that it plays as it is: on these 16-bit 48 kHz sinks 16/48, not the
// 24/96 the server would take and convert.
TEST_F(PulseProgramTest, ListsTheServersOutputsByTheNamesItTakes)
{
    const TChildResult Listed = RunChild(Program.string(), {"--list-devices"}, Options());
    ASSERT_EQ(Listed.Status, 0) << Listed.Err;
    EXPECT_EQ(Listed.Out, "default\t16-bit, 48 kHz, stereo\n"
                          "varnel_test\t16-bit, 48 kHz, stereo\n"
                          "varnel_headset\t16-bit, 48 kHz, stereo\n");
}

// Where no mode of the list plays unchanged, the first the server takes is used, and the listing says it converts.
TEST_F(PulseProgramTest, ListsAModeTheServerConvertsAsConverted)
{
    std::ofstream(Dir.File("varnel.ini")) << "[Setup]\nmodes=24/96; 16/44.1\n";
    const TChildResult Listed = RunChild(Program.string(), {"--list-devices"}, Options());
    ASSERT_EQ(Listed.Status, 0) << Listed.Err;
    EXPECT_EQ(Listed.Out, "default\t24-bit, 96 kHz, stereo, converted\n"
                          "varnel_test\t24-bit, 96 kHz, stereo, converted\n"
                          "varnel_headset\t24-bit, 96 kHz, stereo, converted\n");
}

// The output chosen by name goes while the tone plays: the command line stops at once, says why and exits with 1.
TEST_F(PulseProgramTest, PlayEndsWithAFailureWhenTheServerEndsTheStream)
{
    TChildProcess Player(Program.string(), {"--play", "--device", Headset.Name, "--duration", "60"}, Options());
    ASSERT_TRUE(WaitUntil([this] { return Daemon.FirstSinkInput() >= 0; })) << "never played";
    ASSERT_TRUE(Daemon.UnloadSink(Headset.Name));
    const TChildResult Played = Player.Wait();
    EXPECT_EQ(Played.Status, 1);
    EXPECT_NE(Played.Err.find("'varnel_headset' was lost while playing"), std::string::npos) << Played.Err;
}

}  // namespace
