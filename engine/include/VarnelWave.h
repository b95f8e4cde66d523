// The tone engine: tone and output parameters and the buffer ring streamed to a wave-out device, each buffer
// rendered by the sine renderer from the tone as it is now.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FmtPCM.h"
#include "Signal.h"
#include "SignalRender.h"
#include "SineRender.h"
#include "Tone.h"
#include "WaveOut.h"

class TVarnel;

// One buffer of the ring; Header comes first so that a header pointer is a record pointer.
struct TWaveBuffer {
    WAVEHDR Header{};
    const WAVEFORMATEX* FormatRef = nullptr;
    TRenderState State{};
    TSignalPlace Place{};
    TWaveBuffer* Prev = nullptr;
    TWaveBuffer* Next = nullptr;
    TVarnel* Owner = nullptr;
};

class TVarnel {
public:
    TVarnel();
    ~TVarnel();
    TVarnel(const TVarnel&) = delete;
    TVarnel& operator=(const TVarnel&) = delete;

    // Starts or stops output; read Active() to learn whether it runs. A stop first glides the tone to silence over
    // one buffer, which takes two to four buffer lengths on a device that plays.
    void SetActive(bool Value);
    void SelectDevice(int32_t Index);
    // The selected device's whole name and its description; empty when they cannot be read.
    const std::string& DeviceName() const { return Device.Name; }
    const std::string& DeviceDescription() const { return Device.Description; }
    const std::string& DeviceLabel() const { return Device.Label.empty() ? Device.Name : Device.Label; }
    void SetFrequency(double Hz);
    void SetLatency(double Seconds);
    void SetLevel(double dB);
    void SetLevel0(double dB);
    void SetLevel1(double dB);
    void SetMode(const TPCMFormat& Value);
    void SetPhaseDif(double Radians);
    void SetPhaseOffset(double Radians);
    void SetPreBuffer(double Seconds);
    double CombinedLevel() const;
    // The tone as it is now, for the renderer: every parameter read once.
    TTone Tone() const;

    // The signal the ring plays. Set while output runs, the next completion renders the queue again, as for any
    // change: a sweep chosen (again) starts from its beginning, crossing over one buffer from what played; the tone
    // chosen after a sweep takes over where the sweep is and glides to its frequency over one buffer. Frequencies
    // are clamped as SetFrequency clamps them, the sweep's seconds to SweepSecondsRange.
    void SetSignal(const TSignal& Value);
    TSignal Signal() const;
    // The tone, the signal and its choice as they are now, for the renderer.
    TSignalSetup Setup() const;
    // The frequency heard now, in Hz: for a sweep, where it stood when the device took its latest buffer (updated
    // on the notification thread, for a display a few times a second); for the tone, Frequency(); for two tones,
    // the first one's; none (0) for noise.
    double PlayingFrequency() const;
    // A sweep played once has reached its end and the ring plays silence; the owner then turns output off.
    // Cleared by a start and by SetSignal.
    bool SignalEnded() const { return FSignalEnded.load(); }

    bool Active() const { return FActive.load(std::memory_order_acquire); }
    bool ParamsChanged() const { return FParamsChanged.load(std::memory_order_acquire); }
    uint32_t DeviceID() const { return FDeviceID; }
    const WAVEOUTCAPSA& Caps() const { return FCaps; }
    double Frequency() const { return FFrequency.load(std::memory_order_relaxed); }
    double Latency() const { return FLatency; }
    double Level0() const { return FLevel0.load(std::memory_order_relaxed); }
    double Level1() const { return FLevel1.load(std::memory_order_relaxed); }
    const TPCMFormat& Mode() const { return FMode; }
    double PhaseDif() const { return FPhaseDif.load(std::memory_order_relaxed); }
    double PhaseOffset() const { return FPhaseOffset.load(std::memory_order_relaxed); }
    double PreBuffer() const { return FPreBuffer; }
    const std::vector<TWaveBuffer>& Buffers() const { return FBuffers; }
    const WAVEFORMATEX& WaveFormat() const { return FWaveFormat; }
    HWAVEOUT WaveOut() const { return FWaveOut; }

    // Report runs on the device's notification thread when output has failed for good (the device was lost or
    // refuses the whole ring): once a run, never after the stop. It only passes the news on; the owner then stops
    // the engine on its own thread. Set while output is off.
    void SetOutputLostReport(std::function<void()> Report) { OutputLostReport = std::move(Report); }
    // Output of the current run has failed for good; cleared by the next start.
    bool OutputLost() const { return FOutputLost.load(); }

