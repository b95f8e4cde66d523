// The tone engine streaming through the ALSA device layer: what reaches the device, and a device that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "AlsaTestSupport.h"
#include "AlsaWaveOut.h"
#include "SimWaveOut.h"
#include "TempDir.h"
#include "VarnelWave.h"

namespace {

// Streams until the ring has turned, so that the capture holds buffers re-rendered and re-queued from within the
// notification as well as the first ones.
TEST(AlsaEngine, DeviceReceivesExactlyTheEnginesRendering)
{
    TTempDir Dir;
    const auto File = Dir.File("tone.raw");
    TAlsaWaveOut Driver({CaptureName(File)});
    const TUseDriver Use(Driver);
    TVarnel Engine;
    Engine.SelectDevice(0);
    Engine.SetMode({16, 48000, 2});
    const auto Format = WaveFormatOf(Engine.Mode());
    const TRingSize Ring = RingSize(Engine.PreBuffer(), Engine.Latency(), Format.Format);
    const uintmax_t TurnedBytes = uintmax_t{Ring.Count + 1} * Ring.BufferBytes;
    Engine.SetActive(true);
    ASSERT_TRUE(Engine.Active());
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::file_size(File) < TurnedBytes && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Engine.SetActive(false);
    ASSERT_FALSE(Engine.Active());

    const std::vector<char> Captured = ReadFile(File);
    const std::vector<char> Expected = RingAudio(Engine, Captured.size());
    EXPECT_GE(Captured.size(), TurnedBytes);
    EXPECT_TRUE(std::equal(Captured.begin(), Captured.end(), Expected.begin()));
}

TEST(AlsaEngine, StartOnUnpluggedDeviceStaysOff)
{
    TAlsaWaveOut Driver({"varnel_unplugged"});
    const TUseDriver Use(Driver);
    TVarnel Engine;
    Engine.SelectDevice(0);
    Engine.SetMode({16, 48000, 2});
    const TScopedEnv Unplugged("VARNEL_TEST_SLAVE", "varnel_missing");
    Engine.SetActive(true);
    EXPECT_FALSE(Engine.Active());
}

}  // namespace
