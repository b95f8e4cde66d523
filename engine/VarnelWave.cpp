// The tone engine: clamped parameters, sine rendering in every PCM layout and the buffer ring behind SetActive.
#include "VarnelWave.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr long double TwoPiL = 6.283185307179586476925286766559005768L;

// The double just below 2π; no double lies between it and 2π, so "Phase > TwoPi" is "Phase > 2π" for a double.
constexpr double TwoPi = static_cast<double>(TwoPiL);

constexpr double Pi = 3.141592653589793;

// Header size handed to the device: our own WAVEHDR (48 bytes on x86-64; 32 is the size of a 32-bit header).
constexpr uint32_t HeaderSize = sizeof(WAVEHDR);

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

// Nearest integer, halves to even: adding and removing 1.5 × 2^52 leaves exactly that in the default rounding
// mode, for any |Value| below 2^51 (samples stay within 2^31). A library call per sample would cost more.
int32_t RoundToSample(double Value)
{
    constexpr double Shift = 6755399441055744.0;
    return static_cast<int32_t>((Value + Shift) - Shift);
}

// Little-endian two's complement; 8-bit samples are unsigned with 128 for zero.
template <int Bytes>
void StoreSample(uint8_t* Out, int32_t Sample)
{
    if constexpr (Bytes == 1) {
        Out[0] = static_cast<uint8_t>(Sample + 128);
    } else {
        const auto Bits = static_cast<uint32_t>(Sample);
        for (int I = 0; I < Bytes; ++I)
            Out[I] = static_cast<uint8_t>(Bits >> (8 * I));
    }
}

// One frame on: the state of the next frame. Rendering and replaying share it, so both land on the same bits.
inline void AdvanceFrame(TRenderState& S, const TRenderState& Step)
{
    S.Phase += S.PhaseInc;
    if (S.Phase > TwoPi)
        S.Phase = static_cast<double>(S.Phase - TwoPiL);
    S.PhaseInc += Step.PhaseInc;
    S.Phase0 += Step.Phase0;
    S.Phase1 += Step.Phase1;
    S.Amp0 += Step.Amp0;
    S.Amp1 += Step.Amp1;
}

// Frames of one layout; State moves from its start values by Step per frame (Step.Phase is unused).
template <int Bytes, int Channels>
void RenderFrames(uint8_t* Out, uint32_t Frames, TRenderState& State, const TRenderState& Step)
{
    TRenderState S = State;
    for (uint32_t K = 0; K < Frames; ++K) {
        const double Sine0 = std::sin(S.Phase + S.Phase0);
        StoreSample<Bytes>(Out, RoundToSample(Sine0 * S.Amp0));
        Out += Bytes;
        if constexpr (Channels == 2) {
            // Without a phase difference both channels take the sine of the same angle: computed once.
            const double Sine1 = S.Phase1 == S.Phase0 ? Sine0 : std::sin(S.Phase + S.Phase1);
            StoreSample<Bytes>(Out, RoundToSample(Sine1 * S.Amp1));
            Out += Bytes;
        }
        AdvanceFrame(S, Step);
    }
    State = S;
}

// The state changes of RenderFrames without the samples.
void AdvanceFrames(uint32_t Frames, TRenderState& State, const TRenderState& Step)
{
    TRenderState S = State;
    for (uint32_t K = 0; K < Frames; ++K)
        AdvanceFrame(S, Step);
    State = S;
}

using TFrameRenderer = void (*)(uint8_t*, uint32_t, TRenderState&, const TRenderState&);

// Null for a layout that cannot be rendered.
TFrameRenderer ChooseRenderer(const TPCMFormat& Mode)
{
    const bool Stereo = Mode.Channels == 2;
    if (Mode.Channels != 1 && !Stereo)
        return nullptr;
    switch (Mode.Bits) {
    case 8: return Stereo ? RenderFrames<1, 2> : RenderFrames<1, 1>;
    case 16: return Stereo ? RenderFrames<2, 2> : RenderFrames<2, 1>;
    case 24: return Stereo ? RenderFrames<3, 2> : RenderFrames<3, 1>;
    case 32: return Stereo ? RenderFrames<4, 2> : RenderFrames<4, 1>;
    default: return nullptr;
    }
}

