// The tone engine streaming through the ALSA device layer: what reaches the device, the stop, a device that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>

#include "AlsaWaveOut.h"
#include "DeviceTestSupport.h"
#include "RingAudio.h"
#include "SimWaveOut.h"
#include "TempDir.h"
#include "VarnelWave.h"
#include "WaitUntil.h"

namespace {

// The engine playing 16-bit 48 kHz stereo into a capture file.
class AlsaEngineCapture : public testing::Test {
protected:
    AlsaEngineCapture()
    {
        Engine.SelectDevice(0);
        Engine.SetMode({16, 48000, 2});
    }

    TRingSize Ring() const
    {
        return RingSize(Engine.PreBuffer(), Engine.Latency(), WaveFormatOf(Engine.Mode()).Format);
    }

    // Plays until the capture holds Bytes (or a hang meets the deadline), then stops; the size of the capture
    // when the stop was asked for.
    uintmax_t PlayUntilCaptured(uintmax_t Bytes)
    {
        Engine.SetActive(true);
        EXPECT_TRUE(Engine.Active());
        EXPECT_TRUE(WaitUntil([&] { return CapturedBytes(File) >= Bytes; }));
        const uintmax_t AtRequest = CapturedBytes(File);
        Engine.SetActive(false);
        EXPECT_FALSE(Engine.Active());
        return AtRequest;
    }

    TTempDir Dir;
    const std::filesystem::path File = Dir.File("tone.raw");
    TAlsaWaveOut Driver{{CaptureName(File)}};
    const TUseDriver Use{Driver};
    TVarnel Engine;
};

// Streams until the ring has turned, so that the capture holds buffers re-rendered and re-queued from within the
// notification as well as the first ones.
TEST_F(AlsaEngineCapture, DeviceReceivesExactlyTheEnginesRendering)
{
    const uintmax_t TurnedBytes = uintmax_t{Ring().Count + 1} * Ring().BufferBytes;
    PlayUntilCaptured(TurnedBytes);

    // The unbroken tone from the start, and the stop's glide-out after it.
    const std::vector<char> Captured = ReadBytes(File);
    const std::string Shape = ToneShape(Engine, Captured, 0, Ring().BufferBytes, {});
    EXPECT_TRUE(std::regex_match(Shape, std::regex("T+G+"))) << Shape;
    EXPECT_GE(std::count(Shape.begin(), Shape.end(), 'T') * uintmax_t{Ring().BufferBytes}, TurnedBytes);
}

// Power off fades the tone to silence over one buffer, queued behind the buffer that plays when the stop is asked
// for, and stops once a buffer of silence has carried the fade through the device; the samples of the fade are the
// engine's RenderGlideOut, byte for byte.
TEST_F(AlsaEngineCapture, StopGlidesOutOverOneBufferBehindThePlayingOne)
{
    Engine.SetPhaseDif(1);
    const uint32_t BufferBytes = Ring().BufferBytes;
    const uintmax_t AtRequest = PlayUntilCaptured(3u * BufferBytes);

    const std::vector<char> Captured = ReadBytes(File);
    const std::string Shape = ToneShape(Engine, Captured, 0, BufferBytes, {});
    ASSERT_TRUE(std::regex_match(Shape, std::regex("T+G+"))) << Shape;
    const size_t Fade = Shape.find('G');
    // The buffer that played, the one queued after it, and what the capture had not yet written out.
    EXPECT_LE(Fade, AtRequest / BufferBytes + 3) << Shape;
    const auto FadeBegins = Captured.begin() + static_cast<ptrdiff_t>(Fade * BufferBytes);
    const auto FadeEnds = FadeBegins + BufferBytes;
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
