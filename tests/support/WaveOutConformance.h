// The wave-out contract (WaveOut.h) as one table of cases, run against every driver. A test binary describes its
// driver with a TConformanceTarget and instantiates the suite once:
//   INSTANTIATE_TEST_SUITE_P(Alsa, WaveOutConformance, testing::ValuesIn(Targets), ConformanceName);
// and, where its device 0 is heard on a clock of its own, WaveOutClockConformance as well.
// Include this header in one source file of the binary only: it defines the cases.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceTestSupport.h"
#include "WaitUntil.h"
#include "WaveOut.h"

// A driver under test and the hooks the cases need of it.
struct TConformanceTarget {
    const char* Name;
    // Makes the driver. Its device 0 plays Mode, taking a header in about its own length of time.
    std::function<std::unique_ptr<TWaveOutDriver>()> MakeDriver;
    TPCMFormat Mode;
    // How far the device's output renders ahead of what the driver holds by a choice of its own: a sound server's
    // output latency. Zero for a device whose driver holds everything not yet heard.
    std::chrono::microseconds OutputLead{0};
    // A device the test can make lost while it plays, and how: Lose runs once headers are queued on it (nothing
    // for a device that fails by itself).
    uint32_t LostDevice;
    std::function<void(TWaveOutDriver&)> Lose;
    // A device that comes and goes: its whole name, and what makes the next rescan find it or not.
    std::string Comer;
    std::function<void(TWaveOutDriver&, bool Present)> SetComerPresent;
};

inline std::string ConformanceName(const testing::TestParamInfo<TConformanceTarget>& Info) { return Info.param.Name; }

// Every notification as it came: message, header, thread and time.
class TNotificationLog {
public:
    struct TEntry {
        uint32_t Message;
        WAVEHDR* Header;
        std::thread::id Thread;
        std::chrono::steady_clock::time_point Time;
    };

    static void Callback(HWAVEOUT Handle, uint32_t Message, void* Context, WAVEHDR* Header)
    {
        auto& Log = *static_cast<TNotificationLog*>(Context);
        if (Message == WOM_DONE && Log.OnDone)
            Log.OnDone(Handle, Header);
        std::lock_guard Held(Log.Lock);
        Log.Entries.push_back({Message, Header, std::this_thread::get_id(), std::chrono::steady_clock::now()});
        Log.Changed.notify_all();
    }

    void* Context() { return this; }

    // Waits until Count notifications of Message came; false past a deadline far beyond any expected delay.
    bool WaitFor(uint32_t Message, size_t Count)
    {
        std::unique_lock Held(Lock);
        return Changed.wait_for(Held, Patience, [&] { return CountLocked(Message) >= Count; });
    }

    std::vector<TEntry> Of(uint32_t Message)
    {
        std::lock_guard Held(Lock);
        std::vector<TEntry> Found;
        std::copy_if(Entries.begin(), Entries.end(), std::back_inserter(Found),
                     [Message](const TEntry& Entry) { return Entry.Message == Message; });
        return Found;
    }

    std::vector<WAVEHDR*> Done()
    {
        std::vector<WAVEHDR*> Headers;
        for (const TEntry& Entry : Of(WOM_DONE))
            Headers.push_back(Entry.Header);
        return Headers;
    }

    // Runs inside WOM_DONE notifications, before they are logged; set before the first write.
    std::function<void(HWAVEOUT, WAVEHDR*)> OnDone;

private:
    size_t CountLocked(uint32_t Message) const
    {
        return std::count_if(Entries.begin(), Entries.end(),
                             [Message](const TEntry& Entry) { return Entry.Message == Message; });
    }

    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<TEntry> Entries;
};

class WaveOutConformance : public testing::TestWithParam<TConformanceTarget> {
protected:
    // The shortest engine buffer, and the most audio a device may hold beyond the headers it has not handed back.
    static constexpr std::chrono::milliseconds EngineBuffer{50};