void ZeroFill(void* Memory, const TPCMFormat& Mode, uint32_t Frames)
{
    // Whole frames of the block alignment, so an odd width never writes past the buffer.
    const int64_t Bytes = int64_t{Mode.Channels} * Mode.Bits / 8 * Frames;
    if (Bytes > 0)
        std::memset(Memory, 0, static_cast<size_t>(Bytes));
}

TRenderState Targets(const TVarnel& Engine, const TPCMFormat& Mode)
{
    const double Half = Mode.Channels == 2 ? Engine.PhaseDif() / 2 : 0;
    const double Offset = Engine.PhaseOffset();
    return {0,
            PhaseIncrement(Mode.Rate, Engine.Frequency()),
            Amplitude(Mode.Bits, Engine.Level0()),
            Amplitude(Mode.Bits, Engine.Level1()),
            Offset - Half,
            Offset + Half};
}

TRenderState Steps(const TRenderState& From, const TRenderState& To, uint32_t Frames)
{
    const double N = Frames;
    return {0,
            (To.PhaseInc - From.PhaseInc) / N,
            (To.Amp0 - From.Amp0) / N,
            (To.Amp1 - From.Amp1) / N,
            (To.Phase0 - From.Phase0) / N,
            (To.Phase1 - From.Phase1) / N};
}

// The targets of a block that ends in silence: the tone's own, with both amplitudes at zero.
TRenderState SilentTargets(const TVarnel& Engine, const TPCMFormat& Mode)
{
    TRenderState Silent = Targets(Engine, Mode);
    Silent.Amp0 = 0;
    Silent.Amp1 = 0;
    return Silent;
}

void RenderToward(const TVarnel& Engine, void* Memory, uint32_t Frames, TRenderState& State, const TRenderState& To)
{
    const TFrameRenderer Render = ChooseRenderer(Engine.Mode());
    if (!Render) {
        ZeroFill(Memory, Engine.Mode(), Frames);
        return;
    }
    Render(static_cast<uint8_t*>(Memory), Frames, State, Steps(State, To, Frames));
}

}  // namespace

TVarnel::TVarnel() = default;

