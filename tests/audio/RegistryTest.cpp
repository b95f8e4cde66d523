// The registry over back ends: one list of devices, each index and each open device routed to its back end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "SimWaveOut.h"
#include "WaveOutRegistry.h"

namespace {

// One PCM mode, 16 bits at 48000 Hz in two channels, offered by every simulated device and used
// for every open and query below.
const TPCMFormat Mode{16, 48000, 2};

// Builds two simulated back ends, the first listing two devices and the second one, so the
// registry's flat list has indexes 0 and 1 on the first and 2 on the second, and 3 lies past its
// end.
class RegistryTest : public testing::Test {
protected:
    RegistryTest()
    {
        auto MadeFirst = std::make_unique<TSimWaveOut>(
            std::vector<TSimDevice>{{"First A", 0, {Mode}}, {"First B", 0, {Mode}}}, TSimPace::Manual);
        auto MadeSecond =
            std::make_unique<TSimWaveOut>(std::vector<TSimDevice>{{"Second A", 0, {Mode}}}, TSimPace::Manual);
        // The raw pointers are taken before ownership moves into the registry, because afterwards
        // the unique_ptrs are empty; the tests use them to look at each back end directly.
        First = MadeFirst.get();
        Second = MadeSecond.get();
        std::vector<std::unique_ptr<TWaveOutDriver>> Backends;
        Backends.push_back(std::move(MadeFirst));
        Backends.push_back(std::move(MadeSecond));
        Registry = std::make_unique<TWaveOutRegistry>(std::move(Backends));
    }

    // Reads each index from 0 up to GetNumDevs through GetDevice, so the names come in the
    // registry's own order; a failed lookup is recorded but still pushes whatever name Device
    // held.
    std::vector<std::string> Names()
    {
        std::vector<std::string> Found;
        TWaveOutDevice Device;
        for (uint32_t I = 0; I < Registry->GetNumDevs(); ++I) {
            EXPECT_EQ(Registry->GetDevice(I, Device), MMSYSERR_NOERROR);
            Found.push_back(Device.Name);
        }
        return Found;
    }

    // Opens with function callbacks whose completions land in Log, leaving the handle in Handle
    // for the later calls.
    MMRESULT Open(uint32_t DeviceID)
    {
        const auto Format = WaveFormatOf(Mode);
        return Registry->Open(&Handle, DeviceID, &Format.Format, &TDoneLog::Callback, Log.Context(), CALLBACK_FUNCTION);
    }

    TDoneLog Log;
    TSimWaveOut* First;
    TSimWaveOut* Second;
    std::unique_ptr<TWaveOutRegistry> Registry;
    HWAVEOUT Handle = nullptr;
};

TEST_F(RegistryTest, ListsEveryBackEndsDevicesInBackEndOrder)
{
    EXPECT_EQ(Names(), (std::vector<std::string>{"First A", "First B", "Second A"}));
    WAVEOUTCAPSA Caps{};
    ASSERT_EQ(Registry->GetDevCaps(2, &Caps), MMSYSERR_NOERROR);
    EXPECT_EQ(std::string(Caps.szPname), "Second A");
    TWaveOutDevice Device;
    EXPECT_EQ(Registry->GetDevice(3, Device), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(Registry->GetDevCaps(3, &Caps), MMSYSERR_BADDEVICEID);
    const auto Format = WaveFormatOf(Mode);
    EXPECT_EQ(Registry->Open(&Handle, 3, &Format.Format, nullptr, nullptr, 0), MMSYSERR_BADDEVICEID);
}

TEST_F(RegistryTest, QueriesAndOpensReachTheBackEndThatListsTheDevice)
{
    const auto Format = WaveFormatOf(Mode);
    // A format query with a null handle pointer must reach only the back end that lists index 2,
    // as the two query counters show.
    ASSERT_EQ(Registry->Open(nullptr, 2, &Format.Format, nullptr, nullptr, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(First->Queries(), 0u);
    EXPECT_EQ(Second->Queries(), 1u);

    ASSERT_EQ(Open(2), MMSYSERR_NOERROR);
    EXPECT_FALSE(First->IsOpen());
    EXPECT_TRUE(Second->IsOpen());
    TBlock Block(192, 1);
    ASSERT_EQ(Registry->PrepareHeader(Handle, &Block.Header), MMSYSERR_NOERROR);
    ASSERT_EQ(Registry->Write(Handle, &Block.Header), MMSYSERR_NOERROR);
    EXPECT_EQ(Second->Queued(), std::vector<WAVEHDR*>{&Block.Header});
    ASSERT_EQ(Second->Complete(1), 1u);
    ASSERT_TRUE(Log.WaitFor(1));
    EXPECT_EQ(Registry->Close(Handle), MMSYSERR_NOERROR);
    EXPECT_FALSE(Second->IsOpen());
    // Once closed, the registry no longer knows the handle, so a call on it is refused rather than
    // routed.
    EXPECT_EQ(Registry->Write(Handle, &Block.Header), MMSYSERR_INVALHANDLE) << "closed";
}

TEST_F(RegistryTest, RescanMakesTheIndexesAnewWhileAnOpenDevicePlaysOn)
{
    ASSERT_EQ(Open(2), MMSYSERR_NOERROR);
    // Dropping First A shifts Second A from index 2 to 1; the handle opened before the rescan must
    // still reach the second back end.
    First->ChangeDevices({{"First B", 0, {Mode}}});
    Registry->Rescan();
    EXPECT_EQ(Names(), (std::vector<std::string>{"First B", "Second A"}));

    TBlock Block(192, 1);
    ASSERT_EQ(Registry->PrepareHeader(Handle, &Block.Header), MMSYSERR_NOERROR);
    ASSERT_EQ(Registry->Write(Handle, &Block.Header), MMSYSERR_NOERROR);
    ASSERT_EQ(Second->Complete(1), 1u);
    EXPECT_TRUE(Log.WaitFor(1));
    EXPECT_EQ(Registry->Close(Handle), MMSYSERR_NOERROR);
}

TEST(RegistryEmpty, HasNoDevicesAndRefusesEveryCall)
{
    TWaveOutRegistry Registry({});
    EXPECT_EQ(Registry.GetNumDevs(), 0u);
    HWAVEOUT Handle = nullptr;
    const auto Format = WaveFormatOf(Mode);
    EXPECT_EQ(Registry.Open(&Handle, 0, &Format.Format, nullptr, nullptr, 0), MMSYSERR_BADDEVICEID);
    int Stranger = 0;
    // A pointer never handed out by Open stands for a handle the registry does not know.
    EXPECT_EQ(Registry.Reset(reinterpret_cast<HWAVEOUT>(&Stranger)), MMSYSERR_INVALHANDLE);
}

}  // namespace
