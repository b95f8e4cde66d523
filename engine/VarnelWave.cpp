// The tone engine: clamped parameters and the buffer ring behind SetActive.
#include "VarnelWave.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "SignalKinds.h"

namespace {

constexpr double Pi = 3.141592653589793;

// NaN lands on Min, so no setter can store a value outside its range.
double ClampToRange(const TValueRange& Range, double X)
{
    const long double Value = X;
    if (!(Value > Range.Min))
        return static_cast<double>(Range.Min);
    if (Value >= Range.Max)
        return static_cast<double>(Range.Max);
    return X;
}

double LimitPhaseDif(double Radians)
{
    if (!(Radians >= -Pi))
        Radians = -Pi;
    if (Radians > Pi)
        Radians = Pi;
    return Radians;
}

}  // namespace

TVarnel::TVarnel() = default;

TVarnel::~TVarnel()
{
    SetActive(false);
    if (Active()) {
        // The reset failed, but the engine is going away: ignored from now on, the ring drains as the device plays
        // it out, and then the device closes.
        FActive.store(false);
        if (!CloseWhenDrained())
            KeepOpen(FWaveOut);
    }
    if (!CloseLeftOpen())
        LeaveToDevice();
}

void TVarnel::SetActive(bool Value)
{
    if (Value && !Active())
        Start();
    else if (!Value && Active())
        Stop();
}

void TVarnel::SelectDevice(int32_t Index)
{
    if (Active())
        return;
    FDeviceID = static_cast<uint32_t>(Index);
    if (waveOutGetDevCapsA(FDeviceID, &FCaps) != MMSYSERR_NOERROR)
        FCaps = {};
    if (waveOutGetDevice(FDeviceID, Device) != MMSYSERR_NOERROR)
        Device = {};
}

void TVarnel::SetFrequency(double Hz)
{
    FFrequency.store(ClampToRange(FrequencyRange, Hz));
    MarkChanged(true);
}

void TVarnel::SetLatency(double Seconds) { FLatency = ClampToRange(LatencyRange, Seconds); }

void TVarnel::SetLevel(double dB)
{
    const double Level = ClampToRange(LevelRange, dB);
    FLevel0.store(Level);
    FLevel1.store(Level);
    MarkChanged(true);
}

void TVarnel::SetLevel0(double dB)
{
    FLevel0.store(ClampToRange(LevelRange, dB));
    MarkChanged(true);
}

void TVarnel::SetLevel1(double dB)
{
    FLevel1.store(ClampToRange(LevelRange, dB));
    MarkChanged(true);
}

void TVarnel::SetMode(const TPCMFormat& Value)
{
    if (!Active())
        FMode = Value;
}

// A mono output does not use the phase difference, so its change needs no re-render.
void TVarnel::SetPhaseDif(double Radians)
{
    FPhaseDif.store(LimitPhaseDif(Radians));
    MarkChanged(FMode.Channels > 1);
}

// Unlimited, but a non-finite offset would turn every sample into NaN: it is taken as 0.
void TVarnel::SetPhaseOffset(double Radians)
{
    FPhaseOffset.store(std::isfinite(Radians) ? Radians : 0.0);
    MarkChanged(true);
}

void TVarnel::SetPreBuffer(double Seconds) { FPreBuffer = ClampToRange(PreBufferRange, Seconds); }

double TVarnel::CombinedLevel() const { return CombineLevels(Level0(), Level1()); }

TTone TVarnel::Tone() const { return {FMode, Frequency(), Level0(), Level1(), PhaseDif(), PhaseOffset()}; }

void TVarnel::SetSignal(const TSignal& Value)
{
    TSignal Kept = Value;
    // Every signal's own numbers, not just the chosen one's: the others are kept for when it is chosen again.
    for (const TSignalDescriptor& Descriptor : SignalDescriptors())
        for (const TSignalNumber& Number : Descriptor.Numbers)
            Number.Set(Kept, ClampToRange(Number.Range, Number.Get(Value)));
    {
        std::lock_guard Lock(SignalLock);
        FSignal = Kept;
        ++SignalSerial;
    }
    FSignalEnded.store(false);
    MarkChanged(true);
}

