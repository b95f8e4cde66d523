// The least a libpulse stream can cost: one playback stream with Varnel's buffer attributes, the tone computed as
// Varnel computes it (a sine a frame, rounded to 16 bits) straight into the server's memory inside its request, and
// nothing else. bench_pulse measures it beside Varnel, so that what Varnel costs above the protocol shows.
//
// Usage: bench_pulse_floor TARGET_US MINIMUM_REQUEST_US; plays 1 kHz, 48 kHz 16-bit stereo, on the default output
// until a signal ends it.
#include <pulse/pulseaudio.h>
#include <signal.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {

const pa_sample_spec Spec{PA_SAMPLE_S16LE, 48000, 2};
constexpr double PhaseStep = 2 * std::numbers::pi * 1000 / 48000;
constexpr double Amplitude = 32767 / 4.0;  // -12 dB

struct TFloor {
    pa_buffer_attr Attributes{};
    double Phase = 0;
};

void Fill(pa_stream* Stream, size_t Bytes, void* Data)
{
    auto& Floor = *static_cast<TFloor*>(Data);
    size_t Frames = Bytes / pa_frame_size(&Spec);
    while (Frames > 0) {
        void* Memory;
        size_t Block = Frames * pa_frame_size(&Spec);
        if (pa_stream_begin_write(Stream, &Memory, &Block) < 0)
            return;
        const size_t BlockFrames = Block / pa_frame_size(&Spec);
        auto* Samples = static_cast<int16_t*>(Memory);
        for (size_t K = 0; K < BlockFrames; ++K) {
            const auto Sample = static_cast<int16_t>(std::nearbyint(std::sin(Floor.Phase) * Amplitude));
            Samples[2 * K] = Sample;
            Samples[2 * K + 1] = Sample;
            Floor.Phase += PhaseStep;
            if (Floor.Phase > 2 * std::numbers::pi)
                Floor.Phase -= 2 * std::numbers::pi;
        }
        if (BlockFrames == 0 || pa_stream_write(Stream, Memory, Block, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        Frames -= BlockFrames;
    }
}

void ContextChanged(pa_context* Context, void* Data)
{
    auto& Floor = *static_cast<TFloor*>(Data);
    const pa_context_state_t State = pa_context_get_state(Context);
    if (!PA_CONTEXT_IS_GOOD(State))
        std::_Exit(1);
    if (State != PA_CONTEXT_READY)
        return;
    pa_stream* Stream = pa_stream_new(Context, "floor", &Spec, nullptr);
    if (!Stream)
        std::_Exit(1);
    pa_stream_set_write_callback(Stream, Fill, &Floor);
    if (pa_stream_connect_playback(Stream, nullptr, &Floor.Attributes, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
        std::_Exit(1);
}

}  // namespace

int main(int Count, char** Arguments)
{
    if (Count != 3)
        return 2;
    TFloor Floor;
    const auto Target = static_cast<uint32_t>(pa_usec_to_bytes(std::strtoull(Arguments[1], nullptr, 10), &Spec));
    const auto Request = static_cast<uint32_t>(pa_usec_to_bytes(std::strtoull(Arguments[2], nullptr, 10), &Spec));
    Floor.Attributes = {static_cast<uint32_t>(-1), Target, static_cast<uint32_t>(-1), Request,
                        static_cast<uint32_t>(-1)};

    sigset_t Ending;
    sigemptyset(&Ending);
    sigaddset(&Ending, SIGTERM);
    sigaddset(&Ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &Ending, nullptr);  // before the loop's thread starts, which inherits the mask

    pa_threaded_mainloop* Loop = pa_threaded_mainloop_new();
    pa_context* Context = pa_context_new(pa_threaded_mainloop_get_api(Loop), "floor");
    pa_context_set_state_callback(Context, ContextChanged, &Floor);
    if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 || pa_threaded_mainloop_start(Loop) < 0)
        return 1;
    int Signal;
    sigwait(&Ending, &Signal);
    pa_threaded_mainloop_stop(Loop);
    pa_context_disconnect(Context);
    pa_context_unref(Context);
    pa_threaded_mainloop_free(Loop);
    return 0;
}
