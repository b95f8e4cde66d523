// A record stream on the default output's monitor that timestamps the first loud sample.
#include "MonitorWatch.h"

#include <cstdlib>

namespace {

constexpr pa_sample_spec WatchSpec{PA_SAMPLE_S16LE, 48000, 2};
// 48 frames a millisecond at 4 bytes a frame (2 channels of 16 bits), times 2: 384 bytes.
constexpr uint32_t FragmentBytes = 48 * 4 * 2;  // 2 ms: the arrival time is known to about that

}  // namespace

TMonitorWatch::TMonitorWatch(const std::string& Server) : Connection(Server)
{
    // Stream stays null here, so Listening() is false and the destructor does nothing.
    if (!Connection.Ready())
        return;
    TPulseConnection::TLock Held(Connection);
    Stream = pa_stream_new(Connection.Context(), "Varnel delay watch", &WatchSpec, nullptr);
    pa_stream_set_read_callback(Stream, &TMonitorWatch::Readable, this);
    // Maximum length is left to the server and fragsize asks for 2 ms reads; with
    // PA_STREAM_ADJUST_LATENCY the server sizes its latency to that fragment.
    const pa_buffer_attr Attributes{static_cast<uint32_t>(-1), 0, 0, 0, FragmentBytes};
    if (pa_stream_connect_record(Stream, "@DEFAULT_MONITOR@", &Attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
        pa_stream_unref(Stream);
        Stream = nullptr;
    }
}

TMonitorWatch::~TMonitorWatch()
{
    if (!Stream)
        return;
    TPulseConnection::TLock Held(Connection);
    pa_stream_disconnect(Stream);
    pa_stream_unref(Stream);
}

void TMonitorWatch::Arm(double Level)
{
    Found = false;
    // For example, 0.1 gives 3276, about -20 dB.
    Threshold = static_cast<int>(Level * 32767);
}

std::optional<std::chrono::steady_clock::time_point> TMonitorWatch::LoudAt() const
{
    if (!Found)
        return std::nullopt;
    return FoundAt;
}

void TMonitorWatch::Readable(pa_stream* Stream, size_t, void* Self)
{
    const void* Data;
    size_t Bytes;
    while (pa_stream_readable_size(Stream) > 0 && pa_stream_peek(Stream, &Data, &Bytes) == 0 && Bytes > 0) {
        // A null Data with nonzero Bytes is a hole; it is dropped without scanning.
        if (Data)
            static_cast<TMonitorWatch*>(Self)->Scan(static_cast<const int16_t*>(Data), Bytes / 2);
        pa_stream_drop(Stream);
    }
}

void TMonitorWatch::Scan(const int16_t* Samples, size_t Count)
{
    const int Level = Threshold;
    if (Level == 0 || Found)
        return;
    for (size_t I = 0; I < Count; ++I)
        if (std::abs(Samples[I]) > Level) {
            // The frames from this sample to the fragment's end. For example, Count 192 (96
            // frames) and I 0 give 96 * 1000000 / 48000 = 2000 µs.
            const auto After = std::chrono::microseconds((Count - I) / WatchSpec.channels * 1000000 / WatchSpec.rate);
            FoundAt = std::chrono::steady_clock::now() - After;
            // This disarms the watch, so later fragments leave FoundAt as it is.
            Threshold = 0;
            Found = true;
            return;
        }
}