TSignal TVarnel::Signal() const
{
    std::lock_guard Lock(SignalLock);
    return FSignal;
}

TSignalSetup TVarnel::Setup() const
{
    std::lock_guard Lock(SignalLock);
    return {Tone(), FSignal, SignalSerial};
}

double TVarnel::PlayingFrequency() const
{
    const TSignal Now = Signal();
    if (Now.Kind == TSignalKind::Tone)
        return Frequency();
    if (Now.Kind == TSignalKind::Sweep)
        return FPlayingFrequency.load();
    const auto Shown = DescriptorOf(Now.Kind).ShownFrequency;
    return Shown ? Shown(Now) : 0;
}

// The place at the end of the buffer the device has just handed back: where the buffer now playing starts.
void TVarnel::NoteHeard(const TSignalPlace& Heard)
{
    if (!Heard.Started || Heard.Kind != TSignalKind::Sweep)
        return;
    FPlayingFrequency.store(Heard.Frequency);
    if (!Heard.Ended)
        return;
    std::lock_guard Lock(SignalLock);
    if (Heard.Serial == SignalSerial)
        FSignalEnded.store(true);
}

// An assignment, not a raise: a setter called while stopped clears a flag left over from the last run.
void TVarnel::MarkChanged(bool Heard) { FParamsChanged.store(Heard && Active()); }

void TVarnel::Start()
{
    if (!CloseLeftOpen())
        return;
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, FMode, 0);
    HWAVEOUT Handle = nullptr;
    // A sound server shows what plays: the signal chosen when output starts.
    waveOutSetStreamTitle(DescriptorOf(Signal().Kind).StreamName);
    if (waveOutOpen(&Handle, FDeviceID, &Format.Format, &WaveOutCallback, Link.get(),
                    CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT)
        != MMSYSERR_NOERROR)
        return;
    FWaveOut = Handle;
    const TRingSize Ring = RingSize(FPreBuffer, FLatency, Format.Format);
    FBuffers.assign(Ring.Count, TWaveBuffer{});
    BufferMemory.resize(Ring.Count);
    FPhaseOffset.store(0);
    FWaveFormat = Format.Format;
    LastBuffer = nullptr;
    for (uint32_t I = 0; I < Ring.Count; ++I) {
        TWaveBuffer& Buffer = FBuffers[I];
        Buffer.Header.dwBufferLength = Ring.BufferBytes;
        BufferMemory[I] = std::make_unique<char[]>(Ring.BufferBytes);
        Buffer.Header.lpData = BufferMemory[I].get();
        waveOutPrepareHeader(FWaveOut, &Buffer.Header);
        Buffer.Header.dwUser = I;
        Buffer.FormatRef = &FWaveFormat;
        Buffer.Owner = this;
        AppendBuffer(Buffer, false);
    }
    {
        std::lock_guard Lock(StartLock);
        Starting = true;
        EarlyReturns.clear();
        EarlyReturns.reserve(Ring.Count);
    }
    // Everything is rendered and chained before the first buffer can come back.
    FOutputLost.store(false);
    FSignalEnded.store(false);
    FPlayingFrequency.store(Signal().Sweep.From);
    FActive.store(true);
    FParamsChanged.store(false);
    for (TWaveBuffer& Buffer : FBuffers)
        WriteFromStart(Buffer);
    WriteEarlyReturns();
}

