// Which thread hears of played headers: the connection's loop thread, never the graph's data thread, whose cycle
// must not wait for the engine's re-rendering.
#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"

namespace {

constexpr size_t BlockBytes = 48000 / 50 * 4;  // 20 ms of 16-bit stereo at 48 kHz, shorter than the graph's quantum
constexpr int Blocks = 8;
// The connection's loop thread, as the back end names it; the graph's data thread has a name of libpipewire's.
const std::string LoopThreadName = "varnel-pipewire";

std::string ThreadName()
{
    char Name[32] = {};
    pthread_getname_np(pthread_self(), Name, sizeof Name);
    return Name;
}

TEST(PipeWireThreads, PlayedHeadersComeBackOnTheLoopThreadOutsideTheGraphsCycle)
{
    TPipeWireDaemon Daemon;
    TPipeWireWaveOut Driver{Daemon.Remote()};
    TDoneLog Log;
    std::mutex Lock;
    std::set<std::string> Names;
    Log.OnDone = [&](HWAVEOUT, WAVEHDR*) {
        std::lock_guard Held(Lock);
        Names.insert(ThreadName());
    };
    const auto Format = WaveFormatOf({16, 48000, 2});
    HWAVEOUT Handle = nullptr;
    ASSERT_EQ(Driver.Open(&Handle, 0, &Format.Format, &TDoneLog::Callback, Log.Context(), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<std::unique_ptr<TBlock>> Written;
    for (int I = 0; I < Blocks; ++I) {
        Written.push_back(std::make_unique<TBlock>(BlockBytes, static_cast<char>(I)));
        ASSERT_EQ(Driver.PrepareHeader(Handle, &Written.back()->Header), MMSYSERR_NOERROR);
        ASSERT_EQ(Driver.Write(Handle, &Written.back()->Header), MMSYSERR_NOERROR);
    }
    EXPECT_TRUE(Log.WaitFor(Blocks));
    Log.Stop();
    EXPECT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Names, std::set<std::string>{LoopThreadName});
}

}  // namespace