    void SetUp() override
    {
        Driver = GetParam().MakeDriver();
        ASSERT_TRUE(Driver);
        ASSERT_GT(Driver->GetNumDevs(), 0u);
    }

    void TearDown() override
    {
        if (!Handle)
            return;
        StopRequeueing = true;
        EXPECT_EQ(Driver->Reset(Handle), MMSYSERR_NOERROR);
        for (TBlock& Block : Blocks)
            EXPECT_EQ(Driver->UnprepareHeader(Handle, &Block.Header), MMSYSERR_NOERROR);
        EXPECT_EQ(Driver->Close(Handle), MMSYSERR_NOERROR);
    }

    MMRESULT OpenDevice(uint32_t DeviceID)
    {
        const auto Format = WaveFormatOf(GetParam().Mode);
        return Driver->Open(&Handle, DeviceID, &Format.Format, &TNotificationLog::Callback, Log.Context(),
                            CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT);
    }

    size_t BytesOf(std::chrono::milliseconds Length) const
    {
        const TPCMFormat& Mode = GetParam().Mode;
        const size_t Frames = static_cast<size_t>(Mode.Rate) * Length.count() / 1000;
        return Frames * Mode.Channels * (Mode.Bits / 8);
    }

    WAVEHDR& AddBlock(std::chrono::milliseconds Length)
    {
        TBlock& Block = Blocks.emplace_back(BytesOf(Length), static_cast<char>(Blocks.size() * 31 + 1));
        EXPECT_EQ(Driver->PrepareHeader(Handle, &Block.Header), MMSYSERR_NOERROR);
        return Block.Header;
    }

    // Writes Header and notes it as written, in one step that no notification's own write can split.
    MMRESULT WriteNoted(HWAVEOUT Device, WAVEHDR* Header)
    {
        std::lock_guard Held(WritesLock);
        const MMRESULT Result = Driver->Write(Device, Header);
        if (Result == MMSYSERR_NOERROR)
            Written.push_back(Header);
        return Result;
    }

    void WriteAll()
    {
        for (TBlock& Block : Blocks)
            ASSERT_EQ(WriteNoted(Handle, &Block.Header), MMSYSERR_NOERROR);
    }

    // From now on every header that comes back is written again, until the test ends.
    void RequeueFromInside()
    {
        Log.OnDone = [this](HWAVEOUT Device, WAVEHDR* Header) {
            if (!StopRequeueing)
                WriteNoted(Device, Header);
        };
    }

    std::vector<WAVEHDR*> WrittenSoFar()
    {
        std::lock_guard Held(WritesLock);
        return Written;
    }

    std::vector<WAVEHDR*> AllHeaders()
    {
        std::vector<WAVEHDR*> Headers;
        for (TBlock& Block : Blocks)
            Headers.push_back(&Block.Header);
        return Headers;
    }

    TNotificationLog Log;  // outlives the driver, whose threads call it
    std::unique_ptr<TWaveOutDriver> Driver;
    HWAVEOUT Handle = nullptr;
    std::deque<TBlock> Blocks;
    std::atomic<bool> StopRequeueing{false};
    std::mutex WritesLock;
    std::vector<WAVEHDR*> Written;
};

// The cases for a device 0 heard on a clock of its own (a sound card, a sound server, the simulated device in
// real-time pace), so that the audio it holds shows in time. A PCM that plays into nothing or into a file hears
// nothing: it underruns whenever the processor is late, and its stream then rightly starts afresh; what it holds is
// checked where its buffer is set up instead (the ALSA stream's sizes), and its binary leaves this suite out.
class WaveOutClockConformance : public WaveOutConformance {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WaveOutClockConformance);

