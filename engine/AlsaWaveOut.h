// Wave-out devices on ALSA: the playback PCMs ALSA lists, each open device fed by a worker thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WaveOut.h"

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
