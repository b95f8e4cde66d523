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

// The ring's audio as the engine renders it from a start: buffer after buffer of the same length, each going on
// from the end of the one before, the first from silence.
std::vector<char> RingAudio(const TVarnel& Engine, size_t MinBytes)
{
    const auto Format = WaveFormatOf(Engine.Mode());
    const TRingSize Ring = RingSize(Engine.PreBuffer(), Engine.Latency(), Format.Format);
    std::vector<char> Audio;
    std::vector<char> Buffer(Ring.BufferBytes);
    TRenderState State{};
    while (Audio.size() < MinBytes) {
        RenderSine(Engine, Buffer.data(), Ring.BufferBytes / Format.Format.nBlockAlign, State);
        Audio.insert(Audio.end(), Buffer.begin(), Buffer.end());
    }
    return Audio;
}

TEST(AlsaEngine, DeviceReceivesExactlyTheEnginesRendering)
{
    TTempDir Dir;
    const auto File = Dir.File("tone.raw");
    TAlsaWaveOut Driver({CaptureName(File)});
    const TUseDriver Use(Driver);
    TVarnel Engine;
    Engine.SelectDevice(0);
    Engine.SetMode({16, 48000, 2});
    Engine.SetActive(true);
    ASSERT_TRUE(Engine.Active());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Engine.SetActive(false);
    ASSERT_FALSE(Engine.Active());

    const std::vector<char> Captured = ReadFile(File);
    const std::vector<char> Expected = RingAudio(Engine, Captured.size());
    EXPECT_GE(Captured.size(), Engine.Buffers().front().Header.dwBufferLength);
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
