// A wave-out driver in front of another that counts the buffers played and fails or stalls on demand: where a
// test stood in the stream, and faults the driver behind cannot show.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

#include "WaveOut.h"

// Passes every call on to Inner. One open device at a time; its notifications reach the engine through Relay,
// on the inner driver's own notification thread.
class TRelayDriver final : public TWaveOutDriver {
public:
    explicit TRelayDriver(TWaveOutDriver& Inner) : Inner(Inner) {}

    uint32_t GetNumDevs() override { return Inner.GetNumDevs(); }
    MMRESULT GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps) override;
    MMRESULT GetDevice(uint32_t DeviceID, TWaveOutDevice& Device) override { return Inner.GetDevice(DeviceID, Device); }
    void Rescan() override { Inner.Rescan(); }
    MMRESULT Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback, void* Context,
                  uint32_t Flags) override;
    MMRESULT PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Write(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Reset(HWAVEOUT Handle) override;
    MMRESULT UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header) override;
    MMRESULT Close(HWAVEOUT Handle) override;

    // Resets fail without reaching the device, which plays on.
    void FailReset(bool Fail) { ResetFails = Fail; }
    // Each reset waits this long before it reaches the device, like a driver slow to stop.
    void HangReset(std::chrono::milliseconds Delay) { ResetDelay = Delay; }
    // The next played buffer's notification holds the notification thread this long before the engine sees it.
    void StallNextNotification(std::chrono::milliseconds Delay) { StallDelay = Delay; }

    // WOM_DONE notifications passed on to the engine, those of a reset included; the count rises before the engine
    // hears of the buffer.
    size_t Notifications() const { return Relayed.load(); }
    // Resets and closes asked of the driver, failed ones included.
    size_t Resets() const { return ResetCalls.load(); }
    size_t Closes() const { return CloseCalls.load(); }

private:
    static void Relay(HWAVEOUT Handle, uint32_t Message, void* Context, WAVEHDR* Header);

    TWaveOutDriver& Inner;
    std::atomic<TWaveOutProc> Callback{nullptr};
    std::atomic<void*> Context{nullptr};
    std::atomic<bool> ResetFails{false};
    std::atomic<std::chrono::milliseconds> ResetDelay{std::chrono::milliseconds(0)};
    std::atomic<std::chrono::milliseconds> StallDelay{std::chrono::milliseconds(0)};
    std::atomic<size_t> Relayed{0};
    std::atomic<size_t> ResetCalls{0};
    std::atomic<size_t> CloseCalls{0};
};
