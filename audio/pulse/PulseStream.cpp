// A playback stream on the sound server fed from the queued wave-out headers inside the server's write requests.
#include "PulseStream.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "PulseFormat.h"

namespace {

// The server holds at most 50 ms of the stream (its target length), the shortest engine buffer, so that a
// re-rendered buffer is heard from the next engine buffer on, whatever the latency.
constexpr pa_usec_t TargetMicroseconds = 50000;

// The server asks for data once the stream lacks at least the minimum request; each ask wakes the loop thread, and
// so does each release of the shared memory a write went out in. Measured with bench_pulse at 48 kHz 16-bit stereo,
// whole process, 15 s windows, on a float null sink of a server with a real-time audio thread, under a load of about
// 4 on two cores: with the 50 ms target counting the sink's lead (as the contract needs), a quarter of the target
// (12.5 ms) costs 80 wake-ups a second and 0.72 % of a core, half 60-93 and 0.62-0.68 %; with the target for the
// stream's buffer alone (the sink about 20 ms ahead of it) a quarter cost 40 and 0.48 %. A quarter leaves the most
// audio in the server when it asks, against underruns on a busy machine: none in these runs.
constexpr uint32_t MinimumRequestShare = 4;  // the minimum request is the target over this

// Target, minimum request and prebuffer (the target: the stream starts, and starts again after an underrun, once
// full); the server's own maximum.
pa_buffer_attr AttributesFor(const pa_sample_spec& Spec)
{
    const auto Target = static_cast<uint32_t>(pa_usec_to_bytes(TargetMicroseconds, &Spec));
    const auto MinimumRequest =
        static_cast<uint32_t>(pa_usec_to_bytes(TargetMicroseconds / MinimumRequestShare, &Spec));
    return {static_cast<uint32_t>(-1), Target, static_cast<uint32_t>(-1), MinimumRequest, static_cast<uint32_t>(-1)};
}

struct TProplistFree {
    void operator()(pa_proplist* List) const { pa_proplist_free(List); }
};

std::string MediaNameOf(const pa_sample_spec& Spec) { return "Sine test tone, " + PulseSpecText(Spec); }

// What a mixer shows for the stream: what plays, and that it is a test signal.
std::unique_ptr<pa_proplist, TProplistFree> StreamProperties(const pa_sample_spec& Spec)
{
    std::unique_ptr<pa_proplist, TProplistFree> List(pa_proplist_new());
    pa_proplist_sets(List.get(), PA_PROP_MEDIA_NAME, MediaNameOf(Spec).c_str());
    pa_proplist_sets(List.get(), PA_PROP_MEDIA_ROLE, "test");
    return List;
}

MMRESULT OpenErrorOf(int Error)
{
    return Error == PA_ERR_NOTSUPPORTED || Error == PA_ERR_INVALID ? WAVERR_BADFORMAT : MMSYSERR_ERROR;
}

bool HasEnded(pa_stream_state_t State) { return !PA_STREAM_IS_GOOD(State); }

}  // namespace

TPulseStream::TPulseStream(const std::string& Server, const std::string& Sink, const pa_sample_spec& Spec,
                           const TNotifyTarget& Target)
    : TWaveOutStream(Target), Spec(Spec), Connection(Server), RefillBell(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    FOpenResult = Connect(Sink);
}

