// Wave-out devices on the desktop's sound server (PulseAudio, or PipeWire's pulse server): its default output
// and each of its sinks, each open device a playback stream of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WaveOut.h"

class TPulseStream;

class TPulseWaveOut final : public TWaveOutDriver {
public:
    // The name under which the server's default output is listed and stored, as ALSA's default is.
    static constexpr const char* DefaultDeviceName = "default";

    // Server: an address as libpulse takes it ("unix:/run/user/1000/pulse/native"); empty for libpulse's own
    // choice (PULSE_SERVER, then the user's server). No server answering: no devices, until a rescan finds one.
    explicit TPulseWaveOut(std::string Server = "");
    ~TPulseWaveOut() override;
    TPulseWaveOut(const TPulseWaveOut&) = delete;
    TPulseWaveOut& operator=(const TPulseWaveOut&) = delete;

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

    // Times an open device's stream ran dry at the server and started again.
    uint64_t Underruns(HWAVEOUT Handle);

private:
    struct TDevice {
        std::string Sink;       // the sink to play on; empty for the server's default output
        TWaveOutDevice Output;  // the name stored and shown, and what lies behind it
        WAVEOUTCAPSA Caps;
    };

    TPulseStream* Find(HWAVEOUT Handle);

    const std::string Server;
    std::vector<TDevice> Devices;  // the window thread's alone, like the opening calls
    std::mutex StreamsLock;
    std::vector<std::unique_ptr<TPulseStream>> Streams;
};
