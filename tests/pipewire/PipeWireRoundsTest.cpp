// What streams opened and closed round after round leave in memory: each has a connection of its own (a loop
// thread, a context, libpipewire's converter), and what those threads took from the heap must come back, also
// when the server went away under a playing stream and came back, as a window sees it.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "ProcessProbes.h"
#include "WaitUntil.h"

namespace {

constexpr size_t BlockBytes = 96000 / 50 * 6;  // 20 ms of 24-bit stereo at 96 kHz, which the graph resamples
constexpr int Blocks = 50;                     // a second: still playing when the server stops
constexpr int PlayedFirst = 5;
constexpr int Rounds = 6;
// Resident anonymous memory that may come and go between two measurements with nothing kept (stacks and heap
// pages touched anew); one round's converter buffers kept in an arena of an ended thread are several MiB.
constexpr size_t ResidentSlack = 1536 * 1024;  // bytes

struct TRoundKind {
    const char* Name;
    bool ServerRestarts;  // stopped while the stream plays, started again after the stream is closed
};

void PrintTo(const TRoundKind& Kind, std::ostream* Out) { *Out << Kind.Name; }

class PipeWireRoundsTest : public testing::TestWithParam<TRoundKind> {
protected:
    // Lists the graph, plays on its default output, and closes the stream (after the server's loss, if so).
    void Round()
    {
        Driver.Rescan();
        TDoneLog Log;
        const auto Format = WaveFormatOf({24, 96000, 2});
        HWAVEOUT Handle = nullptr;
        ASSERT_EQ(Driver.Open(&Handle, 0, &Format.Format, &TDoneLog::Callback, Log.Context(), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        std::vector<std::unique_ptr<TBlock>> Written;
        for (int I = 0; I < Blocks; ++I) {
            Written.push_back(std::make_unique<TBlock>(BlockBytes, static_cast<char>(I)));
            ASSERT_EQ(Driver.PrepareHeader(Handle, &Written.back()->Header), MMSYSERR_NOERROR);
            ASSERT_EQ(Driver.Write(Handle, &Written.back()->Header), MMSYSERR_NOERROR);
        }
        EXPECT_TRUE(Log.WaitFor(PlayedFirst));
        if (GetParam().ServerRestarts) {
            Daemon.Stop();
            EXPECT_TRUE(WaitUntil([&] { return Log.Losses() > 0; }));
        }
        EXPECT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
        EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
        if (GetParam().ServerRestarts) {
            ASSERT_TRUE(Daemon.Start());
        }
    }

    TPipeWireDaemon Daemon;
    TPipeWireWaveOut Driver{Daemon.Remote()};
};

TEST_P(PipeWireRoundsTest, GiveTheirThreadsMemoryBack)
{
    ASSERT_NO_FATAL_FAILURE(Round());
    const size_t Before = ResidentAnonymousBytes();
    std::string Seen;
    for (int Run = 0; Run < Rounds; ++Run) {
        ASSERT_NO_FATAL_FAILURE(Round());
        Seen += " " + std::to_string(ResidentAnonymousBytes() / 1024);
    }
    EXPECT_LE(ResidentAnonymousBytes(), Before + ResidentSlack)
        << "KiB resident: " << Before / 1024 << " before, then" << Seen;
}

INSTANTIATE_TEST_SUITE_P(Rounds, PipeWireRoundsTest,
                         testing::Values(TRoundKind{"Played", false}, TRoundKind{"ServerRestarted", true}),
                         [](const testing::TestParamInfo<TRoundKind>& Info) { return Info.param.Name; });

}  // namespace
