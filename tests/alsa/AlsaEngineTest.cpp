// The tone engine streaming through the ALSA device layer: what reaches the device, the stop, a device that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "AlsaTestSupport.h"
#include "AlsaWaveOut.h"
#include "SimWaveOut.h"
#include "TempDir.h"
#include "ToneShape.h"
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

    // The unbroken tone from the start, and the stop's glide-out after it.
    const std::vector<char> Captured = ReadFile(File);
    const std::string Shape = ToneShape(Engine, Captured, 0, Ring.BufferBytes, {});
    EXPECT_TRUE(std::regex_match(Shape, std::regex("T+G+"))) << Shape;
    EXPECT_GE(std::count(Shape.begin(), Shape.end(), 'T') * uintmax_t{Ring.BufferBytes}, TurnedBytes);
}

// Power off fades the tone to silence over one buffer, queued behind the buffer that plays when the stop is asked
// for, and stops once a buffer of silence has carried the fade through the device; the samples of the fade are the
// engine's RenderGlideOut, byte for byte.
TEST(AlsaEngine, StopGlidesOutOverOneBufferBehindThePlayingOne)
{
    TTempDir Dir;
    const auto File = Dir.File("tone.raw");
    TAlsaWaveOut Driver({CaptureName(File)});
    const TUseDriver Use(Driver);
    TVarnel Engine;
    Engine.SelectDevice(0);
    Engine.SetMode({16, 48000, 2});
    Engine.SetPhaseDif(1);
    const auto Format = WaveFormatOf(Engine.Mode());
    const TRingSize Ring = RingSize(Engine.PreBuffer(), Engine.Latency(), Format.Format);
    Engine.SetActive(true);
    ASSERT_TRUE(Engine.Active());
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::file_size(File) < 3u * Ring.BufferBytes && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uintmax_t AtRequest = std::filesystem::file_size(File);
    Engine.SetActive(false);
    ASSERT_FALSE(Engine.Active());

    const std::vector<char> Captured = ReadFile(File);
    const std::string Shape = ToneShape(Engine, Captured, 0, Ring.BufferBytes, {});
    ASSERT_TRUE(std::regex_match(Shape, std::regex("T+G+"))) << Shape;
    const size_t Fade = Shape.find('G');
    // The buffer that played, the one queued after it, and what the capture had not yet written out.
    EXPECT_LE(Fade, AtRequest / Ring.BufferBytes + 3) << Shape;
    const auto FadeBegins = Captured.begin() + static_cast<ptrdiff_t>(Fade * Ring.BufferBytes);
    const auto FadeEnds = FadeBegins + Ring.BufferBytes;
    EXPECT_FALSE(std::all_of(FadeBegins, FadeEnds, [](char Byte) { return Byte == 0; }));
    EXPECT_TRUE(std::all_of(FadeEnds, Captured.end(), [](char Byte) { return Byte == 0; })) << "silence after it";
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