TEST_P(WaveOutConformance, QueryAndOpenAnswerForTheDeviceAndOpenAndCloseAreToldOnTheCallingThread)
{
    const auto Format = WaveFormatOf(GetParam().Mode);
    EXPECT_EQ(Driver->Open(nullptr, 0, &Format.Format, nullptr, nullptr, WAVE_FORMAT_QUERY | WAVE_FORMAT_DIRECT),
              MMSYSERR_NOERROR);
    EXPECT_EQ(Driver->Open(nullptr, Driver->GetNumDevs(), &Format.Format, nullptr, nullptr, WAVE_FORMAT_QUERY),
              MMSYSERR_BADDEVICEID);
    auto Odd = Format;
    Odd.Format.nBlockAlign += 1;
    EXPECT_EQ(Driver->Open(nullptr, 0, &Odd.Format, nullptr, nullptr, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    EXPECT_EQ(Driver->Open(nullptr, 0, &Format.Format, nullptr, nullptr, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
    WAVEOUTCAPSA Caps{};
    EXPECT_EQ(Driver->GetDevCaps(0, &Caps), MMSYSERR_NOERROR);
    TWaveOutDevice Device;
    ASSERT_EQ(Driver->GetDevice(0, Device), MMSYSERR_NOERROR);
    EXPECT_EQ(std::string(Caps.szPname), CapsName(Device.Name));

    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    ASSERT_EQ(Log.Of(WOM_OPEN).size(), 1u) << "told before Open returns";
    EXPECT_EQ(Log.Of(WOM_OPEN)[0].Thread, std::this_thread::get_id());
    const HWAVEOUT Closed = Handle;
    ASSERT_EQ(Driver->Close(Handle), MMSYSERR_NOERROR);
    Handle = nullptr;
    ASSERT_EQ(Log.Of(WOM_CLOSE).size(), 1u) << "told before Close returns";
    EXPECT_EQ(Log.Of(WOM_CLOSE)[0].Thread, std::this_thread::get_id());
    EXPECT_EQ(Driver->Close(Closed), MMSYSERR_INVALHANDLE);
}

TEST_P(WaveOutConformance, HeadersComeBackOnceInWriteOrderOnADriverThread)
{
    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    for (int I = 0; I < 4; ++I)
        AddBlock(EngineBuffer);
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(WOM_DONE, Blocks.size()));
    EXPECT_EQ(Log.Done(), AllHeaders());
    for (const auto& Entry : Log.Of(WOM_DONE))
        EXPECT_NE(Entry.Thread, std::this_thread::get_id());
    for (TBlock& Block : Blocks)
        EXPECT_EQ(Block.Header.dwFlags, WHDR_PREPARED | WHDR_DONE);
    ASSERT_EQ(Driver->Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Log.Done(), AllHeaders()) << "nothing is handed back twice";
}

// The driver keeps write order, whichever thread wrote: a header written again from inside a notification may
// come before or after one the test thread writes meanwhile, but it comes back in the order it was written.
TEST_P(WaveOutConformance, CallbackMayWriteAgainFromInsideAndWriteOrderHolds)
{
    constexpr size_t Rounds = 12;
    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    AddBlock(std::chrono::milliseconds(10));
    AddBlock(std::chrono::milliseconds(10));
    RequeueFromInside();
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(WOM_DONE, Rounds));
    const std::vector<WAVEHDR*> Done = Log.Done();
    const std::vector<WAVEHDR*> Order = WrittenSoFar();
    ASSERT_GE(Order.size(), Done.size());
    for (size_t I = 0; I < Done.size(); ++I)
        EXPECT_EQ(Done[I], Order[I]) << "completion " << I;
}

// A reset in the middle of a long header stops at once, and hands back that header and all behind it, in queue
// order, on the calling thread, before it returns; the device then plays again.
TEST_P(WaveOutConformance, ResetWhileWritingHandsBackEveryQueuedHeaderAtOnce)
{
    using namespace std::chrono_literals;
    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    AddBlock(10s);
    AddBlock(EngineBuffer);
    AddBlock(EngineBuffer);
    WriteAll();
    std::this_thread::sleep_for(100ms);  // well into the first header, which plays for ten seconds

    const auto Before = std::chrono::steady_clock::now();
    ASSERT_EQ(Driver->Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - Before, 5s) << "returns long before the header would end";
    EXPECT_EQ(Log.Done(), AllHeaders());
    for (const auto& Entry : Log.Of(WOM_DONE))
        EXPECT_EQ(Entry.Thread, std::this_thread::get_id());
    for (TBlock& Block : Blocks)
        EXPECT_EQ(Block.Header.dwFlags, WHDR_PREPARED | WHDR_DONE);

    ASSERT_EQ(WriteNoted(Handle, &Blocks[1].Header), MMSYSERR_NOERROR);
    ASSERT_TRUE(Log.WaitFor(WOM_DONE, Blocks.size() + 1));
    EXPECT_EQ(Log.Done().back(), &Blocks[1].Header);
}

TEST_P(WaveOutConformance, CloseIsRefusedWhileHeadersAreQueued)
{
    using namespace std::chrono_literals;
    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    WAVEHDR& Long = AddBlock(10s);
    ASSERT_EQ(WriteNoted(Handle, &Long), MMSYSERR_NOERROR);
    EXPECT_EQ(Driver->Close(Handle), WAVERR_STILLPLAYING);
    EXPECT_EQ(Driver->UnprepareHeader(Handle, &Long), WAVERR_STILLPLAYING);
    EXPECT_TRUE(Log.Of(WOM_CLOSE).empty());
    ASSERT_EQ(Driver->Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Log.Done(), std::vector<WAVEHDR*>{&Long}) << "the refused close changed nothing";
}

TEST_P(WaveOutConformance, ResetAndCloseFromInsideANotificationFail)
{
    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    AddBlock(EngineBuffer);
    std::atomic<MMRESULT> ResetInside{MMSYSERR_NOERROR};
    std::atomic<MMRESULT> CloseInside{MMSYSERR_NOERROR};
    std::atomic<bool> Tried{false};
    Log.OnDone = [&](HWAVEOUT Device, WAVEHDR*) {
        if (Tried.exchange(true))
            return;  // the test's own reset hands back on its thread, where a reset is allowed
        ResetInside = Driver->Reset(Device);
        CloseInside = Driver->Close(Device);
    };
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(WOM_DONE, 1));
    EXPECT_EQ(ResetInside.load(), MMSYSERR_ERROR);
    EXPECT_EQ(CloseInside.load(), MMSYSERR_ERROR);
}

TEST_P(WaveOutConformance, RefusesMisuse)
{
    using namespace std::chrono_literals;
    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    WAVEHDR& Header = AddBlock(EngineBuffer);
    const HWAVEOUT Stranger = reinterpret_cast<HWAVEOUT>(&Header);
    EXPECT_EQ(Driver->Write(Stranger, &Header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(Driver->Reset(Stranger), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(Driver->Close(Stranger), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(Driver->Write(Handle, nullptr), MMSYSERR_INVALPARAM);

    WAVEHDR& HalfFrame = AddBlock(EngineBuffer);
    HalfFrame.dwBufferLength -= 1;
    EXPECT_EQ(Driver->Write(Handle, &HalfFrame), MMSYSERR_INVALPARAM);
    HalfFrame.dwBufferLength += 1;
    ASSERT_EQ(Driver->UnprepareHeader(Handle, &HalfFrame), MMSYSERR_NOERROR);
    EXPECT_EQ(Driver->Write(Handle, &HalfFrame), MMSYSERR_INVALPARAM) << "not prepared";
    ASSERT_EQ(Driver->PrepareHeader(Handle, &HalfFrame), MMSYSERR_NOERROR);

    WAVEHDR& Long = AddBlock(10s);
    ASSERT_EQ(WriteNoted(Handle, &Long), MMSYSERR_NOERROR);
    EXPECT_EQ(Driver->Write(Handle, &Long), WAVERR_STILLPLAYING);
    ASSERT_EQ(Driver->Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Log.Done(), std::vector<WAVEHDR*>{&Long}) << "refused writes queued nothing";
}

// Every header a write accepted comes back exactly once: played before the loss, or by the reset after it.
TEST_P(WaveOutConformance, LostDeviceIsToldOnceAndTheResetHandsBackWhatIsQueued)
{
    using namespace std::chrono_literals;
    ASSERT_EQ(OpenDevice(GetParam().LostDevice), MMSYSERR_NOERROR);
    AddBlock(1s);
    AddBlock(1s);
    for (TBlock& Block : Blocks)
        WriteNoted(Handle, &Block.Header);  // the second may find the device lost already
    GetParam().Lose(*Driver);
    ASSERT_TRUE(Log.WaitFor(WOM_DEVICELOST, 1));
    EXPECT_NE(Log.Of(WOM_DEVICELOST)[0].Thread, std::this_thread::get_id());
    WAVEHDR& Late = AddBlock(EngineBuffer);
    EXPECT_EQ(Driver->Write(Handle, &Late), MMSYSERR_ERROR) << "a write after the loss fails";

    ASSERT_EQ(Driver->Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Log.Done(), WrittenSoFar());
    EXPECT_EQ(Log.Of(WOM_DEVICELOST).size(), 1u);
    ASSERT_EQ(Driver->Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Log.Done(), WrittenSoFar()) << "nothing comes back twice";
}

// A header comes back once its audio is in the device, and the device holds at most one engine buffer of audio
// beyond the headers not yet handed back (and the output's own lead): the k-th header (from 0) cannot come back
// before k engine buffers were heard. A loaded machine only makes the headers come back later.
TEST_P(WaveOutClockConformance, HoldsAtMostOneEngineBufferOfAudioHandedBack)
{
    constexpr size_t Count = 6;
    constexpr auto Rounding = std::chrono::milliseconds(3);  // frames of a period, clock steps
    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    for (size_t I = 0; I < Count; ++I)
        AddBlock(EngineBuffer);
    const auto Start = std::chrono::steady_clock::now();
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(WOM_DONE, Count));
    const auto Done = Log.Of(WOM_DONE);
    for (size_t K = 0; K < Count; ++K)
        EXPECT_GE(Done[K].Time - Start, static_cast<int>(K) * EngineBuffer - GetParam().OutputLead - Rounding)
            << "header " << K;
}

// A rescan finds a device that came and loses one that went, while an open device plays on.
TEST_P(WaveOutConformance, RescanListsAnewWhileAnOpenDevicePlaysOn)
{
    const auto Names = [this] {
        std::vector<std::string> Found;
        TWaveOutDevice Device;
        for (uint32_t I = 0; Driver->GetDevice(I, Device) == MMSYSERR_NOERROR; ++I)
            Found.push_back(Device.Name);
        return Found;
    };
    const auto Lists = [&](const std::string& Name) {
        const std::vector<std::string> Found = Names();
        return std::find(Found.begin(), Found.end(), Name) != Found.end();
    };
    ASSERT_EQ(OpenDevice(0), MMSYSERR_NOERROR);
    AddBlock(EngineBuffer);
    AddBlock(EngineBuffer);
    RequeueFromInside();
    WriteAll();

    GetParam().SetComerPresent(*Driver, false);
    Driver->Rescan();
    EXPECT_FALSE(Lists(GetParam().Comer));
    EXPECT_EQ(Driver->GetNumDevs(), Names().size());
    GetParam().SetComerPresent(*Driver, true);
    Driver->Rescan();
    EXPECT_TRUE(Lists(GetParam().Comer));

    const size_t Before = Log.Done().size();
    EXPECT_TRUE(Log.WaitFor(WOM_DONE, Before + 3)) << "the open device played on";
    EXPECT_TRUE(Log.Of(WOM_DEVICELOST).empty());
}
