// The capture suite on the PipeWire back end: where the graph runs at the stream's rate, a 48 kHz sink's monitor,
// recorded through PipeWire's pulse server in the stream's own format, holds the engine's rendering byte for byte
// (the graph's float samples carry 16 and 24 bits exactly).
#include <memory>

#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "SinkCapture.h"

namespace {

const TPipeWireSink Sink{"varnel_capture", "Capture"};

TCaptureBench PipeWireBench()
{
    auto Daemon = std::make_shared<TPipeWireDaemon>(TPipeWireOptions{.Sinks = {Sink}, .WithPulse = true});
    // A recorder as patient as the stream keeps the graph's quantum at the stream's own.
    return {Daemon, std::make_unique<TPipeWireWaveOut>(Daemon->Remote()), Daemon->PulseServer(), 50};
}

const TCaptureTarget Targets[] = {
    {"S16At48k", {16, 48000, 2}, {Sink.Name, Sink.Description, "s16le", 48000, 2}, PipeWireBench},
    {"S24At48k", {24, 48000, 2}, {Sink.Name, Sink.Description, "s24le", 48000, 2}, PipeWireBench},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(PipeWire, SinkCapture, testing::ValuesIn(Targets), CaptureTargetName);