TVarnel::~TVarnel()
{
    SetActive(false);
    if (!Active())
        return;
    // The reset failed, but the engine is going away: the device must not call into it or play freed memory.
    // Ignored from now on, the ring drains as the device plays it out, and then the device closes.
    FActive.store(false);
    if (CloseWhenDrained())
        return;
    // A device that did not play its queue out in that time is stuck with it: leak what it holds, never free it.
    for (auto& Memory : BufferMemory)
        (void)Memory.release();
    static_cast<void>(new std::vector<TWaveBuffer>(std::move(FBuffers)));  // the headers stay where they are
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
    if (waveOutGetDevCapsA(FDeviceID, &FCaps, sizeof(FCaps)) != MMSYSERR_NOERROR)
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

// An assignment, not a raise: a setter called while stopped clears a flag left over from the last run.
void TVarnel::MarkChanged(bool Heard) { FParamsChanged.store(Heard && Active()); }

void TVarnel::Start()
{
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, FMode, 0);
    HWAVEOUT Handle = nullptr;
    if (waveOutOpen(&Handle, FDeviceID, &Format.Format, reinterpret_cast<DWORD_PTR>(&WaveOutCallback),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT)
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
        waveOutPrepareHeader(FWaveOut, &Buffer.Header, HeaderSize);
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
    if (waveOutWrite(FWaveOut, &Buffer.Header, HeaderSize) == MMSYSERR_NOERROR)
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
    waveOutClose(FWaveOut);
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
        waveOutUnprepareHeader(FWaveOut, &FBuffers[I].Header, HeaderSize);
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

void TVarnel::WaitForCallbacks() const
{
    while (CallbacksRunning.load() != 0)
        std::this_thread::yield();
}

void TVarnel::RenderBuffer(TWaveBuffer& Buffer)
{
    TRenderState State = Buffer.Prev ? Buffer.Prev->State : TRenderState{};
    const uint32_t BlockAlign = Buffer.FormatRef->nBlockAlign;
    const auto Render = GlidingOut.load() ? RenderGlideOut : RenderSine;
    Render(*Buffer.Owner, Buffer.Header.lpData, BlockAlign ? Buffer.Header.dwBufferLength / BlockAlign : 0, State);
    Buffer.State = State;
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

void TVarnel::WaveOutCallback(HWAVEOUT Handle, uint32_t Message, DWORD_PTR Instance, DWORD_PTR Param1, DWORD_PTR)
{
    if (Instance == 0)
        return;
    auto& Engine = *reinterpret_cast<TVarnel*>(Instance);
    // Counted before Active is read, so a stop that has cleared Active and sees zero here is never overtaken.
    Engine.CallbacksRunning.fetch_add(1);
    Engine.Completed(Handle, Message, reinterpret_cast<const WAVEHDR*>(Param1));
    Engine.CallbacksRunning.fetch_sub(1);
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
    const bool GlideOutBegins = GlideOutAsked.exchange(false);
    // Taken in one step: a setter that runs during the re-render flags its change for the next completion.
    AppendBuffer(Buffer, FParamsChanged.exchange(false) || GlideOutBegins);
    const bool Queued = waveOutWrite(Handle, &Buffer.Header, HeaderSize) == MMSYSERR_NOERROR;
    if (!Queued)
        DropTail();
    if (GlidingOut.load())
        CountGlideOut(GlideOutBegins);
    // Every buffer of the ring was refused: the device takes nothing more.
    if (!Queued && !LastBuffer)
        ReportOutputLost();
}

uint32_t DeviceCount() { return waveOutGetNumDevs(); }

double CombineLevels(double A, double B)
{
    const long double Mean = (std::exp2(A / 6.0L) + std::exp2(B / 6.0L)) / 2;
    return static_cast<double>(6 * std::log2(Mean));
}

double PhaseIncrement(int32_t Rate, double Frequency) { return static_cast<double>(TwoPiL * Frequency / Rate); }

double Amplitude(int32_t Bits, double Level)
{
    const long double FullScale = std::exp2(static_cast<long double>(Bits - 1)) - 1;
    return static_cast<double>(std::exp2(Level / 6.0L) * FullScale);
}

void RenderSine(const TVarnel& Engine, void* Memory, uint32_t Frames, TRenderState& State)
{
    RenderToward(Engine, Memory, Frames, State, Targets(Engine, Engine.Mode()));
}

void RenderGlideOut(const TVarnel& Engine, void* Memory, uint32_t Frames, TRenderState& State)
{
    RenderToward(Engine, Memory, Frames, State, SilentTargets(Engine, Engine.Mode()));
}

void AdvanceSine(const TVarnel& Engine, uint32_t Frames, TRenderState& State)
{
    if (!ChooseRenderer(Engine.Mode()))
        return;
    AdvanceFrames(Frames, State, Steps(State, Targets(Engine, Engine.Mode()), Frames));
}

TRingSize RingSize(double PreBuffer, double Latency, const WAVEFORMATEX& Format)
{
    const long double Count = std::nearbyint(static_cast<long double>(PreBuffer) / Latency);
    const long double Bytes = std::nearbyint(static_cast<long double>(Format.nAvgBytesPerSec) * Latency);
    const uint32_t BlockAlign = Format.nBlockAlign;
    const uint32_t Frames = BlockAlign ? static_cast<uint32_t>(Bytes) / BlockAlign : 0;
    return {static_cast<uint32_t>(Count), Frames * BlockAlign};
}
