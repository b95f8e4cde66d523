// The pulse back end on PipeWire's pulse server: its stream's node asks the graph for one engine buffer, as the
// native stream does, so that the graph runs no faster for it than for `sox play`.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "DeviceTestSupport.h"
#include "PipeWireDaemon.h"
#include "PulseWaveOut.h"

namespace {

constexpr uint32_t Rate = 48000;
// The graph's largest quantum by default, 42.7 ms at 48 kHz: a node that asks less makes the graph cycle faster.
constexpr uint32_t LargestQuantum = 2048;

// The node.latency the pulse server gave the stream's node (named after the client, "Varnel"), as pw-cli shows a
// node's properties: "node.latency = \"2400/48000\""; empty when there is none.
std::string StreamNodeLatency(const TPipeWireDaemon& Daemon)
{
    const uint32_t Id = Daemon.NodeIdOf("Varnel");
    std::istringstream Lines(Daemon.Run("pw-cli", {"info", std::to_string(Id)}).Out);
    const std::string Key = "node.latency = \"";
    for (std::string Line; std::getline(Lines, Line);)
        if (const size_t At = Line.find(Key); At != std::string::npos)
            return Line.substr(At + Key.size(), Line.find('"', At + Key.size()) - At - Key.size());
    return "";
}

TEST(PulseOnPipeWire, StreamAsksTheGraphForItsLargestQuantumAsTheNativeStreamDoes)
{
    TPipeWireDaemon Daemon{{.WithPulse = true}};
    TPulseWaveOut Driver{Daemon.PulseServer()};
    ASSERT_TRUE(Driver.ServedByPipeWire());
    TDoneLog Log;
    const auto Format = WaveFormatOf({16, Rate, 2});
    HWAVEOUT Handle = nullptr;
    ASSERT_EQ(Driver.Open(&Handle, 0, &Format.Format, &TDoneLog::Callback, Log.Context(), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    TBlock Block(Rate / 20 * 4, 0);  // 50 ms
    ASSERT_EQ(Driver.PrepareHeader(Handle, &Block.Header), MMSYSERR_NOERROR);
    ASSERT_EQ(Driver.Write(Handle, &Block.Header), MMSYSERR_NOERROR);
    const std::string Latency = StreamNodeLatency(Daemon);
    EXPECT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
    ASSERT_NE(Latency.find('/'), std::string::npos) << "'" << Latency << "'";
    EXPECT_GE(std::stoul(Latency), LargestQuantum) << Latency;
    EXPECT_EQ(Latency.substr(Latency.find('/') + 1), std::to_string(Rate));
}

}  // namespace
