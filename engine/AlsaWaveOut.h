// Wave-out devices on ALSA: the playback PCMs ALSA lists, each open device fed by a worker thread of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "WaveOut.h"

// The longest prefix of Text that fits in MaxBytes bytes without splitting a UTF-8 character.
std::string CutOnCharBoundary(std::string_view Text, size_t MaxBytes);

// Keeps a PCM that takes data faster than real time (ALSA's null plugin) from running ahead of the clock.
// A device that blocks by itself never waits here: each time it reports itself full, the estimate follows it.
class TPaceClock {
public:
    using TTime = std::chrono::steady_clock::time_point;

    // BufferFrames: what the device holds; SlackFrames: how far beyond that a write may go before it waits.
    TPaceClock(uint32_t Rate, int64_t BufferFrames, int64_t SlackFrames);

    // The device is empty at Now, Written frames having been written in all.
    void Restart(TTime Now, int64_t Written);
    // The device just refused more: it holds a full buffer of the Written frames.
    void DeviceFull(TTime Now, int64_t Written);
    // When the next frames may go out, Written having been written; Now or earlier means at once.
    TTime NextWrite(TTime Now, int64_t Written);

private:
    int64_t PlayedAt(TTime Time) const;

    double Rate;  // frames per second
    int64_t BufferFrames;
    int64_t SlackFrames;
    TTime AnchorTime{};
    int64_t AnchorPlayed = 0;  // frames played by AnchorTime
};

class TAlsaStream;

class TAlsaWaveOut final : public TWaveOutDriver {
public:
    // ALSA's hinted PCMs for playback, in hint order, as far as they open now.
    TAlsaWaveOut();
    // These PCMs, in this order, as far as they open now.
    explicit TAlsaWaveOut(const std::vector<std::string>& PcmNames);
    ~TAlsaWaveOut() override;
    TAlsaWaveOut(const TAlsaWaveOut&) = delete;
    TAlsaWaveOut& operator=(const TAlsaWaveOut&) = delete;

    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps, uint32_t CapsSize) override;
    MMRESULT Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, DWORD_PTR Callback,
                  DWORD_PTR Instance, uint32_t Flags) override;
    MMRESULT PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize) override;
    MMRESULT Write(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize) override;
    MMRESULT Reset(HWAVEOUT Handle) override;
    MMRESULT UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize) override;
    MMRESULT Close(HWAVEOUT Handle) override;

    // Underruns and suspends recovered from on an open device.
    uint64_t Xruns(HWAVEOUT Handle);

private:
    struct TDevice {
        std::string PcmName;  // full ALSA name, to open it
        WAVEOUTCAPSA Caps;
    };

    TAlsaStream* Find(HWAVEOUT Handle);

    std::vector<TDevice> Devices;  // fixed after construction
    std::mutex StreamsLock;
    std::vector<std::unique_ptr<TAlsaStream>> Streams;
};
