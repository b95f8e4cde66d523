// A device whose writes fail for good tells the engine once, through the notification routine, and gives back
// what it still holds at the reset, the header it failed on first.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AlsaTestSupport.h"
#include "AlsaWaveOut.h"
#include "WaitUntil.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t HeaderSize = sizeof(WAVEHDR);

// A file PCM into a full disk: it opens, and its writes fail. The failure can overtake the second write on a busy
// machine, and then the device rightly refuses that write; such a round says nothing about the reset and is tried
// again, a bounded number of times.
TEST(AlsaDeviceLoss, IsReportedOnceAndTheResetHandsBackWhatIsQueued)
{
    constexpr int Rounds = 20;
    bool Queued = false;
    for (int Round = 0; Round < Rounds && !Queued; ++Round) {
        TAlsaWaveOut Driver({CaptureName("/dev/full")});
        const auto Format = WaveFormatOf({16, 48000, 2});
        TDoneLog Log;
        HWAVEOUT Handle = nullptr;
        ASSERT_EQ(Driver.Open(&Handle, 0, &Format.Format, reinterpret_cast<DWORD_PTR>(&TDoneLog::Callback),
                              Log.Instance(), CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT),
                  MMSYSERR_NOERROR);
        TBlock Failing(192000, 1);  // one second: the failure comes before its end
        TBlock Waiting(4800, 2);
        ASSERT_EQ(Driver.PrepareHeader(Handle, &Failing.Header, HeaderSize), MMSYSERR_NOERROR);
        ASSERT_EQ(Driver.PrepareHeader(Handle, &Waiting.Header, HeaderSize), MMSYSERR_NOERROR);
        ASSERT_EQ(Driver.Write(Handle, &Failing.Header, HeaderSize), MMSYSERR_NOERROR);
        Queued = Driver.Write(Handle, &Waiting.Header, HeaderSize) == MMSYSERR_NOERROR;
        ASSERT_TRUE(WaitUntil([&] { return Log.Losses() > 0; }));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(Log.Losses(), 1);
        EXPECT_TRUE(Log.Done().empty());

        ASSERT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
        const std::vector<WAVEHDR*> Both{&Failing.Header, &Waiting.Header};
        EXPECT_EQ(Log.Done(), Queued ? Both : std::vector<WAVEHDR*>{&Failing.Header});
        EXPECT_EQ(Log.Losses(), 1);
        for (TBlock* Block : {&Failing, &Waiting})
            EXPECT_EQ(Driver.UnprepareHeader(Handle, &Block->Header, HeaderSize), MMSYSERR_NOERROR);
        EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
    }
    EXPECT_TRUE(Queued) << "the failure overtook the second write in every round";
}

}  // namespace
