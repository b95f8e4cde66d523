// A playback stream on the sound server fed from the queued wave-out headers inside the server's write requests.
#include "PulseStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "PulseFormat.h"

namespace {

// Target and minimum request; the server's own maximum and prebuffer (the target less a minimum request: the stream
// starts, and starts again after an underrun, once that much came).
pa_buffer_attr AttributesFor(const pa_sample_spec& Spec, bool OnPipeWire)
{
    const auto Wanted = OnPipeWire ? PulseBuffer::PipeWireTarget : PulseBuffer::Target;
    const auto Target = static_cast<uint32_t>(pa_usec_to_bytes(Wanted.count(), &Spec));
    const auto MinimumRequest = static_cast<uint32_t>(pa_usec_to_bytes(PulseBuffer::MinimumRequest.count(), &Spec));
    return {static_cast<uint32_t>(-1), Target, static_cast<uint32_t>(-1), MinimumRequest, static_cast<uint32_t>(-1)};
}

struct TProplistFree {
    void operator()(pa_proplist* List) const { pa_proplist_free(List); }
};

std::string MediaNameOf(const std::string& Title, const pa_sample_spec& Spec)
{
    return Title + ", " + PulseSpecText(Spec);
}

// What a mixer shows for the stream: what plays, and that it is a test signal.
std::unique_ptr<pa_proplist, TProplistFree> StreamProperties(const std::string& Title, const pa_sample_spec& Spec)
{
    std::unique_ptr<pa_proplist, TProplistFree> List(pa_proplist_new());
    pa_proplist_sets(List.get(), PA_PROP_MEDIA_NAME, MediaNameOf(Title, Spec).c_str());
    pa_proplist_sets(List.get(), PA_PROP_MEDIA_ROLE, "test");
    return List;
}

MMRESULT OpenErrorOf(int Error)
{
    return Error == PA_ERR_NOTSUPPORTED || Error == PA_ERR_INVALID ? WAVERR_BADFORMAT : MMSYSERR_ERROR;
}

bool HasEnded(pa_stream_state_t State) { return !PA_STREAM_IS_GOOD(State); }

}  // namespace

TPulseStream::TPulseStream(const std::string& Server, const std::string& Sink, const std::string& Title,
                           const pa_sample_spec& Spec, const TNotifyTarget& Target, bool OnPipeWire)
    : TQueuedStream(Target), Spec(Spec), Connection(Server)
{
    FOpenResult = Connect(Sink, Title, OnPipeWire);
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
}

