// A playback stream on the sound server fed from the queued wave-out headers inside the server's write requests.
#include "PulseStream.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "PulseFormat.h"

namespace {

// Target and minimum request; the server's own maximum and prebuffer (the target less a minimum request: the stream
// starts, and starts again after an underrun, once that much came).
pa_buffer_attr AttributesFor(const pa_sample_spec& Spec)
{
    const auto Target = static_cast<uint32_t>(pa_usec_to_bytes(PulseBuffer::Target.count(), &Spec));
    const auto MinimumRequest = static_cast<uint32_t>(pa_usec_to_bytes(PulseBuffer::MinimumRequest.count(), &Spec));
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
    QueuedBytes += Header.dwBufferLength;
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
        QueuedBytes = 0;
        // What the server holds goes too; it asks for a whole target again, and starts once that came.
        if (!Lost)
            if (pa_operation* Flush = pa_stream_flush(Stream, nullptr, nullptr))
                pa_operation_unref(Flush);
    }
    HandBackAll(HandedBack);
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
// What one request asks for goes in one block of the server's memory, whatever headers it comes from: the server
// tells of every block once it played it, and one block a request keeps that to the request's own wake-up.
void TPulseStream::Fill(size_t Wanted)
{
    while (Wanted > 0) {
        size_t Block = std::min(Wanted, Unwritten());
        void* Memory;
        if (Block == 0 || pa_stream_begin_write(Stream, &Memory, &Block) < 0)
            return;
        WAVEHDR* Finished = CopyQueued(static_cast<char*>(Memory), Block);
        const bool Written = pa_stream_write(Stream, Memory, Block, nullptr, 0, PA_SEEK_RELATIVE) == 0;
        HandBackAll(Finished);  // may queue again
        if (!Written)
            return;  // the server refused it: the stream's end is reported by its state
        Wanted -= Block;
    }
}

// Bytes queued and not yet written; none left means a write from now on rings for more.
size_t TPulseStream::Unwritten()
{
    std::lock_guard Held(QueueLock);
    const size_t Bytes = Lost ? 0 : QueuedBytes;
    Starved = Bytes == 0 && !Lost;
    return Bytes;
}

// Copies the next Bytes of the queue to Memory; returns the headers whose last byte went, taken off the queue and
// linked in queue order. Only this thread takes headers off the queue, and a reset waits for it, so Head stays
// while its bytes are copied outside the lock.
WAVEHDR* TPulseStream::CopyQueued(char* Memory, size_t Bytes)
{
    WAVEHDR* Finished = nullptr;
    WAVEHDR** FinishedTail = &Finished;
    while (Bytes > 0) {
        WAVEHDR* Header;
        uint32_t Offset;
        {
            std::lock_guard Held(QueueLock);
            Header = Head;
            Offset = HeadOffset;
        }
        const size_t Piece = std::min<size_t>(Bytes, Header->dwBufferLength - Offset);
        std::memcpy(Memory, Header->lpData + Offset, Piece);
        Memory += Piece;
        Bytes -= Piece;
        if (WAVEHDR* Done = Advance(Piece)) {
            *FinishedTail = Done;
            FinishedTail = &Done->lpNext;
        }
    }
    return Finished;
}

// Moves past Written bytes of Head; Head itself, taken off the queue, once its last byte went.
WAVEHDR* TPulseStream::Advance(size_t Written)
{
    std::lock_guard Held(QueueLock);
    HeadOffset += static_cast<uint32_t>(Written);
    QueuedBytes -= Written;
    WAVEHDR* Finished = Head;
    if (HeadOffset < Finished->dwBufferLength)
        return nullptr;
    Head = Finished->lpNext;
    if (!Head)
        Tail = nullptr;
    Finished->lpNext = nullptr;
    HeadOffset = 0;
    return Finished;
}

void TPulseStream::HandBackAll(WAVEHDR* Chain)
{
    while (Chain) {
        WAVEHDR* Next = Chain->lpNext;
        HandBack(*Chain);
        Chain = Next;
    }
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