// A device may hand a buffer back before the start has written the whole ring (the window thread lost the
// processor for a buffer's length). Queued by the notification, it would pass buffers that the chain puts before
// it, and the chain would no longer match the device's queue; so it is queued here, behind the ring, in the order
// the notifications appended it.
// A start whose every buffer was refused has nothing queued, so no notification would ever tell of the loss.
void TVarnel::WriteEarlyReturns()
{
    for (;;) {
        TWaveBuffer* Buffer;
        {
            std::lock_guard Lock(StartLock);
            if (EarlyReturns.empty()) {
                Starting = false;
                if (LastBuffer)
                    return;
                break;
            }
            Buffer = EarlyReturns.front();
            EarlyReturns.erase(EarlyReturns.begin());
        }
        WriteFromStart(*Buffer);
    }
    ReportOutputLost();
}

// Chained under the start's lock, so that the start never mends the chain at the same time.
bool TVarnel::DeferWhileStarting(TWaveBuffer& Buffer)
{
    std::lock_guard Lock(StartLock);
    if (!Starting)
        return false;
    AppendBuffer(Buffer, FParamsChanged.exchange(false));
    EarlyReturns.push_back(&Buffer);  // within capacity: at most N buffers wait here at once
    return true;
}

// A buffer the device refuses at the start leaves the chain, as one refused by the notification does.
void TVarnel::WriteFromStart(TWaveBuffer& Buffer)
{
    if (waveOutWrite(FWaveOut, &Buffer.Header) == MMSYSERR_NOERROR)
        return;
    std::lock_guard Lock(StartLock);
    Unlink(Buffer);
}

// Takes a buffer out of the chain wherever it stands. A predecessor that came back and was chained anew meanwhile
// no longer leads to it and keeps its link.
void TVarnel::Unlink(TWaveBuffer& Buffer)
{
    TWaveBuffer* const Before = Buffer.Prev == &Buffer ? nullptr : Buffer.Prev;
    if (Before && Before->Next == &Buffer)
        Before->Next = Buffer.Next;
    if (Buffer.Next)
        Buffer.Next->Prev = Before;
    if (LastBuffer == &Buffer)
        LastBuffer = Before;
    Buffer.Prev = nullptr;
    Buffer.Next = nullptr;
}

void TVarnel::ReportOutputLost()
{
    if (!FOutputLost.exchange(true) && OutputLostReport)
        OutputLostReport();
}

void TVarnel::Stop()
{
    GlideOut();
    FActive.store(false);  // the buffers the reset hands back must not be queued again
    WaitForCallbacks();    // one that passed its checks may still write its buffer after the reset
    if (waveOutReset(FWaveOut) != MMSYSERR_NOERROR) {
        FActive.store(true);
        EndGlideOut(true);
        return;
    }
    WaitForCallbacks();
    ReleaseBuffers();
    if (waveOutClose(FWaveOut) != MMSYSERR_NOERROR)
        KeepOpen(FWaveOut);
    EndGlideOut(false);
}

// The tone fades to silence over one buffer instead of being cut mid-cycle. The next completion renders the queue
// behind the playing buffer toward silence, as a change would; the stop goes on once the playing buffer, the
// fading one and one of silence have come back (the silence carries the fade through the device's own queue), or
// as soon as the device has handed nothing back for longer than a playing device ever would.
void TVarnel::GlideOut()
{
    const auto Patience = std::chrono::duration<double>(FLatency) + GlideOutMargin;
    std::unique_lock Lock(GlideLock);
    GlideBuffersLeft = -1;
    GlidingOut.store(true);
    GlideOutAsked.store(true);
    uint64_t Seen = GlideCompletions;
    while (GlideBuffersLeft != 0) {
        if (!GlideProgress.wait_for(Lock, Patience, [&] { return GlideCompletions != Seen; }))
            return;
        Seen = GlideCompletions;
    }
}

// After a failed reset the ring plays on, so the tone glides back in, as after a change.
void TVarnel::EndGlideOut(bool ToneResumes)
{
    GlideOutAsked.store(false);
    GlidingOut.store(false);
    if (ToneResumes)
        FParamsChanged.store(true);
}