MMRESULT TPulseStream::Connect(const std::string& Sink, const std::string& Title, bool OnPipeWire)
{
    if (!Connection.Ready() || !Headers.WakeUp().Valid())
        return MMSYSERR_ERROR;
    const auto Since = std::chrono::steady_clock::now();
    TPulseConnection::TLock Held(Connection);
    Stream = pa_stream_new_with_proplist(Connection.Context(), MediaNameOf(Title, Spec).c_str(), &Spec, nullptr,
                                         StreamProperties(Title, Spec).get());
    if (!Stream)
        return WAVERR_BADFORMAT;
    pa_stream_set_state_callback(Stream, &TPulseStream::StateChanged, this);
    pa_stream_set_write_callback(Stream, &TPulseStream::WriteRequested, this);
    pa_stream_set_underflow_callback(Stream, &TPulseStream::Underflowed, this);
    const pa_buffer_attr Attributes = AttributesFor(Spec, OnPipeWire);
    // A chosen sink is kept to: should it go, the stream ends rather than play on somewhere else.
    const auto Flags = Sink.empty() ? PA_STREAM_NOFLAGS : PA_STREAM_DONT_MOVE;
    if (pa_stream_connect_playback(Stream, Sink.empty() ? nullptr : Sink.c_str(), &Attributes, Flags, nullptr, nullptr)
        < 0)
        return OpenErrorOf(pa_context_errno(Connection.Context()));
    const auto Settled = [this] {
        return pa_stream_get_state(Stream) == PA_STREAM_READY || HasEnded(pa_stream_get_state(Stream));
    };
    if (!Connection.WaitLocked(Settled, Since) || pa_stream_get_state(Stream) != PA_STREAM_READY)
        return OpenErrorOf(pa_context_errno(Connection.Context()));
    pa_mainloop_api* Api = pa_threaded_mainloop_get_api(Connection.Loop());
    Refill = Api->io_new(Api, Headers.WakeUp().Descriptor(), PA_IO_EVENT_INPUT, &TPulseStream::RefillDue, this);
    Playing = true;
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseStream::Reset()
{
    if (Connection.OnLoopThread())
        return MMSYSERR_ERROR;  // would hand back the header its caller is inside
    WAVEHDR* HandedBack;
    {
        TPulseConnection::TLock Held(Connection);  // after a notification in progress
        HandedBack = Headers.TakeAll();
        // What the server holds goes too; it asks for a whole target again, and starts once that came.
        if (!Headers.Lost())
            if (pa_operation* Flush = pa_stream_flush(Stream, nullptr, nullptr))
                pa_operation_unref(Flush);
    }
    HandBack(HandedBack);
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseStream::PrepareClose()
{
    if (Connection.OnLoopThread())
        return MMSYSERR_ERROR;  // the loop cannot join itself
    TPulseConnection::TLock Held(Connection);
    return Headers.Empty() ? MMSYSERR_NOERROR : WAVERR_STILLPLAYING;
}

// On the loop thread: writes up to Wanted bytes from the queue, each header handed back once its last byte went.
// What one request asks for goes in one block of the server's memory, whatever headers it comes from: the server
// tells of every block once it played it, and one block a request keeps that to the request's own wake-up.
void TPulseStream::Fill(size_t Wanted)
{
    while (Wanted > 0) {
        size_t Block = std::min(Wanted, Headers.Unwritten());  // none left: a write from now on rings for more
        void* Memory;
        if (Block == 0 || pa_stream_begin_write(Stream, &Memory, &Block) < 0)
            return;
        WAVEHDR* Finished = CopyQueued(static_cast<char*>(Memory), Block);
        const bool Written = pa_stream_write(Stream, Memory, Block, nullptr, 0, PA_SEEK_RELATIVE) == 0;
        HandBack(Finished);  // may queue again
        if (!Written)
            return;  // the server refused it: the stream's end is reported by its state
        Wanted -= Block;
    }
}

// Copies the next Bytes of the queue to Memory; returns the headers whose last byte went, taken off the queue and
// linked in queue order. Only this thread takes headers off the queue, and a reset waits for it, so the front
// header stays while its bytes are copied.
WAVEHDR* TPulseStream::CopyQueued(char* Memory, size_t Bytes)
{
    WAVEHDR* Finished = nullptr;
    WAVEHDR** FinishedTail = &Finished;
    while (Bytes > 0) {
        const TUnwritten Front = Headers.Front();
        const size_t Piece = std::min(Bytes, Front.Bytes);
        std::memcpy(Memory, Front.Data, Piece);
        Memory += Piece;
        Bytes -= Piece;
        if (WAVEHDR* Done = Headers.Advance(Piece)) {
            *FinishedTail = Done;
            FinishedTail = &Done->lpNext;
        }
    }
    return Finished;
}

void TPulseStream::WriteRequested(pa_stream*, size_t Bytes, void* Self)
{
    static_cast<TPulseStream*>(Self)->Fill(Bytes);
}

void TPulseStream::RefillDue(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* Self)
{
    auto& This = *static_cast<TPulseStream*>(Self);
    This.Headers.WakeUp().Clear();
    This.Fill(pa_stream_writable_size(This.Stream));
}

// Killed by a mixer, its sink gone, the server gone: the end of a stream that played is a lost device.
void TPulseStream::StateChanged(pa_stream* Stream, void* Self)
{
    auto& This = *static_cast<TPulseStream*>(Self);
    This.Connection.Wake();
    if (HasEnded(pa_stream_get_state(Stream)) && This.Playing && !This.Closing)
        This.ReportLoss();  // once
}

void TPulseStream::Underflowed(pa_stream*, void* Self) { static_cast<TPulseStream*>(Self)->CountUnderrun(); }
