// Streaming to the sound server with hand-made headers: order, reset, re-queueing, closing, and what a mixer shows.
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "DeviceTestSupport.h"
#include "PulseDaemon.h"
#include "PulseWaveOut.h"
#include "WaitUntil.h"

namespace {

using namespace std::chrono_literals;

const TPCMFormat Mode{16, 48000, 2};
constexpr size_t BytesPerSecond = 48000 * 4;

class PulseStreamTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (!Handle)
            return;
        Log.Stop();
        EXPECT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
        EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
    }

    void OpenDevice(uint32_t DeviceID = 0)
    {
        const auto Format = WaveFormatOf(Mode);
        ASSERT_EQ(Driver.Open(&Handle, DeviceID, &Format.Format, &TDoneLog::Callback, Log.Context(), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }

    WAVEHDR& AddBlock(double Seconds)
    {
        TBlock& Block =
            Blocks.emplace_back(static_cast<size_t>(Seconds * 48000) * 4, static_cast<char>(Blocks.size() * 31));
        EXPECT_EQ(Driver.PrepareHeader(Handle, &Block.Header), MMSYSERR_NOERROR);
        return Block.Header;
    }

    void WriteAll()
    {
        for (TBlock& Block : Blocks)
            ASSERT_EQ(Driver.Write(Handle, &Block.Header), MMSYSERR_NOERROR);
    }

    std::vector<WAVEHDR*> AllHeaders()
    {
        std::vector<WAVEHDR*> Headers;
        for (TBlock& Block : Blocks)
            Headers.push_back(&Block.Header);
        return Headers;
    }

    TPulseDaemon Daemon;
    TDoneLog Log;  // outlives the device, whose loop thread calls it
    TPulseWaveOut Driver{Daemon.Server()};
    HWAVEOUT Handle = nullptr;
    std::deque<TBlock> Blocks;
};

TEST_F(PulseStreamTest, HandsEachHeaderBackOnceInWriteOrder)
{
    OpenDevice();
    for (int I = 0; I < 6; ++I)
        AddBlock(0.05);
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(Blocks.size()));
    EXPECT_EQ(Log.Done(), AllHeaders());
    for (TBlock& Block : Blocks)
        EXPECT_EQ(Block.Header.dwFlags, WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(Log.Losses(), 0);
}

// A reset hands back the header being written and all behind it, in queue order, before it returns, and the
// device plays on after it.
TEST_F(PulseStreamTest, ResetHandsBackEveryQueuedHeaderAndPlaysOn)
{
    OpenDevice();
    AddBlock(10.0);
    AddBlock(0.05);
    AddBlock(0.05);
    WriteAll();
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(Log.Done().empty()) << "ten seconds cannot have played";

    const auto Resetting = std::this_thread::get_id();
    std::vector<std::thread::id> Threads;
    Log.OnDone = [&](HWAVEOUT, WAVEHDR*) { Threads.push_back(std::this_thread::get_id()); };
    ASSERT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Log.Done(), AllHeaders());
    EXPECT_EQ(Threads, std::vector<std::thread::id>(Blocks.size(), Resetting));
    Log.OnDone = nullptr;

    ASSERT_EQ(Driver.Write(Handle, &Blocks[1].Header), MMSYSERR_NOERROR);
    ASSERT_EQ(Driver.Write(Handle, &Blocks[2].Header), MMSYSERR_NOERROR);
    ASSERT_TRUE(Log.WaitFor(Blocks.size() + 2));
    EXPECT_EQ(Log.Done().back(), &Blocks[2].Header);
}

// The engine queues again from inside the notification; order holds across rounds. Only the callback writes after
// the first header, so that the order of writes is known: a short header may come back before a second write from
// outside could follow it.
TEST_F(PulseStreamTest, CallbackMayWriteAgainFromInside)
{
    constexpr size_t Rounds = 20;
    OpenDevice();
    WAVEHDR& First = AddBlock(0.02);
    WAVEHDR& Second = AddBlock(0.02);
    std::atomic<size_t> Requeued{0};
    std::atomic<bool> AllAccepted{true};
    Log.OnDone = [&](HWAVEOUT Done, WAVEHDR* Header) {
        const size_t Round = Requeued.fetch_add(1);
        if (Round < Rounds && Driver.Write(Done, Header) != MMSYSERR_NOERROR)
            AllAccepted = false;
        if (Round == 0 && Driver.Write(Done, &Second) != MMSYSERR_NOERROR)
            AllAccepted = false;
    };
    ASSERT_EQ(Driver.Write(Handle, &First), MMSYSERR_NOERROR);
    ASSERT_TRUE(Log.WaitFor(Rounds + 2));
    EXPECT_TRUE(AllAccepted);
    // First, then First and Second queued behind each other, each queued again as it comes back.
    const std::vector<WAVEHDR*> Done = Log.Done();
    EXPECT_EQ(Done[0], &First);
    for (size_t I = 1; I < Done.size(); ++I)
        EXPECT_EQ(Done[I], I % 2 ? &First : &Second) << "completion " << I;
}

// Inside a notification, a reset or close would wait for the notification it is called from.
TEST_F(PulseStreamTest, ResetAndCloseFromInsideANotificationFail)
{
    OpenDevice();
    AddBlock(0.02);
    std::atomic<MMRESULT> ResetResult{MMSYSERR_NOERROR}, CloseResult{MMSYSERR_NOERROR};
    Log.OnDone = [&](HWAVEOUT Done, WAVEHDR*) {
        ResetResult = Driver.Reset(Done);
        CloseResult = Driver.Close(Done);
    };
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(1));
    EXPECT_EQ(ResetResult, MMSYSERR_ERROR);
    EXPECT_EQ(CloseResult, MMSYSERR_ERROR);
}

TEST_F(PulseStreamTest, CloseWithQueuedHeadersFailsAndChangesNothing)
{
    OpenDevice();
    AddBlock(10.0);
    WriteAll();
    EXPECT_EQ(Driver.Close(Handle), WAVERR_STILLPLAYING);
    EXPECT_EQ(Blocks[0].Header.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
    EXPECT_EQ(Driver.UnprepareHeader(Handle, &Blocks[0].Header), WAVERR_STILLPLAYING);
}

// What a desktop mixer lists for the stream: the program, its desktop entry and icon, the role, what plays.
TEST_F(PulseStreamTest, MixersSeeTheProgramAndWhatItPlays)
{
    OpenDevice();
    const std::string Listed = Daemon.Pactl({"list", "sink-inputs"}).Out;
    for (const char* Property : {"application.name = \"Varnel\"", "application.id = \"org.varnel.Varnel\"",
                                 "application.icon_name = \"org.varnel.Varnel\"", "media.role = \"test\"",
                                 "media.name = \"Sine test tone, 16-bit, 48 kHz, stereo\""})
        EXPECT_NE(Listed.find(Property), std::string::npos) << Property << " in\n" << Listed;
}

// The engine names the stream by the signal it plays; the server shows that name before the format.
TEST_F(PulseStreamTest, MixersSeeTheSignalTheProgramNamed)
{
    Driver.SetStreamTitle("Pink noise");
    OpenDevice();
    const std::string Listed = Daemon.Pactl({"list", "sink-inputs"}).Out;
    EXPECT_NE(Listed.find("media.name = \"Pink noise, 16-bit, 48 kHz, stereo\""), std::string::npos) << Listed;
}

}  // namespace