// Called by every completion while the glide-out runs; Begins for the one that rendered the queue toward silence.
void TVarnel::CountGlideOut(bool Begins)
{
    std::lock_guard Lock(GlideLock);
    if (Begins)
        GlideBuffersLeft = GlideOutBuffers;
    else if (GlideBuffersLeft > 0)
        --GlideBuffersLeft;
    ++GlideCompletions;
    GlideProgress.notify_all();
}

void TVarnel::ReleaseBuffers()
{
    for (size_t I = 0; I < FBuffers.size(); ++I) {
        waveOutUnprepareHeader(FWaveOut, &FBuffers[I].Header);
        BufferMemory[I].reset();
        FBuffers[I].Header.lpData = nullptr;
    }
}

// A device refuses to close while it still holds buffers; with nothing queued again, it holds them for at most
// the ring's length of audio.
bool TVarnel::CloseWhenDrained()
{
    constexpr auto Margin = std::chrono::seconds(1);  // scheduling and the device's own delays
    constexpr auto Retry = std::chrono::milliseconds(10);
    const double RingBytes = double(FBuffers.size()) * FBuffers.front().Header.dwBufferLength;  // N >= 2 when running
    const uint32_t BytesPerSecond = FWaveFormat.nAvgBytesPerSec;
    const std::chrono::duration<double> Ring(BytesPerSecond ? RingBytes / BytesPerSecond : 0.0);
    const auto Deadline = std::chrono::steady_clock::now() + Ring + Margin;
    for (;;) {
        WaitForCallbacks();
        if (waveOutClose(FWaveOut) == MMSYSERR_NOERROR)
            return true;
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        std::this_thread::sleep_for(Retry);
    }
}

// A device that refused to close stays open, with nothing queued or with what it still plays; the engine says so
// and asks again before the next start and when it goes.
void TVarnel::KeepOpen(HWAVEOUT Handle)
{
    std::fprintf(stderr, "varnel: the output device did not close; it stays open\n");
    FLeftOpen = Handle;
}

bool TVarnel::CloseLeftOpen()
{
    if (!FLeftOpen)
        return true;
    WaitForCallbacks();
    if (waveOutClose(FLeftOpen) != MMSYSERR_NOERROR)
        return false;
    FLeftOpen = nullptr;
    return true;
}

// The engine goes while its device stays open: the device may still notify and play what it holds. Its routine's
// context no longer leads to the engine, and that context, the headers and their audio stay where they are, never
// freed, for as long as the program runs.
void TVarnel::LeaveToDevice()
{
    struct TKept {
        std::unique_ptr<TDeviceLink> Link;
        std::vector<TWaveBuffer> Buffers;  // a moved vector keeps its elements, so each header stays where it is
        std::vector<std::unique_ptr<char[]>> Memory;
    };
    static std::mutex KeptLock;
    static auto* const Kept = new std::vector<TKept>;  // reachable to the end, so no leak is reported either
    Link->Engine.store(nullptr);
    WaitForCallbacks();  // one that read the engine before it went may still be inside
    std::lock_guard Held(KeptLock);
    Kept->push_back({std::move(Link), std::move(FBuffers), std::move(BufferMemory)});
}

void TVarnel::WaitForCallbacks() const
{
    while (Link->CallbacksRunning.load() != 0)
        std::this_thread::yield();
}

void TVarnel::RenderBuffer(TWaveBuffer& Buffer)
{
    TRenderState State = Buffer.Prev ? Buffer.Prev->State : TRenderState{};
    TSignalPlace Place = Buffer.Prev ? Buffer.Prev->Place : TSignalPlace{};
    const uint32_t BlockAlign = Buffer.FormatRef->nBlockAlign;
    RenderSignal(Buffer.Owner->Setup(), Buffer.Header.lpData,
                 BlockAlign ? Buffer.Header.dwBufferLength / BlockAlign : 0, State, Place, GlidingOut.load());
    Buffer.State = State;
    Buffer.Place = Place;
}