// Stop order: no more callbacks, the stream leaves the server, then the connection closes and joins its loop.
TPulseStream::~TPulseStream()
{
    {
        TPulseConnection::TLock Held(Connection);
        Closing = true;
        if (Refill)
            pa_threaded_mainloop_get_api(Connection.Loop())->io_free(Refill);
        if (Stream) {
            pa_stream_set_state_callback(Stream, nullptr, nullptr);
            pa_stream_set_write_callback(Stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(Stream, nullptr, nullptr);
            pa_stream_disconnect(Stream);
            pa_stream_unref(Stream);
        }
    }
    if (RefillBell >= 0)
        ::close(RefillBell);
}

MMRESULT TPulseStream::Connect(const std::string& Sink)
{
    if (!Connection.Ready() || RefillBell < 0)
        return MMSYSERR_ERROR;
    const auto Since = std::chrono::steady_clock::now();
    TPulseConnection::TLock Held(Connection);
    Stream = pa_stream_new_with_proplist(Connection.Context(), MediaNameOf(Spec).c_str(), &Spec, nullptr,
                                         StreamProperties(Spec).get());
    if (!Stream)
        return WAVERR_BADFORMAT;
    pa_stream_set_state_callback(Stream, &TPulseStream::StateChanged, this);
    pa_stream_set_write_callback(Stream, &TPulseStream::WriteRequested, this);
    pa_stream_set_underflow_callback(Stream, &TPulseStream::Underflowed, this);
    const pa_buffer_attr Attributes = AttributesFor(Spec);
    // A chosen sink is kept to: should it go, the stream ends rather than play on somewhere else.
    // The target counts what the sink renders ahead too, so that the server as a whole holds no more than it.
    const auto Flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | (Sink.empty() ? 0 : PA_STREAM_DONT_MOVE));
    if (pa_stream_connect_playback(Stream, Sink.empty() ? nullptr : Sink.c_str(), &Attributes, Flags, nullptr, nullptr)
        < 0)
        return OpenErrorOf(pa_context_errno(Connection.Context()));
    const auto Settled = [this] {
        return pa_stream_get_state(Stream) == PA_STREAM_READY || HasEnded(pa_stream_get_state(Stream));
    };
    if (!Connection.WaitLocked(Settled, Since) || pa_stream_get_state(Stream) != PA_STREAM_READY)
        return OpenErrorOf(pa_context_errno(Connection.Context()));
    pa_mainloop_api* Api = pa_threaded_mainloop_get_api(Connection.Loop());
    Refill = Api->io_new(Api, RefillBell, PA_IO_EVENT_INPUT, &TPulseStream::RefillDue, this);
    Playing = true;
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseStream::Queue(WAVEHDR& Header)
{
    std::lock_guard Held(QueueLock);
    if (Lost)
        return MMSYSERR_ERROR;
    if (const MMRESULT Refused = AdmitHeader(Header))
        return Refused;
    (Tail ? Tail->lpNext : Head) = &Header;
    Tail = &Header;
    // The server asked for more than there was: the loop writes it now. Inside a notification the loop is
    // writing already and comes to the new header by itself.
    if (Starved && !Connection.OnLoopThread())
        ::eventfd_write(RefillBell, 1);
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseStream::Reset()
{
    if (Connection.OnLoopThread())
        return MMSYSERR_ERROR;  // would hand back the header its caller is inside
    WAVEHDR* HandedBack;
    {
        TPulseConnection::TLock Held(Connection);  // after a notification in progress
        std::lock_guard Queued(QueueLock);
        HandedBack = Head;
        Head = Tail = nullptr;
        HeadOffset = 0;
        // What the server holds goes too; it asks for a whole target again, and starts once that came.
        if (!Lost)
            if (pa_operation* Flush = pa_stream_flush(Stream, nullptr, nullptr))
                pa_operation_unref(Flush);
    }
    while (HandedBack) {
        WAVEHDR* Next = HandedBack->lpNext;
        HandBack(*HandedBack);
        HandedBack = Next;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseStream::PrepareClose()
{
    if (Connection.OnLoopThread())
        return MMSYSERR_ERROR;  // the loop cannot join itself
    TPulseConnection::TLock Held(Connection);
    std::lock_guard Queued(QueueLock);
    return Head ? WAVERR_STILLPLAYING : MMSYSERR_NOERROR;
}

// On the loop thread: writes up to Wanted bytes from the queue, each header handed back once its last byte went.
// Only this thread takes headers off the queue, and a reset waits for it, so Head stays while its bytes are copied.
void TPulseStream::Fill(size_t Wanted)
{
    while (Wanted > 0) {
        WAVEHDR* Header;
        uint32_t Offset;
        {
            std::lock_guard Held(QueueLock);
            Starved = !Head && !Lost;  // a write from now on rings for the rest
            if (!Head || Lost)
                return;
            Header = Head;
            Offset = HeadOffset;
        }
        const size_t Before = Wanted;
        if (!WritePiece(*Header, Offset, Wanted))
            return;  // the server refused it: the stream's end is reported by its state
        if (WAVEHDR* Finished = Advance(Before - Wanted))
            HandBack(*Finished);  // may queue again
    }
}

// Writes what Wanted allows of the rest of Header straight into the server's memory; false when that failed.
bool TPulseStream::WritePiece(WAVEHDR& Header, uint32_t Offset, size_t& Wanted)
{
    size_t Piece = std::min<size_t>(Wanted, Header.dwBufferLength - Offset);
    if (Piece == 0)
        return true;
    void* Memory;
    if (pa_stream_begin_write(Stream, &Memory, &Piece) < 0)
        return false;
    std::memcpy(Memory, Header.lpData + Offset, Piece);
    if (pa_stream_write(Stream, Memory, Piece, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return false;
    Wanted -= Piece;
    return true;
}

// Moves past Written bytes of Head; Head itself, taken off the queue, once its last byte went.
WAVEHDR* TPulseStream::Advance(size_t Written)
{
    std::lock_guard Held(QueueLock);
    HeadOffset += static_cast<uint32_t>(Written);
    WAVEHDR* Finished = Head;
    if (HeadOffset < Finished->dwBufferLength)
        return nullptr;
    Head = Finished->lpNext;
    if (!Head)
        Tail = nullptr;
    HeadOffset = 0;
    return Finished;
}

void TPulseStream::HandBack(WAVEHDR& Header)
{
    MarkHandedBack(Header);
    Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(&Header));
}

// The stream takes no more: the engine hears it once; what is queued stays for the reset to hand back.
void TPulseStream::ReportLoss()
{
    {
        std::lock_guard Held(QueueLock);
        Lost = true;
    }
    Notify(WOM_DEVICELOST);
}

void TPulseStream::WriteRequested(pa_stream*, size_t Bytes, void* Self)
{
    static_cast<TPulseStream*>(Self)->Fill(Bytes);
}

void TPulseStream::RefillDue(pa_mainloop_api*, pa_io_event*, int Descriptor, pa_io_event_flags_t, void* Self)
{
    eventfd_t Rings;
    ::eventfd_read(Descriptor, &Rings);
    auto& This = *static_cast<TPulseStream*>(Self);
    This.Fill(pa_stream_writable_size(This.Stream));
}

// Killed by a mixer, its sink gone, the server gone: the end of a stream that played is a lost device.
void TPulseStream::StateChanged(pa_stream* Stream, void* Self)
{
    auto& This = *static_cast<TPulseStream*>(Self);
    This.Connection.Wake();
    if (HasEnded(pa_stream_get_state(Stream)) && This.Playing && !This.Lost && !This.Closing)
        This.ReportLoss();
}

void TPulseStream::Underflowed(pa_stream*, void* Self)
{
    static_cast<TPulseStream*>(Self)->UnderrunCount.fetch_add(1, std::memory_order_relaxed);
}
