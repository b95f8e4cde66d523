// Wave-out devices on ALSA: the playback PCMs ALSA lists, each open device fed by a worker thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "WaveOut.h"

class TAlsaStream;

class TAlsaWaveOut final : public TWaveOutDriver {
public:
    // ALSA's hinted PCMs for playback in the desktop's order ("default" first, "null" last), as far as they open
    // now or are busy; each rescan reads the hints again.
    TAlsaWaveOut();
    // These PCMs, in this order, as far as they open now or are busy; each rescan tries them again.
    explicit TAlsaWaveOut(const std::vector<std::string>& PcmNames);
    ~TAlsaWaveOut() override;
    TAlsaWaveOut(const TAlsaWaveOut&) = delete;
    TAlsaWaveOut& operator=(const TAlsaWaveOut&) = delete;

    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps, uint32_t CapsSize) override;
    MMRESULT GetDevice(uint32_t DeviceID, TWaveOutDevice& Device) override;
    void Rescan() override;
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
        TWaveOutDevice Pcm;  // the whole ALSA name, to open it, and the hint's description
        WAVEOUTCAPSA Caps;
    };

    TAlsaStream* Find(HWAVEOUT Handle);

    const std::optional<std::vector<std::string>> GivenPcms;  // the PCMs to list; none: ALSA's hints
    std::vector<TDevice> Devices;                             // the window thread's alone, like the opening calls
    std::mutex StreamsLock;
    std::vector<std::unique_ptr<TAlsaStream>> Streams;
};
