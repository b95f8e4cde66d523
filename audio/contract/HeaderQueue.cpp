// The header queue every stream keeps: admission, order, the hand-back and the loss, and the loop's wake-up.
#include "HeaderQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

// Non-blocking, so a Clear on a wake-up that was never rung returns at once instead of stalling
// the loop.
TWakeUp::TWakeUp() : Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TWakeUp::~TWakeUp()
{
    // eventfd gives -1 when it fails, and that is not closed.
    if (Fd >= 0)
        ::close(Fd);
}

// Each ring adds one to the eventfd's counter, so several rings before a Clear wake a poll once.
void TWakeUp::Ring() const { ::eventfd_write(Fd, 1); }

// One read returns the counter and sets it back to zero, however many rings it held.
void TWakeUp::Clear() const
{
    eventfd_t Rings;
    ::eventfd_read(Fd, &Rings);
}

MMRESULT THeaderQueue::Admit(WAVEHDR& Header)
{
    std::lock_guard Held(Lock);
    // Once the device is lost, no header is taken.
    if (FLost)
        return MMSYSERR_ERROR;
    if (const MMRESULT Refused = AdmitHeader(Header))
        return Refused;
    (Tail ? Tail->lpNext : Head) = &Header;
    Tail = &Header;
    QueuedBytes += Header.dwBufferLength;
    // Waiting is set by Front or Unwritten when they found nothing, so only a loop that saw an
    // empty queue is rung.
    if (Waiting)
        FWakeUp.Ring();  // a busy loop comes to the new header by itself
    return MMSYSERR_NOERROR;
}

TUnwritten THeaderQueue::Front()
{
    std::lock_guard Held(Lock);
    // A lost queue looks empty to the loop.
    Waiting = !Head || FLost;
    if (Waiting)
        return {};
    return {Head->lpData + HeadOffset, Head->dwBufferLength - HeadOffset};
}

size_t THeaderQueue::Unwritten()
{
    std::lock_guard Held(Lock);
    const size_t Bytes = FLost ? 0 : QueuedBytes;
    Waiting = Bytes == 0;
    return Bytes;
}

void THeaderQueue::SetWaiting(bool Value)
{
    std::lock_guard Held(Lock);
    Waiting = Value;
}

WAVEHDR* THeaderQueue::Advance(size_t Bytes)
{
    std::lock_guard Held(Lock);
    // A header may be written in pieces: with a 4096-byte header, Advance(1000) leaves HeadOffset
    // at 1000 and returns null, then Advance(3096) returns the header and the next one becomes the
    // front. Head must be set here.
    HeadOffset += static_cast<uint32_t>(Bytes);
    QueuedBytes -= Bytes;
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

WAVEHDR* THeaderQueue::TakeAll()
{
    std::lock_guard Held(Lock);
    // The chain stays linked through lpNext for HandBack to walk.
    WAVEHDR* Taken = Head;
    Head = Tail = nullptr;
    HeadOffset = 0;
    QueuedBytes = 0;
    return Taken;
}

bool THeaderQueue::Empty()
{
    std::lock_guard Held(Lock);
    return !Head;
}

bool THeaderQueue::MarkLost()
{
    std::lock_guard Held(Lock);
    // True only the first time, so ReportLoss sends WOM_DEVICELOST once.
    const bool First = !FLost;
    FLost = true;
    return First;
}

bool THeaderQueue::Lost()
{
    std::lock_guard Held(Lock);
    return FLost;
}

void TQueuedStream::HandBack(WAVEHDR* Chain) const
{
    while (Chain) {
        WAVEHDR* Next = Chain->lpNext;  // the routine may queue this header again, relinking it
        MarkHandedBack(*Chain);
        Notify(WOM_DONE, Chain);
        Chain = Next;
    }
}

void TQueuedStream::ReportLoss()
{
    if (Headers.MarkLost())
        Notify(WOM_DEVICELOST);
}