    // The device's notification routine; Context is NotifyContext().
    static void WaveOutCallback(HWAVEOUT Handle, uint32_t Message, void* Context, WAVEHDR* Header);
    // What the routine is given with each notification: it leads to the engine while the engine lives, and outlives
    // it when the device would not close.
    void* NotifyContext() const { return Link.get(); }

private:
    struct TDeviceLink {
        explicit TDeviceLink(TVarnel* Engine) : Engine(Engine) {}
        std::atomic<TVarnel*> Engine;          // null once the engine has gone and left its device open
        std::atomic<int> CallbacksRunning{0};  // notifications inside the engine; a stop waits for zero
    };

    void Start();
    void Stop();
    void GlideOut();
    void EndGlideOut(bool ToneResumes);
    void CountGlideOut(bool Begins);
    void ReleaseBuffers();
    void WriteEarlyReturns();
    bool DeferWhileStarting(TWaveBuffer& Buffer);
    void WriteFromStart(TWaveBuffer& Buffer);
    void Unlink(TWaveBuffer& Buffer);
    void ReportOutputLost();
    bool CloseWhenDrained();
    void KeepOpen(HWAVEOUT Handle);
    bool CloseLeftOpen();
    void LeaveToDevice();
    void WaitForCallbacks() const;
    void RenderBuffer(TWaveBuffer& Buffer);
    void AppendBuffer(TWaveBuffer& Buffer, bool RequeueAll);
    void DropTail();
    void Completed(HWAVEOUT Handle, uint32_t Message, const WAVEHDR* Header);
    void MarkChanged(bool Heard);
    void NoteHeard(const TSignalPlace& Heard);

    std::atomic<bool> FActive{false};
    std::vector<TWaveBuffer> FBuffers;
    WAVEOUTCAPSA FCaps{};
    TWaveOutDevice Device;
    uint32_t FDeviceID = 0;
    std::atomic<double> FFrequency{1000};
    TWaveBuffer* LastBuffer = nullptr;
    double FLatency = 0.05;
    std::atomic<double> FLevel0{-12};
    std::atomic<double> FLevel1{-12};
    TPCMFormat FMode{};
    std::atomic<double> FPhaseDif{0};
    std::atomic<double> FPhaseOffset{0};
    double FPreBuffer = 0.5;
    std::atomic<bool> FParamsChanged{false};
    mutable std::mutex SignalLock;  // the window sets the signal while the notification thread renders it
    TSignal FSignal;
    uint64_t SignalSerial = 0;
    std::atomic<double> FPlayingFrequency{0};
    std::atomic<bool> FSignalEnded{false};
    WAVEFORMATEX FWaveFormat{};
    HWAVEOUT FWaveOut = nullptr;
    std::vector<std::unique_ptr<char[]>> BufferMemory;  // one block per record of FBuffers while running
    std::unique_ptr<TDeviceLink> Link = std::make_unique<TDeviceLink>(this);
    HWAVEOUT FLeftOpen = nullptr;  // a device that would not close
    std::function<void()> OutputLostReport;
    std::atomic<bool> FOutputLost{false};
    // While the start writes the ring, a buffer that already came back is queued by the start after it, so that
    // the device's queue keeps the order of the chain; meanwhile the lock also guards the chain, which the start
    // mends when the device refuses a buffer.
    std::mutex StartLock;
    bool Starting = false;
    std::vector<TWaveBuffer*> EarlyReturns;  // oldest first; capacity N, reserved by the start
    // The stop's glide-out: buffers render toward silence while GlidingOut is set; GlideOutAsked makes the next
    // completion re-render the queue, as a change does.
    static constexpr int GlideOutBuffers = 3;                        // the playing one, the fading one, one of silence
    static constexpr std::chrono::milliseconds GlideOutMargin{250};  // scheduling delays of a device that plays
    std::atomic<bool> GlidingOut{false};
    std::atomic<bool> GlideOutAsked{false};
    std::mutex GlideLock;
    std::condition_variable GlideProgress;
    int GlideBuffersLeft = 0;       // -1 until the queue was rendered toward silence; 0 when heard
    uint64_t GlideCompletions = 0;  // completions seen while gliding out, to tell a device that stopped
};

// Number of wave-out devices; indexes run from 0 to count - 1.
uint32_t DeviceCount();

// Ring size of a start: buffers N and bytes per buffer for a mode's descriptor.
struct TRingSize {
    uint32_t Count;        // buffers
    uint32_t BufferBytes;  // whole frames only
};
TRingSize RingSize(double PreBuffer, double Latency, const WAVEFORMATEX& Format);
// Bytes of one buffer of Latency seconds: whole frames only.
uint32_t BufferBytes(double Latency, const WAVEFORMATEX& Format);
