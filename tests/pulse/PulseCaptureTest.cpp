// The capture suite on the pulse back end: a PulseAudio null sink of the stream's own format, so that the server
// converts nothing, holds the engine's rendering byte for byte at its monitor.
#include <memory>

#include "PulseDaemon.h"
#include "PulseWaveOut.h"
#include "SinkCapture.h"

namespace {

TCaptureBench PulseBench(const TNullSink& Sink)
{
    auto Daemon = std::make_shared<TPulseDaemon>(std::vector<TNullSink>{Sink});
    return {Daemon, std::make_unique<TPulseWaveOut>(Daemon->Server()), Daemon->Server(), 10};
}

const TNullSink Sink16{"varnel_capture", "Capture", "s16le", 48000, 2};
const TNullSink Sink24{"varnel_capture", "Capture", "s24le", 96000, 2};

const TCaptureTarget Targets[] = {
    {"S16At48k", {16, 48000, 2}, Sink16, [] { return PulseBench(Sink16); }},
    {"S24At96k", {24, 96000, 2}, Sink24, [] { return PulseBench(Sink24); }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Pulse, SinkCapture, testing::ValuesIn(Targets), CaptureTargetName);