// Moves Buffer to the tail. With RequeueAll the buffers behind the playing one (the old Next) are rendered again
// in queue order, each from its predecessor's end, Buffer last; otherwise only Buffer is rendered.
void TVarnel::AppendBuffer(TWaveBuffer& Buffer, bool RequeueAll)
{
    TWaveBuffer* const Playing = Buffer.Next;
    Buffer.Next = nullptr;
    // A ring worn down to this one buffer (the others were refused) continues from its own end.
    if (LastBuffer && LastBuffer != &Buffer)
        LastBuffer->Next = &Buffer;
    Buffer.Prev = LastBuffer;
    if (RequeueAll && Playing)
        for (TWaveBuffer* Waiting = Playing->Next; Waiting; Waiting = Waiting->Next)
            RenderBuffer(*Waiting);
    else
        RenderBuffer(Buffer);  // also when nothing plays before it: it must not be queued with its old audio
    LastBuffer = &Buffer;
}

// A buffer the device refused is not queued, so it leaves the chain: the next buffer continues from audio that
// does play, and a later re-render never takes the refused one for the playing buffer.
void TVarnel::DropTail()
{
    TWaveBuffer* const Dropped = LastBuffer;
    LastBuffer = Dropped->Prev == Dropped ? nullptr : Dropped->Prev;
    if (LastBuffer)
        LastBuffer->Next = nullptr;
    Dropped->Prev = nullptr;
}

void TVarnel::WaveOutCallback(HWAVEOUT Handle, uint32_t Message, void* Context, WAVEHDR* Header)
{
    if (!Context)
        return;
    auto& Link = *static_cast<TDeviceLink*>(Context);
    // Counted before the engine and its Active are read, so a stop that has cleared Active, or an engine that has
    // left its device, and sees zero here is never overtaken.
    Link.CallbacksRunning.fetch_add(1);
    if (TVarnel* const Engine = Link.Engine.load())
        Engine->Completed(Handle, Message, Header);
    Link.CallbacksRunning.fetch_sub(1);
}

void TVarnel::Completed(HWAVEOUT Handle, uint32_t Message, const WAVEHDR* Header)
{
    if (!FActive.load() || Handle != FWaveOut)
        return;
    if (Message == WOM_DEVICELOST) {
        ReportOutputLost();
        return;
    }
    if (Message != WOM_DONE || !Header)
        return;
    const DWORD_PTR Index = Header->dwUser;
    if (Index >= FBuffers.size() || FBuffers[Index].Header.lpData != Header->lpData)
        return;
    TWaveBuffer& Buffer = FBuffers[Index];
    if (DeferWhileStarting(Buffer))
        return;
    const TSignalPlace Heard = Buffer.Place;
    const bool GlideOutBegins = GlideOutAsked.exchange(false);
    // Taken in one step: a setter that runs during the re-render flags its change for the next completion.
    AppendBuffer(Buffer, FParamsChanged.exchange(false) || GlideOutBegins);
    const bool Queued = waveOutWrite(Handle, &Buffer.Header) == MMSYSERR_NOERROR;
    if (!Queued)
        DropTail();
    NoteHeard(Heard);
    if (GlidingOut.load())
        CountGlideOut(GlideOutBegins);
    // Every buffer of the ring was refused: the device takes nothing more.
    if (!Queued && !LastBuffer)
        ReportOutputLost();
}

uint32_t DeviceCount() { return waveOutGetNumDevs(); }

TRingSize RingSize(double PreBuffer, double Latency, const WAVEFORMATEX& Format)
{
    const long double Count = std::nearbyint(static_cast<long double>(PreBuffer) / Latency);
    return {static_cast<uint32_t>(Count), BufferBytes(Latency, Format)};
}

uint32_t BufferBytes(double Latency, const WAVEFORMATEX& Format)
{
    const long double Bytes = std::nearbyint(static_cast<long double>(Format.nAvgBytesPerSec) * Latency);
    const uint32_t BlockAlign = Format.nBlockAlign;
    const uint32_t Frames = BlockAlign ? static_cast<uint32_t>(Bytes) / BlockAlign : 0;
    return Frames * BlockAlign;
}
